/*
 * Lets tests run a program against prepared input and work in a temporary folder. runProcess
 * starts the child in its own process group and serves both pipes from one poll loop, so that
 * neither side blocks for good on a full pipe. ScratchFolder creates a unique folder and removes
 * it in its destructor.
 */
#include "host_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/pdf_builder.h"

namespace folvane::browser_link::testing {

// Takes a bare length, so a test can announce a size that differs from what it sends.
std::string lengthHeader(std::uint32_t length) {
  std::string header;
  for (int shift = 0; shift < 32; shift += 8) header.push_back(static_cast<char>((length >> shift) & 0xFF));
  return header;
}

std::string framed(const std::string& body) {
  return lengthHeader(static_cast<std::uint32_t>(body.size())) + body;
}

ProcessRun runProcess(const std::string& program, const std::string& input, const RunOptions& options) {
  // A host that ends before reading all its input must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  // O_CLOEXEC closes the original ends at exec, while the copies made by dup2 stay open. Otherwise
  // the child would hold the write end of its own input and not see that input end.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    ::setpgid(0, 0);
    // An ignored signal stays ignored across exec, so the default is restored for the program
    // under test.
    std::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    // Runs in the child, after its input and output are in place and before the program replaces
    // it.
    if (options.beforeExec) options.beforeExec();
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), arguments);
    ::_exit(127);
  }
  ::setpgid(child, child);
  ::close(in[0]);
  ::close(out[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProcessRun run;
  run.processGroup = child;
  std::size_t written = 0;
  bool inputOpen = true;
  const auto closeInput = [&] {
    if (inputOpen) ::close(in[1]);
    inputOpen = false;
  };
  // Without input the loop does not reach its own closeInput, so the end of input is signalled
  // here.
  if (input.empty() && !options.holdInputOpen) closeInput();
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      break;
    }
    // poll skips an entry whose descriptor is -1, so once the input is written the loop waits for
    // output alone instead of spinning on a writable pipe.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inputOpen && written < input.size() ? in[1] : -1, POLLOUT, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t put = ::write(in[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();  // the host stopped reading
      if (written == input.size() && !options.holdInputOpen) closeInput();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // The output ends when no process holds the write end, so a descendant that inherited it
        // keeps the loop going until the limit.
        break;
      }
    }
  }
  // Without this, waitpid below would block on a program that is still running.
  if (run.timedOut) ::kill(-child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  closeInput();
  ::close(out[0]);
  return run;
}

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X in place, so pattern
  // then holds the real path.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/folvane-link-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Folders made read-only by a test are opened again first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Symbolic links are left out because permissions() follows them and could change a folder
    // outside this one.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::string& bytes, mode_t mode) const {
  const std::string target = file(name);
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  {
    std::ofstream stream(target, std::ios::binary | std::ios::trunc);
    stream << bytes;
    if (!stream) throw std::runtime_error("cannot write " + target);
  }
  ::chmod(target.c_str(), mode);
  return target;
}

std::string ScratchFolder::copyProgram(const std::string& from, const std::string& name) const {
  const std::string target = file(name);
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing);
  ::chmod(target.c_str(), 0755);
  return target;
}

std::string redPagePdf() {
  // The red rectangle has the same extent as the box passed with it, 300 by 400, which is why the
  // viewer test can expect a large red area.
  const std::vector<std::uint8_t> bytes = folvane::test::pages_pdf(1, "1 0 0 rg 0 0 300 400 re f", "[0 0 300 400]");
  return std::string(bytes.begin(), bytes.end());
}

std::string builtHost() { return FOLVANE_BROWSER_HOST; }
std::string builtStub() { return FOLVANE_BROWSER_STUB; }

}  // namespace folvane::browser_link::testing
