// A successful "open": the host starts the desktop program beside it (here a
// stub that records how it was started) and lets it go.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "host_process.h"

namespace folvane::browser_link::testing {
namespace {

std::multimap<std::string, std::string> readRecord(const std::string& path) {
  std::multimap<std::string, std::string> record;
  std::ifstream stream(path);
  std::string line;
  while (std::getline(stream, line)) {
    const auto space = line.find(' ');
    record.emplace(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
  }
  return record;
}

bool waitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(StubStart, TheDesktopProgramStartsAloneWithThePathAndOutlivesTheHostsGroup) {
  ScratchFolder folder;
  const std::string programFolder = folder.file("program");
  const std::string host = folder.copyProgram(builtHost(), "program/FolvaneBrowser");
  folder.copyProgram(builtStub(), "program/Folvane");
  // Blanks, quotes and a non-ASCII letter: still one argument, unchanged.
  const std::string document = folder.write("docs/mijn \"brief\" é.pdf", redPagePdf());
  const std::string record = folder.file("record");
  const std::string go = folder.file("go");
  ::setenv("FOLVANE_STUB_RECORD", record.c_str(), 1);
  ::setenv("FOLVANE_STUB_GO", go.c_str(), 1);

  RunOptions options;
  // The browser's state, which the program must not inherit: blocked and
  // ignored signals, a working folder elsewhere and an open descriptor.
  const int leaked = ::open("/dev/zero", O_RDONLY);  // without close-on-exec
  options.beforeExec = [] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    std::signal(SIGINT, SIG_IGN);
    if (::chdir("/") != 0) ::_exit(126);
  };
  const ProcessRun run =
      runProcess(host, framed(nlohmann::json{{"type", "open"}, {"path", document}}.dump()), options);
  ::close(leaked);
  ::unsetenv("FOLVANE_STUB_RECORD");
  ::unsetenv("FOLVANE_STUB_GO");

  ASSERT_FALSE(run.timedOut) << "the host's output stayed open: the program holds it";
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, framed(R"({"ok":true})"));
  ASSERT_TRUE(waitFor([&] { return ::access(record.c_str(), F_OK) == 0; })) << "the stub did not start";

  // The host has ended; a kill of its process group must miss the program.
  ::kill(-run.processGroup, SIGKILL);
  std::ofstream(go).put('1');
  ASSERT_TRUE(waitFor([&] { return readRecord(record).count("survived") == 1; })) << "the program did not outlive the host's group";

  const auto started = readRecord(record);
  const auto value = [&](const std::string& key) {
    const auto it = started.find(key);
    return it == started.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(value("argc"), "2");
  EXPECT_EQ(value("arg"), document);
  EXPECT_EQ(value("cwd"), programFolder);
  EXPECT_EQ(value("sid"), value("pid")) << "not the leader of a session of its own";
  EXPECT_EQ(value("fd0"), "/dev/null");
  EXPECT_EQ(value("fd1"), "/dev/null");
  EXPECT_EQ(value("fd2"), "/dev/null");
  EXPECT_EQ(value("other_fds"), "");
  EXPECT_EQ(value("blocked_signals"), "0");
  EXPECT_EQ(value("sigint_default"), "1");
}

}  // namespace
}  // namespace folvane::browser_link::testing
