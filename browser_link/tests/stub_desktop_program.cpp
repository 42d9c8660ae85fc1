// Stands in for the desktop program beside a copy of the host. It records
// how it was started in the file FOLVANE_STUB_RECORD names, one "key value"
// line each, then waits (at most 20 s) for the file FOLVANE_STUB_GO names and
// adds "survived 1". Without FOLVANE_STUB_RECORD it ends at once.
#include <dirent.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string linkTarget(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  return length < 0 ? std::string("?") : std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
  const char* recordPath = std::getenv("FOLVANE_STUB_RECORD");
  if (recordPath == nullptr) return 0;

  std::string record = "argc " + std::to_string(argc) + "\n";
  for (int i = 1; i < argc; ++i) record += "arg " + std::string(argv[i]) + "\n";
  char folder[PATH_MAX];
  record += "cwd " + std::string(::getcwd(folder, sizeof folder) ? folder : "?") + "\n";
  record += "pid " + std::to_string(::getpid()) + "\n";
  record += "sid " + std::to_string(::getsid(0)) + "\n";
  for (int fd = 0; fd <= 2; ++fd) record += "fd" + std::to_string(fd) + " " + linkTarget("/proc/self/fd/" + std::to_string(fd)) + "\n";

  // Descriptors beyond the standard three, less the one that lists them.
  std::string others;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || std::stoi(name) <= 2 || std::stoi(name) == ::dirfd(fds)) continue;
      others += " " + name + "=" + linkTarget("/proc/self/fd/" + name);
    }
    ::closedir(fds);
  }
  record += "other_fds" + others + "\n";

  sigset_t blocked;
  ::sigprocmask(SIG_SETMASK, nullptr, &blocked);
  int blockedCount = 0;
  for (int signal = 1; signal < NSIG; ++signal) blockedCount += sigismember(&blocked, signal) == 1 ? 1 : 0;
  record += "blocked_signals " + std::to_string(blockedCount) + "\n";
  struct sigaction interrupt {};
  ::sigaction(SIGINT, nullptr, &interrupt);
  record += "sigint_default " + std::to_string(interrupt.sa_handler == SIG_DFL ? 1 : 0) + "\n";

  const auto save = [&] {
    const std::string partial = std::string(recordPath) + ".part";
    if (FILE* file = std::fopen(partial.c_str(), "w")) {
      std::fputs(record.c_str(), file);
      std::fclose(file);
      std::rename(partial.c_str(), recordPath);
    }
  };
  save();

  const char* go = std::getenv("FOLVANE_STUB_GO");
  if (go == nullptr) return 0;
  for (int i = 0; i < 2000; ++i) {
    struct stat info {};
    if (::stat(go, &info) == 0) {
      record += "survived 1\n";
      save();
      return 0;
    }
    ::usleep(10000);
  }
  return 0;
}
