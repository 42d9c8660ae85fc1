/*
 * Runs a pinentry program as a child process and talks to it line by line over a socket pair that
 * serves as its standard input and output. ask_pin finds the program, starts it, waits for its
 * greeting, sends the texts of the prompt and then GETPIN, and turns the reply into a PinAnswer. A
 * missing program, a failed start or an exchange that breaks before the answer leaves the kind at
 * unavailable.
 */
#include "certstore/pinentry.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

extern char** environ;

namespace folvane::certstore {
namespace {

// Bounds one wait in read_line, 600000 ms, not a whole exchange: bytes that arrive without
// completing a line start a new wait.
constexpr int kAnswerTimeoutMs = 10 * 60 * 1000;  // the user may take a while
constexpr const char* kPrograms[] = {"pinentry-gnome3", "pinentry", "pinentry-qt", "pinentry-gtk-2", "pinentry-x11",
                                     "pinentry-curses", "pinentry-tty"};

bool executable(const std::string& path) {
  // stat follows symbolic links, so a link to a program counts; the regular-file test rules out
  // folders, which usually carry the execute bit too.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first program of the list found in a folder of PATH (absolute folders only).
std::optional<std::string> find_program() {
  const char* path = std::getenv("PATH");
  std::vector<std::string> folders;
  // "/usr/bin::bin:/opt/x" yields /usr/bin and /opt/x, as empty and relative entries are dropped.
  // An unset PATH falls back to the two standard folders, but one set to the empty string yields
  // no folder and so no program.
  for (std::string rest = path ? path : "/usr/bin:/bin"; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    std::string folder = rest.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  // Programs in the outer loop: an earlier name in a late folder wins over a later name in an
  // early folder.
  for (const char* program : kPrograms) {
    for (const std::string& folder : folders) {
      const std::string candidate = folder + "/" + program;
      if (executable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// Assuan escapes of a parameter: "%", CR and LF as %XX.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // A bare LF would end the command line and turn the rest of the text into a command of its
    // own; "%" must be escaped because it starts an escape.
    if (c == '%') out += "%25";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection() {
    OPENSSL_cleanse(buffer_.data(), buffer_.size());
    ::close(fd_);
  }

  bool send(const std::string& line) {
    const std::string data = line + "\n";
    for (std::size_t sent = 0; sent < data.size();) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a program that has
      // already exited show up as an error here instead of a SIGPIPE that would end this process.
      const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // One line without its LF; nothing on end, error or timeout.
  std::optional<std::string> read_line() {
    for (;;) {
      // Bytes behind the first LF stay in the buffer, so several lines received at once are handed
      // out one per call before the socket is read again.
      for (std::size_t i = 0; i < buffer_.size(); ++i) {
        if (buffer_[i] != '\n') continue;
        std::string line(buffer_.begin(), buffer_.begin() + static_cast<long>(i));
        OPENSSL_cleanse(buffer_.data(), i + 1);
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(i) + 1);
        return line;
      }
      // Reached only when the buffer holds no complete line, so this bounds the length of an
      // unfinished line.
      if (buffer_.size() > 64 * 1024) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kAnswerTimeoutMs) <= 0) return std::nullopt;
      char chunk[1024];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      buffer_.insert(buffer_.end(), chunk, chunk + n);
      OPENSSL_cleanse(chunk, sizeof chunk);
    }
  }

 private:
  int fd_;
  std::vector<char> buffer_;
};

// Sends a command and reads up to its OK or ERR; data lines go to `data`.
enum class Reply { ok, err, broken };
Reply command(Connection& c, const std::string& line, std::string* data) {
  if (!c.send(line)) return Reply::broken;
  for (;;) {
    std::optional<std::string> reply = c.read_line();
    if (!reply) return Reply::broken;
    // Prefix tests, so text after OK or ERR does not matter. Lines of other kinds are passed over
    // and the loop reads on.
    if (reply->rfind("OK", 0) == 0) return Reply::ok;
    if (reply->rfind("ERR", 0) == 0) return Reply::err;
    if (data != nullptr && reply->rfind("D ", 0) == 0) {
      for (std::size_t i = 2; i < reply->size(); ++i) {
        const char ch = (*reply)[i];
        // The bound keeps both digits inside the line. "D 50%25" has size 7 and its "%" at 4, so 6
        // < 7 holds and 2 * 16 + 5 = 37 gives "%": the data is "50%". A "%" without two hex digits
        // is kept as it stands.
        if (ch == '%' && i + 2 < reply->size() + 0 && hex_value((*reply)[i + 1]) >= 0 && hex_value((*reply)[i + 2]) >= 0) {
          data->push_back(static_cast<char>(hex_value((*reply)[i + 1]) * 16 + hex_value((*reply)[i + 2])));
          i += 2;
        } else {
          data->push_back(ch);
        }
      }
    }
    OPENSSL_cleanse(reply->data(), reply->size());
  }
}

}  // namespace

PinAnswer::~PinAnswer() { OPENSSL_cleanse(pin.data(), pin.size()); }

PinAnswer ask_pin(const std::string& description, const std::string& error) {
  PinAnswer answer;
  const std::optional<std::string> program = find_program();
  if (!program) return answer;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return answer;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pair is close-on-exec, but descriptors made by dup2 are not, so the child keeps its end
  // only as 0 and 1.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  char* argv[] = {const_cast<char*>(program->c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return answer;
  }
  {
    // The inner block closes the socket before waitpid below: the child then sees the end of its
    // input even if BYE never reached it.
    Connection c(fds[0]);
    std::optional<std::string> greeting = c.read_line();
    if (greeting && greeting->rfind("OK", 0) == 0) {
      const char* display = std::getenv("DISPLAY");
      // Only a broken connection stops the setup; a variant that answers ERR to one of these
      // settings is still asked for the PIN.
      bool ready = command(c, "SETTITLE Folvane", nullptr) != Reply::broken &&
                   command(c, "SETDESC " + escaped(description), nullptr) != Reply::broken &&
                   command(c, "SETPROMPT Pincode:", nullptr) != Reply::broken &&
                   command(c, "SETOK Ondertekenen", nullptr) != Reply::broken &&
                   command(c, "SETCANCEL Annuleren", nullptr) != Reply::broken;
      if (ready && display != nullptr) ready = command(c, std::string("OPTION display=") + display, nullptr) != Reply::broken;
      if (ready && !error.empty()) ready = command(c, "SETERROR " + escaped(error), nullptr) != Reply::broken;
      if (ready) {
        std::string pin;
        switch (command(c, "GETPIN", &pin)) {
          case Reply::ok:
            // An OK without data lines gives this kind too, with an empty pin.
            answer.kind = PinAnswer::Kind::pin;
            answer.pin = std::move(pin);
            break;
          // Any ERR to GETPIN is taken as a cancel; its code is not looked at.
          case Reply::err:
            answer.kind = PinAnswer::Kind::cancelled;
            break;
          case Reply::broken:
            break;
        }
        OPENSSL_cleanse(pin.data(), pin.size());
        c.send("BYE");
      }
    }
  }
  int status = 0;
  // Collects the child so that it does not stay behind as a zombie; a signal that interrupts the
  // wait only repeats it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return answer;
}

}  // namespace folvane::certstore
