/*
 * Makes names for temporary files and deletes the ones that interrupted writes left behind.
 * temporary_name turns mixed random bits into lower-case letters. remove_stale_temporaries lists
 * the target's folder, picks entries by name alone through temporary_of, and hands them to
 * remove_when_stale, which checks type, owner, age and lock before unlinking. An advisory lock
 * joins the two sides: while a writer holds the one taken by hold_temporary, the cleaner's own
 * attempt fails and the file stays.
 */
#include "files/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <random>
#include <string_view>

#include "files/staged_file.h"

namespace folvane::files {
namespace {

// The age limit also spares a file that was just created and is not locked yet.
constexpr std::time_t kStaleAfterSeconds = 60;

std::uint64_t next_random() {
  static std::atomic<std::uint64_t> counter{0};
  static const std::uint64_t seed = [] {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  }();
  // The counter makes calls within a process differ, and the process id separates a forked child,
  // which inherits the same seed and counter.
  std::uint64_t x = seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(::getpid());
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

bool all_of(std::string_view text, bool (*allowed)(char)) {
  for (char c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

bool letter(char c) { return c >= 'a' && c <= 'z'; }
bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name earlier versions gave the temporary files of `target`, before
// their "-" and 16 hexadecimal digits.
std::string former_stem(const std::string& target) {
  const std::string name = name_of(target);
  // A leading dot starts no extension: "/a/report.docx" gives "report.pdf.folvane-tmp-", while
  // ".notes" keeps its whole name.
  const std::size_t dot = name.rfind('.');
  return (dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name) + ".pdf.folvane-tmp-";
}

bool temporary_of(std::string_view name, const std::string& former) {
  const std::string_view prefix = kTemporaryPrefix;
  if (name.size() == prefix.size() + kTemporaryLetters && name.substr(0, prefix.size()) == prefix) {
    return all_of(name.substr(prefix.size()), letter);
  }
  return name.size() == former.size() + 16 && name.substr(0, former.size()) == former &&
         all_of(name.substr(former.size()), hex_digit);
}

// Removes `name` from the folder `dir` when it is a stale temporary file.
void remove_when_stale(int dir, const char* name, std::time_t now) {
  struct stat seen {};
  if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_mtime > now - kStaleAfterSeconds) return;
  // O_NONBLOCK keeps the open from hanging if the name has meanwhile become a FIFO.
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  // The device and inode must match the file checked above, since the name may have been reused
  // before the open.
  if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::unlinkat(dir, name, 0);
  }
  ::close(fd);
}

}  // namespace

std::string temporary_name(const std::string& folder) {
  std::string name = folder + "/" + kTemporaryPrefix;
  std::uint64_t bits = next_random();
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    // Takes base-26 digits, lowest first: 27 would give "bbaaaaaaaa". Ten letters need about 47
    // bits, so 64 are enough.
    name.push_back(static_cast<char>('a' + bits % 26));
    bits /= 26;
  }
  return name;
}

void remove_stale_temporaries(const std::string& target) {
  const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  // fdopendir takes over the descriptor it gets and closedir closes it, so the listing uses a
  // duplicate and dir stays usable for the *at calls.
  const int listed = ::dup(dir);
  DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
  if (entries == nullptr) {
    if (listed >= 0) ::close(listed);
    ::close(dir);
    return;
  }
  const std::string former = former_stem(target);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(entries)) {
    if (temporary_of(entry->d_name, former)) remove_when_stale(dir, entry->d_name, now);
  }
  ::closedir(entries);
  ::close(dir);
}

// The lock belongs to the open file description, so it ends when its last descriptor closes, also
// when the process dies.
void hold_temporary(int fd) { (void)::flock(fd, LOCK_EX | LOCK_NB); }

}  // namespace folvane::files
