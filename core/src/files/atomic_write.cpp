#include "files/atomic_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "files/staged_file.h"

namespace folvane::files {
namespace {

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// The file a write of `path` replaces, and what bears its name now.
struct Target {
  std::string path;
  std::optional<FileIdentity> expected;
  // The path reaches a file that no longer bears a name (a held descriptor's
  // file, replaced or removed since).
  bool vanished = false;
};

// A link is followed (a held descriptor's path, /proc/self/fd/N, leads to
// the file it holds), and the folder is resolved so that two spellings of
// one file share one key. Where the path reaches nothing, its own name in
// its folder is written (a link that leads nowhere is replaced).
Target locate(const std::string& path) {
  if (const std::optional<FileIdentity> reached = identity_of(path, true)) {
    std::string whole = real_path(path);
    if (whole.empty() || identity_of(whole, false) != reached) return {path, reached, true};
    return {whole, reached};
  }
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string target = path;
  if (std::string folder = real_path(folder_of(path)); !folder.empty() && !name.empty()) {
    target = (folder == "/" ? "" : folder) + "/" + name;
  }
  return {target, identity_of(target, false)};
}

// One mutex per target path, alive while some write of it waits or runs.
class PathLocks {
 public:
  std::shared_ptr<std::mutex> acquire(const std::string& key) {
    std::lock_guard<std::mutex> lock(mu_);
    auto& slot = by_path_[key];
    std::shared_ptr<std::mutex> m = slot.lock();
    if (!m) {
      m = std::make_shared<std::mutex>();
      slot = m;
    }
    if (by_path_.size() > 64) sweep();
    return m;
  }

 private:
  void sweep() {
    for (auto it = by_path_.begin(); it != by_path_.end();) {
      it = it->second.expired() ? by_path_.erase(it) : std::next(it);
    }
  }
  std::mutex mu_;
  std::unordered_map<std::string, std::weak_ptr<std::mutex>> by_path_;
};

PathLocks& path_locks() {
  static PathLocks locks;
  return locks;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { discard(); }

std::optional<engine::EngineError> AtomicFile::open() {
  if (path_.empty()) return file_error(ENOENT);
  if (staged_) return file_error(EBUSY);
  path_mutex_ = path_locks().acquire(locate(path_).path);
  turn_ = std::unique_lock<std::mutex>(*path_mutex_);
  // Looked at once more in its turn: an earlier write of it may have
  // made it.
  const Target located = locate(path_);
  if (located.vanished) return release(engine::EngineError::file(kTargetReplaced));
  const std::string& target = located.path;

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return release(file_error(EISDIR));
  if (exists && !S_ISREG(existing.st_mode)) return release(engine::EngineError::file(kNotARegularFile));
  // The rename needs only the folder's permission: a file that its owner
  // made read-only is refused here, as writing into it would be.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return release(file_error(errno));

  auto staged = std::make_unique<StagedFile>(target, located.expected);
  if (auto failed = staged->open()) return release(*failed);
  staged_ = std::move(staged);
  return std::nullopt;
}

std::optional<engine::EngineError> AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (!staged_) return file_error(EBADF);
  return staged_->write(bytes);
}

std::optional<engine::EngineError> AtomicFile::commit() {
  if (!staged_) return file_error(EBADF);
  auto failed = staged_->commit();
  discard();
  return failed;
}

void AtomicFile::discard() {
  staged_.reset();  // removes an uncommitted temporary file
  release(std::nullopt);
}

std::optional<engine::EngineError> AtomicFile::release(std::optional<engine::EngineError> outcome) {
  if (turn_.owns_lock()) turn_.unlock();
  turn_ = {};
  path_mutex_.reset();
  return outcome;
}

std::optional<engine::EngineError> atomic_write(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  if (auto failed = file.open()) return failed;
  if (auto failed = file.write(bytes)) return failed;
  return file.commit();
}

}  // namespace folvane::files
