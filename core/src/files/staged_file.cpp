#include "files/staged_file.h"

#include <fcntl.h>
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

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {}

StagedFile::~StagedFile() { discard(); }

std::optional<engine::EngineError> StagedFile::open() {
  if (target_.empty()) return file_error(ENOENT);
  if (fd_ >= 0 || !temp_.empty()) return file_error(EBUSY);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  ignore_file_size_signal();
  remove_stale_temporaries(target_);
  const std::string folder = folder_of(target_);
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp_ = temporary_name(folder);
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    temp_.clear();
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
  int err = 0;
  if (::fsync(fd_) != 0) err = errno;
  if (::close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err != 0) {
    discard();
    return file_error(err);
  }
  temp_.clear();
  return flush_folder(folder_of(target_));
}

void StagedFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace folvane::files
