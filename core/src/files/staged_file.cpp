#include "files/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "files/temporary_names.h"

namespace folvane::files {
namespace {

// A write past the process's file-size limit (ulimit -f) would end the
// program by SIGXFSZ; ignored, the write fails with EFBIG like any other
// write error, and the temporary file is removed. An ignoring or handling
// disposition set by the program is left as it is.
void ignore_file_size_signal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
  });
}

// The last component of a path.
std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Renames `from` onto `to` in `folder`; with `replace` false only when
// nothing bears that name (EEXIST otherwise).
int rename_in(int folder, const std::string& from, const std::string& to, bool replace) {
  if (!replace) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // A file system that cannot refuse a replacement by itself: asked just before.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat seen {};
    if (::fstatat(folder, to.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  }
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

engine::EngineError file_error(int err) {
  char buf[256];
  const char* message = strerror_r(err, buf, sizeof buf);
  return engine::EngineError::file(std::string(message) + " (os error " + std::to_string(err) + ")");
}

std::optional<FileIdentity> identity_of(const std::string& path, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

StagedFile::StagedFile(std::string target, std::optional<FileIdentity> expected)
    : target_(std::move(target)), expected_(expected), name_(name_of(target_)) {}

StagedFile::~StagedFile() { discard(); }

std::optional<engine::EngineError> StagedFile::open() {
  if (target_.empty() || name_.empty()) return file_error(ENOENT);
  if (fd_ >= 0 || !temp_.empty()) return file_error(EBUSY);
  const std::string folder = folder_of(target_);
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return file_error(errno);
  if (!target_unchanged()) {
    discard();
    return engine::EngineError::file(kTargetReplaced);
  }
  struct stat existing {};
  const bool exists = ::fstatat(folder_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode);
  ignore_file_size_signal();
  remove_stale_temporaries(target_);
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp_ = temporary_name(folder);
    fd = ::openat(folder_, name_of(temp_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    temp_.clear();
    discard();
    return file_error(err);
  }
  fd_ = fd;
  hold_temporary(fd_);
  if (exists) {
    // The owner and group go first, as a change of owner clears the set-id
    // bits. Only root may hand a file to another owner, and only a member
    // may give it a group: the closest the caller may come is kept.
    if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
      (void)::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
    }
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) {
      const int err = errno;
      discard();
      return file_error(err);
    }
  }
  return std::nullopt;
}

bool StagedFile::target_unchanged() const {
  struct stat now {};
  if (::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return !expected_;
  return expected_ && *expected_ == FileIdentity{now.st_dev, now.st_ino};
}

std::optional<engine::EngineError> StagedFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return file_error(EBADF);
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return file_error(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<engine::EngineError> StagedFile::commit() {
  if (fd_ < 0) return file_error(EBADF);
  if (::fsync(fd_) != 0) {
    const int err = errno;
    discard();
    return file_error(err);
  }
  // The temporary file keeps its lock, and so is not taken for a leftover
  // of a crash, until it bears the target's name.
  bool replaced = !target_unchanged();
  if (!replaced) {
    const int err = rename_in(folder_, name_of(temp_), name_, expected_.has_value());
    replaced = err == EEXIST;
    if (err != 0 && !replaced) {
      discard();
      return file_error(err);
    }
  }
  if (replaced) {
    discard();
    return engine::EngineError::file(kTargetReplaced);
  }
  temp_.clear();
  // Flushed already: closing it only lets its lock go.
  ::close(fd_);
  fd_ = -1;
  const int err = ::fsync(folder_) != 0 && errno != EINVAL ? errno : 0;
  discard();
  if (err != 0) return file_error(err);
  return std::nullopt;
}

void StagedFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    if (folder_ >= 0) {
      ::unlinkat(folder_, name_of(temp_).c_str(), 0);
    } else {
      ::unlink(temp_.c_str());
    }
    temp_.clear();
  }
  if (folder_ >= 0) {
    ::close(folder_);
    folder_ = -1;
  }
}

}  // namespace folvane::files
