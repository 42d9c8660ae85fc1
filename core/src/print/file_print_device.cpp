/*
 * Streams a job's PDF bytes through the writer into an AtomicFile at the chosen path; the file is
 * committed once the document is complete, and discarded when the job is cancelled or the device
 * is destroyed halfway.
 */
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
    failure_ = std::move(failed);
    return false;
  }
  file_ = std::move(file);
  files::AtomicFile* out = file_.get();
  // A write that fails (a full disk) fails the sheet; its error is the
  // run's.
  return begin_writer(SheetGeometry{}, [this, out](const std::uint8_t* data, std::size_t size) {
    auto failed = out->write(std::span<const std::uint8_t>(data, size));
    if (failed && !failure_) failure_ = std::move(failed);
    return !failure_;
  }, title);
}

bool FilePrintDevice::end_doc() {
  if (!file_) return false;
  // The writer's sink holds a raw pointer to the file, so the last bytes go out before the commit
  // and the reset.
  const bool written = finish_writer();
  std::optional<engine::EngineError> failed;
  if (written) failed = file_->commit();
  file_.reset();
  if (failed && !failure_) failure_ = std::move(failed);
  return written && !failed;
}

void FilePrintDevice::abort_doc() {
  // The writer goes first, as its sink points at the file.
  drop_writer();
  if (file_) file_->discard();
  file_.reset();
}

}  // namespace folvane::print
