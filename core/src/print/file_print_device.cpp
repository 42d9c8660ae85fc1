#include "print/file_print_device.h"

#include <span>

namespace folvane::print {

FilePrintDevice::FilePrintDevice(std::string path) : path_(std::move(path)) {}

FilePrintDevice::~FilePrintDevice() { abort_doc(); }

PrintCaps FilePrintDevice::caps() { return PrintCaps{kA4Width300, kA4Height300, 300, 300}; }

bool FilePrintDevice::start_doc(const std::string& title) {
  if (file_) return false;
  auto file = std::make_unique<files::StagedFile>(path_);
  if (file->open()) return false;
  file_ = std::move(file);
  files::StagedFile* out = file_.get();
  return begin_writer(SheetGeometry{}, [out](const std::uint8_t* data, std::size_t size) {
    return !out->write(std::span<const std::uint8_t>(data, size));
  }, title);
}

bool FilePrintDevice::end_doc() {
  if (!file_) return false;
  const bool written = finish_writer();
  const bool committed = written && !file_->commit();
  if (!written) file_->discard();
  file_.reset();
  return committed;
}

void FilePrintDevice::abort_doc() {
  drop_writer();
  if (file_) file_->discard();
  file_.reset();
}

}  // namespace folvane::print
