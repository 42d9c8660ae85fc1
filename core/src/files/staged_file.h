// A file written beside its target and put in its place only when it is
// complete: the bytes go to a new, uniquely named temporary file in the
// target's folder (created exclusively, links not followed), which commit()
// flushes and renames onto the target's name. The folder is held open from
// open() to commit(), and the rename is made in that very folder: a rename
// replaces what bears the name (a link too) and never follows it. A file
// that is not committed is removed, so a failed or cancelled write leaves
// the target as it was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/engine_error.h"

namespace folvane::files {

// The text of the refusal of a write whose target was replaced or moved
// since the write began (or since the caller agreed to it): nothing is
// written, and no other file.
inline constexpr const char* kTargetReplaced = "het bestand is intussen vervangen of verplaatst; er is niets geschreven";

// A file as the file system knows it, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class StagedFile {
 public:
  // Nothing is created before open(). `target` is the path whose last
  // component is written (no link is followed there); `expected` is what
  // bore that name when the write began, or none when nothing did: the
  // new file takes the name only while that still holds.
  explicit StagedFile(std::string target, std::optional<FileIdentity> expected = std::nullopt);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~StagedFile();

  // Opens the target's folder and creates the temporary file there
  // (temporary_names.h), after clearing those that earlier writes left
  // beside the target. It takes the permission bits of an existing target,
  // and its owner and group as far as the caller may set them; a new file
  // gets 0666 less the umask.
  std::optional<engine::EngineError> open();
  std::optional<engine::EngineError> write(std::span<const std::uint8_t> bytes);
  // Flushes the file to disk, renames it onto the target's name and
  // flushes the folder; the temporary file stays locked (and open) until it
  // bears its final name. Fails with kTargetReplaced when the name no
  // longer bears what it bore. On failure the temporary file is removed.
  std::optional<engine::EngineError> commit();
  // Removes the temporary file.
  void discard();

  const std::string& target() const { return target_; }
  // Empty before open() and after commit() or discard().
  const std::string& temporary_path() const { return temp_; }

 private:
  // Whether the target's name still bears what it bore when the write began.
  bool target_unchanged() const;

  std::string target_;
  std::optional<FileIdentity> expected_;
  std::string name_;
  std::string temp_;
  int folder_ = -1;
  int fd_ = -1;
};

// The system's message for an error number followed by " (os error N)", as
// a file error.
engine::EngineError file_error(int err);

// The folder part of a path: "." without a slash, "/" for a top-level name.
std::string folder_of(const std::string& path);

// The identity of the file at `path`; links are followed unless `follow`
// is false. None when nothing is there.
std::optional<FileIdentity> identity_of(const std::string& path, bool follow);

}  // namespace folvane::files
