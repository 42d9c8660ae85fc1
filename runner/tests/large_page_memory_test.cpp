// The program starts itself once more with large pages asked of the C
// library: the tunable joins the ones already set, an existing choice for it
// stays, and the process keeps its name.
#include "large_page_memory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Run in the restarted process only: prints what the restart left behind.
TEST(LargePageMemory, DISABLED_ReportsTheRestartedProcess) {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::printf("\nname=%s\ntunables=%s\n", name.c_str(), tunables != nullptr ? tunables : "(none)");
  std::fflush(stdout);
}

// What a child that calls the restart with `tunables` set prints.
std::string restartedChildReport(const char* tunables) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    if (tunables != nullptr) {
      ::setenv("GLIBC_TUNABLES", tunables, 1);
    } else {
      ::unsetenv("GLIBC_TUNABLES");
    }
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::string filter = "--gtest_filter=LargePageMemory.DISABLED_ReportsTheRestartedProcess";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    folvane::runner::restartWithLargePages(argv);
    // Not restarted (the tunable was already chosen): report from here.
    std::printf("\nname=not restarted\n");
    std::fflush(stdout);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return output;
}

TEST(LargePageMemory, TheRestartAddsTheTunableAndKeepsTheName) {
  std::ifstream comm("/proc/self/comm");
  std::string ownName;
  std::getline(comm, ownName);

  const std::string fresh = restartedChildReport(nullptr);
  EXPECT_NE(fresh.find("name=" + ownName + "\n"), std::string::npos) << fresh;
  EXPECT_NE(fresh.find("tunables=glibc.malloc.hugetlb=1\n"), std::string::npos) << fresh;

  const std::string joined = restartedChildReport("glibc.malloc.check=0");
  EXPECT_NE(joined.find("tunables=glibc.malloc.check=0:glibc.malloc.hugetlb=1\n"), std::string::npos) << joined;

  const std::string chosen = restartedChildReport("glibc.malloc.hugetlb=0");
  EXPECT_NE(chosen.find("name=not restarted"), std::string::npos) << chosen;
}

}  // namespace
