#include "files/atomic_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>

namespace folvane::files {
namespace {

engine::EngineError file_error(int err) {
  char buf[256];
  const char* message = strerror_r(err, buf, sizeof buf);
  return engine::EngineError::file(std::string(message) + " (os error " + std::to_string(err) + ")");
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// The file a write of `path` replaces: a symbolic link is followed, and the
// folder is resolved so that two spellings of one file share one key.
std::string resolve_target(const std::string& path) {
  if (std::string whole = real_path(path); !whole.empty()) return whole;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (std::string folder = real_path(folder_of(path)); !folder.empty() && !name.empty()) {
    return (folder == "/" ? "" : folder) + "/" + name;
  }
  return path;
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

std::string unique_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  static const std::uint64_t seed = [] {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  }();
  std::uint64_t x = seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(::getpid());
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(x));
  return out;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Creates, fills and flushes the temporary file; removes it on failure.
// Answers 0 or the error number.
int write_temporary(const std::string& temp, std::span<const std::uint8_t> bytes, const struct stat* target) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = 0;
  // The owner and group go first, as a change of owner clears the set-id
  // bits. Only root may hand a file to another owner, and only a member
  // may give it a group: the closest the caller may come is kept.
  if (target != nullptr && ::fchown(fd, target->st_uid, target->st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), target->st_gid);
  }
  if (target != nullptr && ::fchmod(fd, target->st_mode & 07777) != 0) err = errno;
  if (err == 0 && !write_all(fd, bytes)) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(temp.c_str());
  return err;
}

std::optional<engine::EngineError> flush_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return file_error(errno);
  int err = 0;
  if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
  ::close(fd);
  if (err != 0) return file_error(err);
  return std::nullopt;
}

}  // namespace

std::string temporary_stem(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = target.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > name_start;
  return (has_extension ? target.substr(0, dot) : target) + ".pdf.folvane-tmp";
}

std::optional<engine::EngineError> atomic_write(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return file_error(ENOENT);
  const std::string target = resolve_target(path);
  const std::shared_ptr<std::mutex> path_mutex = path_locks().acquire(target);
  std::lock_guard<std::mutex> one_write_at_a_time(*path_mutex);

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // The rename needs only the folder's permission: a file that its owner
  // made read-only is refused here, as writing into it would be.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return file_error(errno);

  const std::string stem = temporary_stem(target);
  std::string temp;
  int err = EEXIST;
  for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
    temp = stem + "-" + unique_suffix();
    err = write_temporary(temp, bytes, exists ? &existing : nullptr);
  }
  if (err != 0) return file_error(err);

  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return file_error(err);
  }
  return flush_folder(folder_of(target));
}

}  // namespace folvane::files
