/*
 * Sends the print request to the application's dialog in wire form, turns the decoded answer into
 * a DialogResult and opens the device the answer names. SystemPrintPort::dialog runs these steps
 * in order and keeps the device in device_, to which the port's document calls are forwarded.
 * Exceptions thrown by the two application callbacks stop here: from the dialog they become a
 * failed result, from progress they count as true.
 */
#include "print/system_print_port.h"

#include "bridge/posting.h"
#include "folvane/bridge/wire_codec.h"
#include "print/cups_print_device.h"
#include "print/file_print_device.h"
#include "print/print_layout.h"

namespace folvane::print {
namespace {

DialogResult failed(u32 code) {
  DialogResult r;
  r.outcome = DialogResult::Outcome::failed;
  r.code = code;
  return r;
}

}  // namespace

DialogResult ask_print_dialog(FolvanePrintDialogFn dialog, const bridge::PrintDialogRequest& request,
                              bridge::PrintDialogAnswer* answer) {
  if (dialog == nullptr) return failed(kNoDialogFunction);
  const bridge::Bytes req = bridge::encode(request);
  std::uint8_t* ans = nullptr;
  std::int32_t ans_len = 0;
  bool answered = false;
  try {
    answered = dialog(req.data(), static_cast<std::int32_t>(req.size()), &ans, &ans_len);
  } catch (...) {
    answered = false;
  }
  bridge::PrintDialogAnswer decoded;
  bool readable = false;
  if (answered && ans != nullptr && ans_len > 0) {
    try {
      bridge::WireReader reader(ans, static_cast<std::size_t>(ans_len));
      decoded = bridge::Wire<bridge::PrintDialogAnswer>::read(reader);
      reader.finish();
      // Outcomes above 2 are refused here, so the switch below sees 0, 1 or 2 and its default case
      // means print.
      readable = decoded.outcome <= 2;
    } catch (...) {
      readable = false;
    }
  }
  // Freed after decoding, because the reader works on this memory, and before the return below, so
  // that an unreadable answer or one left behind by a false return is freed too.
  if (ans != nullptr && ans_len > 0) core_vec_free(ans, ans_len);
  if (!readable) return failed(kUnreadableAnswer);

  DialogResult r;
  switch (decoded.outcome) {
    case 0: r.outcome = DialogResult::Outcome::cancelled; break;
    case 1: return failed(decoded.code);
    default:
      r.outcome = DialogResult::Outcome::print;
      r.choice = PrintChoice{decoded.pageNums, decoded.from, decoded.to, decoded.copies, decoded.collate};
      break;
  }
  if (answer != nullptr) *answer = std::move(decoded);
  return r;
}

std::unique_ptr<PrintDevice> open_destination(const bridge::PrintDialogAnswer& answer) {
  if (answer.toFile) {
    // Only a full path: a relative one would land wherever the program
    // happens to run.
    if (answer.target.empty() || answer.target.front() != '/') return nullptr;
    return std::make_unique<FilePrintDevice>(answer.target);
  }
  if (answer.target.empty()) return nullptr;
  return CupsPrintDevice::open(answer.target);
}

SystemPrintPort::SystemPrintPort() = default;
SystemPrintPort::~SystemPrintPort() = default;

DialogResult SystemPrintPort::dialog(u32 max_page, const std::string& title) {
  FolvanePrintDialogFn fn = bridge::runtime_print_dialog();
  bridge::PrintDialogRequest request{max_page, title, {}};
  if (fn != nullptr) request.printers = cups_destinations();
  bridge::PrintDialogAnswer answer;
  DialogResult r = ask_print_dialog(fn, request, &answer);
  if (r.outcome == DialogResult::Outcome::print) {
    device_ = open_destination(answer);
    // A confirmed dialog whose destination did not open stays a print outcome with device false;
    // device_ is then null and start_doc answers false.
    r.device = device_ != nullptr;
  }
  return r;
}

bool SystemPrintPort::progress(u32 done, u32 total) {
  FolvanePrintProgressFn fn = bridge::runtime_print_progress();
  if (fn == nullptr) return true;
  try {
    return fn(done, total);
  } catch (...) {
    return true;
  }
}

}  // namespace folvane::print
