#include "print/file_print_device.h"

#include <span>

namespace folvane::print {

FilePrintDevice::FilePrintDevice(std::string path) : path_(std::move(path)) {}

FilePrintDevice::~FilePrintDevice() { abort_doc(); }

PrintCaps FilePrintDevice::caps() { return PrintCaps{kA4Width300, kA4Height300, 300, 300}; }

bool FilePrintDevice::start_doc(const std::string& title) {
  if (file_) return false;
  auto file = std::make_unique<files::AtomicFile>(path_);
  if (auto failed = file->open()) {
    failure_ = failed->message();
    return false;
  }
  file_ = std::move(file);
  files::AtomicFile* out = file_.get();
  return begin_writer(SheetGeometry{}, [out](const std::uint8_t* data, std::size_t size) {
    return !out->write(std::span<const std::uint8_t>(data, size));
  }, title);
}

bool FilePrintDevice::end_doc() {
  if (!file_) return false;
  const bool written = finish_writer();
  std::optional<engine::EngineError> failed;
  if (written) failed = file_->commit();
  file_.reset();
  if (failed) failure_ = failed->message();
  return written && !failed;
}

void FilePrintDevice::abort_doc() {
  drop_writer();
  if (file_) file_->discard();
  file_.reset();
}

}  // namespace folvane::print
