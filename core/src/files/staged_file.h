// A file written beside its target and put in its place only when it is
// complete: the bytes go to a new, uniquely named temporary file in the
// target's folder (created exclusively, links not followed), which commit()
// flushes and renames over the target. A file that is not committed is
// removed, so a failed or cancelled write leaves the target as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/engine_error.h"

namespace folvane::files {

class StagedFile {
 public:
  // Nothing is created before open().
  explicit StagedFile(std::string target);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~StagedFile();

  // Creates the temporary file (temporary_names.h), after clearing those
  // that earlier writes left beside the target. It takes the permission bits of an existing target, and
  // its owner and group as far as the caller may set them; a new file gets
  // 0666 less the umask.
  std::optional<engine::EngineError> open();
  std::optional<engine::EngineError> write(std::span<const std::uint8_t> bytes);
  // Flushes the file to disk, renames it over the target and flushes the
  // folder. On failure the temporary file is removed.
  std::optional<engine::EngineError> commit();
  // Removes the temporary file.
  void discard();

  const std::string& target() const { return target_; }
  // Empty before open() and after commit() or discard().
  const std::string& temporary_path() const { return temp_; }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
};

// The system's message for an error number followed by " (os error N)", as
// a file error.
engine::EngineError file_error(int err);

// The folder part of a path: "." without a slash, "/" for a top-level name.
std::string folder_of(const std::string& path);

}  // namespace folvane::files
