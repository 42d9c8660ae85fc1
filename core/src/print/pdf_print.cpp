/*
 * Runs one print job from the page sizes to the finished document. The sizes are read first, then
 * the dialog is shown, and its choice becomes a list of sheets. Each sheet is placed, rendered and
 * drawn on the port before the next one starts. Two guards on the stack cover the exits: one
 * releases the port after the dialog, the other cancels a started job that did not reach its end.
 */
#include "print/pdf_print.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "print/print_jobs.h"
#include "print/print_layout.h"

namespace folvane::print {
namespace {

using engine::EngineError;

// Releases the port once, however the run is left after the dialog.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(PrintPort& port) : port_(port) {}
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
  ~ReleaseOnExit() { port_.release(); }

 private:
  PrintPort& port_;
};

// Cancels the started job unless it was finished.
class AbortUnlessEnded {
 public:
  explicit AbortUnlessEnded(PrintPort& port) : port_(port) {}
  AbortUnlessEnded(const AbortUnlessEnded&) = delete;
  AbortUnlessEnded& operator=(const AbortUnlessEnded&) = delete;
  ~AbortUnlessEnded() {
    if (!ended_) port_.abort_doc();
  }
  void ended() { ended_ = true; }

 private:
  PrintPort& port_;
  bool ended_ = false;
};

// The device's own error (a file that could not be written, a full disk)
// where it gives one: that is what happened. Else `what`.
EngineError device_failure(const PrintPort& port, const std::string& what) {
  if (auto failed = port.failure()) return *failed;
  return EngineError::engine(what);
}

}  // namespace

std::string hex_code(u32 code) {
  char text[16];
  // 32 bits give at most "0x" and eight digits, so 16 characters suffice.
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
  return text;
}

engine::Result<std::optional<u32>> pdf_print(u32 doc, const std::string& title, PrintPort& port) {
  auto sizes = print_page_sizes_job(doc);
  if (!sizes) return sizes.error();
  if (sizes->empty()) return EngineError::pdf("het document heeft geen pagina's");
  const u32 page_count = static_cast<u32>(std::min<std::size_t>(sizes->size(), std::numeric_limits<u32>::max()));
  const u32 max_page = std::min(page_count, kMaxDialogPage);

  const DialogResult chosen = port.dialog(max_page, title);
  // Declared before the abort guard and so destroyed after it: a failed job is cancelled first,
  // while the port has not yet been released.
  ReleaseOnExit release(port);
  switch (chosen.outcome) {
    case DialogResult::Outcome::cancelled: return std::optional<u32>();
    case DialogResult::Outcome::failed:
      return EngineError::engine("printdialoog mislukt (code " + hex_code(chosen.code) + ")");
    case DialogResult::Outcome::print: break;
  }
  if (!chosen.device) return EngineError::engine("geen printer gekozen");

  const SheetList sheets(page_count, chosen.choice);
  const PrintCaps caps = effective_caps(port.caps());
  if (caps.width <= 0 || caps.height <= 0) return EngineError::engine("printer meldt geen bedrukbaar gebied");
  if (!port.start_doc(title)) return device_failure(port, "kon de printopdracht niet starten");
  AbortUnlessEnded abort(port);
  const float k = render_factor(caps);
  // 65535 copies of 65538 pages exceed a u32, so the reported total is clamped while the loop
  // itself counts in 64 bits.
  const u32 total = static_cast<u32>(std::min<std::uint64_t>(sheets.size(), std::numeric_limits<u32>::max()));
  // The application may stop the run between sheets: the job is cancelled
  // (nothing of it stays) and the run answers as a cancelled dialog does.
  if (!port.progress(0, total)) return std::optional<u32>();

  for (std::uint64_t i = 0; i < sheets.size(); ++i) {
    const u32 page = sheets.at(i);
    // The list's indices stay below page_count, which is at most the number of sizes, so this
    // index is valid.
    const PageSize& size = (*sizes)[page];
    const SheetPlacement at = place_sheet(size.width, size.height, caps, k);
    // Copies are rendered anew, and one image is held at a time, so memory does not grow with the
    // number of sheets.
    auto image = print_render_job(doc, RenderRequest{page, at.render_w, at.render_h, at.turn});
    if (!image) return image.error();
    if (!port.start_page()) return device_failure(port, "printer weigert een nieuwe pagina");
    // The result is held back until end_page has closed the page; a refusal by end_page is
    // reported first.
    const bool drawn = port.draw(at.x, at.y, at.dst_w, at.dst_h, image->pixels.data(), image->width, image->height);
    if (!port.end_page()) return device_failure(port, "printer heeft de pagina geweigerd");
    if (!drawn) return EngineError::engine("pagina " + std::to_string(page + 1) + " kon niet naar de printer");
    // Not called after the last sheet, where a stop would cancel a job that is fully drawn. Three
    // sheets give the calls 0, 1 and 2 of 3.
    if (i + 1 < sheets.size() && !port.progress(static_cast<u32>(std::min<std::uint64_t>(i + 1, total)), total)) {
      return std::optional<u32>();
    }
  }
  if (!port.end_doc()) return device_failure(port, "de printopdracht kon niet worden afgerond");
  // Reached only when end_doc succeeded; a failed end_doc is still followed by abort_doc.
  abort.ended();
  return std::optional<u32>(static_cast<u32>(std::min<std::uint64_t>(sheets.size(), std::numeric_limits<u32>::max())));
}

}  // namespace folvane::print
