// What a print run needs of the printing system: the dialog that chooses the
// pages, the copies and the destination, and the device of that destination,
// which takes one image per sheet. The backends (CUPS, a PDF file, the
// recording fake of the tests) sit behind this one interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine_error.h"

namespace folvane::print {

using u32 = std::uint32_t;

// What the user chose in the dialog.
struct PrintChoice {
  bool page_nums = false;  // a range from..to (1-based) instead of all pages
  u32 from = 0;
  u32 to = 0;
  u32 copies = 1;
  bool collate = false;
};

struct DialogResult {
  enum class Outcome { cancelled, failed, print };
  Outcome outcome = Outcome::cancelled;
  u32 code = 0;         // the dialog's failure code (failed)
  PrintChoice choice;   // print
  bool device = false;  // print: the chosen destination could be opened
};

// The printable area in device pixels and the device's resolution.
struct PrintCaps {
  int width = 0;
  int height = 0;
  int dpi_x = 0;
  int dpi_y = 0;
};

// The device side of a destination. Every call but abort_doc reports whether
// it succeeded; a device is released by destroying it.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual PrintCaps caps() = 0;
  virtual bool start_doc(const std::string& title) = 0;
  virtual bool start_page() = 0;
  // Draws an image of iw × ih pixels (rows top-down, blue, green, red,
  // alpha) stretched over dst_w × dst_h device pixels at (x, y) from the
  // printable area's top-left corner.
  virtual bool draw(int x, int y, int dst_w, int dst_h, const std::uint8_t* bgra, int iw, int ih) = 0;
  virtual bool end_page() = 0;
  // Finishes the job: the document reaches the printer or the file.
  virtual bool end_doc() = 0;
  // Cancels a started job; nothing of it stays.
  virtual void abort_doc() = 0;
  // Why the last call that failed did so, where the device knows: the
  // file's own error (a full disk, a target that may not be written); the
  // run reports it as it is.
  virtual std::optional<engine::EngineError> failure() const { return std::nullopt; }
};

// The dialog and, after it, the device of the chosen destination. release()
// gives up what the dialog left behind (the device); the print run calls it
// exactly once after the dialog has returned.
class PrintPort : public PrintDevice {
 public:
  virtual DialogResult dialog(u32 max_page, const std::string& title) = 0;
  virtual void release() = 0;
  // `done` of `total` sheets are finished; false stops the run.
  virtual bool progress(u32 /*done*/, u32 /*total*/) { return true; }
};

}  // namespace folvane::print
