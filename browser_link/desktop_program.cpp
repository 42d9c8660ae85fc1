/*
 * Finds the program beside the running executable and starts it as a detached process through
 * posix_spawn. The path is the target of the /proc link, cut to its folder; the start gathers
 * attributes and file actions in one object that frees them, and gives up before spawning if a
 * step failed. A failed start comes back as text, a successful one as an empty optional.
 */
#include "desktop_program.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system_text.h"

extern char** environ;

namespace folvane::browser_link {
namespace {

std::string folderOf(const std::string& path) {
  // "/opt/app/host" gives "/opt/app", "/host" gives "/", and a name without a slash gives an empty
  // string.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Spawn attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  int error = 0;
  bool haveAttributes = false;
  bool haveActions = false;

  SpawnSetup() {
    error = posix_spawnattr_init(&attributes);
    haveAttributes = error == 0;
    if (error == 0) error = posix_spawn_file_actions_init(&actions);
    haveActions = haveAttributes && error == 0;
  }
  ~SpawnSetup() {
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
    if (haveAttributes) posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Keeps the first failure, so one check after a run of steps is enough. The call passed as
  // argument still runs after an earlier failure; only its result is dropped.
  void step(int result) {
    if (error == 0) error = result;
  }
};

}  // namespace

std::string desktopProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path silently, so a result that fills the buffer counts as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  const std::string folder = folderOf(std::string(buffer, static_cast<std::size_t>(length)));
  if (folder.empty() || folder.front() != '/') return {};
  return folder == "/" ? "/Folvane" : folder + "/Folvane";
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> startDetached(const std::string& program, const std::string& argument) {
  SpawnSetup setup;
  if (setup.error != 0) return systemTextInDutch(setup.error);

  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  setup.step(posix_spawnattr_setflags(&setup.attributes,
                                      POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  // Blocked and ignored signals survive an exec, hence both the empty mask and the reset to
  // defaults.
  setup.step(posix_spawnattr_setsigmask(&setup.attributes, &none));
  setup.step(posix_spawnattr_setsigdefault(&setup.attributes, &all));

  setup.step(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  setup.step(posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
  // File actions run in the order added: standard output must already be /dev/null when standard
  // error becomes its copy.
  setup.step(posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO));
  setup.step(posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1));
  setup.step(posix_spawn_file_actions_addchdir_np(&setup.actions, folderOf(program).c_str()));
  if (setup.error != 0) return systemTextInDutch(setup.error);

  std::string programArgument = program;
  std::string pathArgument = argument;
  char* arguments[] = {programArgument.data(), pathArgument.data(), nullptr};
  pid_t child = 0;
  // The error number is the return value; errno is not used.
  const int error = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, arguments, environ);
  if (error != 0) return systemTextInDutch(error);
  return std::nullopt;
}

}  // namespace folvane::browser_link
