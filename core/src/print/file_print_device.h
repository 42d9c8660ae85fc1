// Printing into a PDF file: A4 sheets, wholly printable, at 300 dots per
// inch. The file is written as every user's file is (files::AtomicFile):
// beside the chosen path, taking its place only when the job ends, through
// a link to the file it names, never over a file the user may not write or
// that is no regular file; a cancelled job leaves no file.
#pragma once

#include <memory>
#include <string>

#include "files/atomic_write.h"
#include "print/pdf_stream_device.h"

namespace folvane::print {

class FilePrintDevice final : public PdfStreamDevice {
 public:
  explicit FilePrintDevice(std::string path);
  ~FilePrintDevice() override;

  PrintCaps caps() override;
  bool start_doc(const std::string& title) override;
  bool end_doc() override;
  void abort_doc() override;
  std::optional<engine::EngineError> failure() const override { return failure_; }

 private:
  std::string path_;
  std::unique_ptr<files::AtomicFile> file_;
  std::optional<engine::EngineError> failure_;
};

}  // namespace folvane::print
