#pragma once
// Runs a program as a browser runs its native-messaging host: bytes on
// standard input, everything it writes on standard output read to the end,
// its exit status; and a scratch folder that holds copies of programs.
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

namespace folvane::browser_link::testing {

// A 4-byte little-endian length followed by the body.
std::string framed(const std::string& body);
// The header alone, for lengths the body does not match.
std::string lengthHeader(std::uint32_t length);

struct ProcessRun {
  std::string output;
  int exitCode = -1;     // -1 unless the program exited normally
  bool timedOut = false; // killed after the time limit
  pid_t processGroup = 0;
};

struct RunOptions {
  // Keep standard input open after writing the input, as a browser does
  // while it waits for the reply.
  bool holdInputOpen = false;
  std::chrono::milliseconds limit{20000};
  // Runs in the child before exec (signal mask, dispositions, descriptors).
  std::function<void()> beforeExec;
};

// Starts program (argv[0] only) in its own process group, writes input,
// reads the output until it closes and waits for the exit.
ProcessRun runProcess(const std::string& program, const std::string& input, const RunOptions& options = {});

// A fresh folder under $TMPDIR (else /tmp), removed with its content.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to name with the given mode; returns the full path.
  std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const;
  // Copies a program (a copy, not a link: /proc/self/exe resolves links).
  std::string copyProgram(const std::string& from, const std::string& name) const;

 private:
  std::string path_;
};

// A small valid one-page PDF whose page is filled red.
std::string redPagePdf();

// The built host and stub desktop program.
std::string builtHost();
std::string builtStub();

}  // namespace folvane::browser_link::testing
