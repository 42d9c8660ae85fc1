#include "pdf_file_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "system_text.h"

namespace folvane::browser_link {
namespace {

constexpr std::size_t kHeadSize = 1024;
const std::string kNotAFile = "Dit is geen bestand.";
const std::string kNotAPdf = "Dit is geen PDF.";

std::string cannotOpen(const std::string& description) { return "Bestand niet te openen (" + description + ")."; }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The open refused what is there rather than failing to reach it: the last
// component is a symbolic link (O_NOFOLLOW) or a socket, which cannot be
// opened at all.
bool refusedAsNoFile(const std::string& path, int error) {
  if (error != ELOOP && error != ENXIO) return false;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return false;
  return error == ELOOP ? S_ISLNK(entry.st_mode) : S_ISSOCK(entry.st_mode);
}

bool endsWithPdf(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ending(path.substr(path.size() - 4));
  for (char& c : ending) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return ending == ".pdf";
}

}  // namespace

std::optional<std::string> checkPdfFile(const std::string& path) {
  if (path.empty() || path.front() != '/') return "Geen volledig pad naar het bestand.";
  // open() would stop at the first U+0000 and so open another file than the
  // one named; the desktop program's argument would be cut there as well.
  if (path.find('\0') != std::string::npos) return cannotOpen("het pad bevat het teken U+0000");

  // Non-blocking, so that a FIFO without a writer or a device answers at once;
  // fstat then refuses them.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    if (refusedAsNoFile(path, error)) return kNotAFile;
    return cannotOpen(systemTextInDutch(error));
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return kNotAFile;

  char head[kHeadSize];
  std::size_t count = 0;
  while (count < kHeadSize) {
    const ssize_t got = ::read(file.get(), head + count, kHeadSize - count);
    if (got > 0) {
      count += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      return cannotOpen(systemTextInDutch(errno));
    }
  }
  if (std::string_view(head, count).find("%PDF-") == std::string_view::npos) return kNotAPdf;
  if (!endsWithPdf(path)) return kNotAPdf;
  return std::nullopt;
}

}  // namespace folvane::browser_link
