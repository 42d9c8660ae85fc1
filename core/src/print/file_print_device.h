// Printing into a PDF file: A4 sheets, wholly printable, at 300 dots per
// inch. The file is written beside the chosen path and takes its place only
// when the job ends; a cancelled job leaves no file.
#pragma once

#include <memory>
#include <string>

#include "files/staged_file.h"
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

 private:
  std::string path_;
  std::unique_ptr<files::StagedFile> file_;
};

}  // namespace folvane::print
