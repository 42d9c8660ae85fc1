// Printing through the C boundary, as the application prints: the test
// hands the core its own "print_dialog", which answers as scripted and keeps
// the request it was asked.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::test {

inline constexpr int kInitId = 25, kOpenBytesId = 33, kPrintId = 37;

// What the test's dialog does: answer a record, answer raw bytes, or
// return false.
struct ScriptedDialog {
  std::optional<bridge::PrintDialogAnswer> answer;
  std::optional<bridge::Bytes> raw_answer;
  bool returns = true;
  std::optional<bridge::PrintDialogRequest> asked;  // the last request
  int calls = 0;
};
ScriptedDialog& scripted_dialog();

// Binds the scripted dialog as "print_dialog" through core_init_post_api.
void bind_print_dialog();

// Starts the engine and opens the bytes through the bridge; the handle.
bridge::u32 open_through_bridge(const bridge::Bytes& pdf);
// pdfPrint(doc, title): the whole reply.
Reply print_through_bridge(bridge::u32 doc, const std::string& title);

bridge::PrintDialogAnswer print_to_file(const std::string& path, bridge::PrintDialogAnswer base = {});

// One pixel of page `page` (1-based) of a PDF rendered by pdftoppm at `dpi`.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
struct PageRaster {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb at(int x, int y) const;
};
PageRaster rasterise(const std::string& pdf, int page, int dpi);
bool is_red(Rgb p);
bool is_white(Rgb p);

}  // namespace folvane::test
