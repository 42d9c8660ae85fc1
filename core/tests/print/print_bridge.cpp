/*
 * Lets a test print through the core's C interface and look at the resulting pages. The core is
 * given a dialog callback that stores each request in one shared script and answers from that same
 * script, so a test fills in the script before it prints. A document is opened first, which also
 * starts the engine, and its handle then goes to the print call. For output sent to a file,
 * pdftoppm renders a page to pixels whose colours can be tested.
 */
#include "print/print_bridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "fixtures/tool_run.h"
#include "folvane/bridge/abi.h"

namespace folvane::test {
namespace {

bool dialog_function(const std::uint8_t* req, std::int32_t req_len, std::uint8_t** ans, std::int32_t* ans_len) {
  ScriptedDialog& d = scripted_dialog();
  ++d.calls;
  // Kept before the script is consulted, so the request can be inspected even when the dialog
  // returns false.
  d.asked = bridge::decode<bridge::PrintDialogRequest>(req, static_cast<std::size_t>(req_len));
  if (!d.returns) return false;
  bridge::Bytes out;
  // Raw bytes win over a record; with neither set, the dialog succeeds with an answer of zero
  // bytes.
  if (d.raw_answer) {
    out = *d.raw_answer;
  } else if (d.answer) {
    out = bridge::encode(*d.answer);
  }
  *ans = core().vec_new(static_cast<std::int32_t>(out.size()));
  // An empty vector may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!out.empty()) std::memcpy(*ans, out.data(), out.size());
  *ans_len = static_cast<std::int32_t>(out.size());
  return true;
}

}  // namespace

ScriptedDialog& scripted_dialog() {
  // One object for the whole process: answers and the call count carry over to the next test
  // unless it resets them.
  static ScriptedDialog d;
  return d;
}

void bind_print_dialog() {
  // Static, so that the table stays valid after this function returns.
  static FolvaneRuntimeApiEntry entries[] = {
      {FOLVANE_RUNTIME_PRINT_DIALOG, reinterpret_cast<void*>(&dialog_function)},
  };
  static FolvaneRuntimeApi api{FOLVANE_RUNTIME_API_MAJOR, 0, entries, 1};
  ASSERT_EQ(core().init_post_api(&api), 0);
}

bridge::u32 open_through_bridge(const bridge::Bytes& pdf) {
  const Reply started = core().call_async(kInitId, CoreHarness::args(bridge::Opt<bridge::Str>()));
  EXPECT_EQ(started.action, 0) << started.text();
  const Reply opened = core().call_async(kOpenBytesId, CoreHarness::args(pdf, bridge::Opt<bridge::Str>()));
  EXPECT_EQ(opened.action, 0) << opened.text();
  return opened.action == 0 ? opened.value<bridge::PdfDocumentInfo>().handle : 0;
}

Reply print_through_bridge(bridge::u32 doc, const std::string& title) {
  return core().call_async(kPrintId, CoreHarness::args(doc, bridge::Str(title)));
}

bridge::PrintDialogAnswer print_to_file(const std::string& path, bridge::PrintDialogAnswer base) {
  base.outcome = 2;
  base.toFile = true;
  base.target = path;
  if (base.copies == 0) base.copies = 1;
  return base;
}

Rgb PageRaster::at(int x, int y) const {
  // Rows run from the top, three bytes a pixel: at width 10, pixel (2, 1) starts at (10 + 2) * 3 =
  // 36. Nothing checks the range of x and y.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

PageRaster rasterise(const std::string& pdf, int page, int dpi) {
  const std::string stem = pdf + ".probe";
  // With -singlefile the output is named exactly stem.ppm, without a page number.
  const std::string cmd = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                          std::to_string(page) + " -singlefile '" + pdf + "' '" + stem + "'";
  const ToolResult r = run_tool(cmd);
  EXPECT_EQ(r.status, 0) << r.output;
  PageRaster out;
  std::ifstream in(stem + ".ppm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> out.width >> out.height >> maxval;
  // Exactly one white-space byte separates the header from the pixels; left unread, it would shift
  // every colour by one byte.
  in.get();
  EXPECT_EQ(magic, "P6");
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
  return out;
}

bool is_red(Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool is_white(Rgb p) { return p.r > 240 && p.g > 240 && p.b > 240; }

}  // namespace folvane::test
