// The print port of the running program: the dialog is the application's
// (the "print_dialog" function it handed to core_init_post_api), the device
// the destination chosen there: a CUPS destination or a PDF file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folvane/bridge/abi.h"
#include "folvane/bridge/records.h"
#include "print/print_port.h"

namespace folvane::print {

// Dialog failure codes of the core's side.
inline constexpr u32 kNoDialogFunction = 0x1;
inline constexpr u32 kUnreadableAnswer = 0x2;

// Asks the application's dialog: the request goes out encoded, the answer
// comes back in a core vector that is freed here. A missing function, a
// false return or an answer that does not decode gives a failed result.
DialogResult ask_print_dialog(FolvanePrintDialogFn dialog, const bridge::PrintDialogRequest& request,
                              bridge::PrintDialogAnswer* answer);

// The device for a confirmed answer: the PDF file at an absolute path, or
// the named CUPS destination; null when there is none.
std::unique_ptr<PrintDevice> open_destination(const bridge::PrintDialogAnswer& answer);

class SystemPrintPort final : public PrintPort {
 public:
  SystemPrintPort();
  ~SystemPrintPort() override;

  DialogResult dialog(u32 max_page, const std::string& title) override;
  void release() override { device_.reset(); }
  // Asks the application's "print_progress" entry, when it has one.
  bool progress(u32 done, u32 total) override;

  PrintCaps caps() override { return device_ ? device_->caps() : PrintCaps{}; }
  bool start_doc(const std::string& title) override { return device_ && device_->start_doc(title); }
  bool start_page() override { return device_ && device_->start_page(); }
  bool draw(int x, int y, int dst_w, int dst_h, const std::uint8_t* bgra, int iw, int ih) override {
    return device_ && device_->draw(x, y, dst_w, dst_h, bgra, iw, ih);
  }
  bool end_page() override { return device_ && device_->end_page(); }
  bool end_doc() override { return device_ && device_->end_doc(); }
  void abort_doc() override {
    if (device_) device_->abort_doc();
  }
  std::optional<engine::EngineError> failure() const override {
    return device_ ? device_->failure() : std::nullopt;
  }

 private:
  std::unique_ptr<PrintDevice> device_;
};

}  // namespace folvane::print
