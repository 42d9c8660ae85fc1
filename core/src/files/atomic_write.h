// Writing a user's file so that it is never left half-written: the bytes go
// to a new, uniquely named temporary file beside the target (a short name of
// its own, temporary_names.h), are flushed to
// disk and then renamed over the target; the folder is flushed after the
// rename. On any failure the temporary file is removed and the target keeps
// its old content.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "engine/engine_error.h"
#include "files/staged_file.h"

namespace folvane::files {

// The text of the refusal of a target that exists but is no regular file (a
// folder aside): a device, a named pipe, a socket.
inline constexpr const char* kNotARegularFile = "dit is geen gewoon bestand";

// A target that is a symbolic link is written through: the file it points
// to is replaced and the link stays. That file is written under the name it
// bears when the write begins, in its folder held open meanwhile; should
// the name bear another file (or a link) by the rename, or should a held
// descriptor's path (/proc/self/fd/N) lead to a file that bears no name any
// more, nothing is written and no other file (kTargetReplaced). The target's permission bits are kept,
// and its owner and group as far as the caller may set them; a new file
// gets 0666 less the umask. An existing target that may not be written, or
// that is no regular file, is refused and left as it is. Two writes of one
// path in this process run one after the other. Failures are file errors
// whose text is the system's message followed by " (os error N)", or
// kNotARegularFile.
std::optional<engine::EngineError> atomic_write(const std::string& path, std::span<const std::uint8_t> bytes);

// The same write in pieces, for content that is made while it is written
// (a print run): open() resolves and checks the target as atomic_write
// does and holds the path's turn until commit() or discard(); nothing
// reaches the target before commit().
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  std::optional<engine::EngineError> open();
  std::optional<engine::EngineError> write(std::span<const std::uint8_t> bytes);
  std::optional<engine::EngineError> commit();
  void discard();

 private:
  // Gives up the path's turn; returns `outcome`.
  std::optional<engine::EngineError> release(std::optional<engine::EngineError> outcome);

  std::string path_;
  std::shared_ptr<std::mutex> path_mutex_;
  std::unique_lock<std::mutex> turn_;
  std::unique_ptr<StagedFile> staged_;
};

}  // namespace folvane::files
