// What the memory benchmarks share: each measured run is the benchmark
// started afresh (so that its peak memory, ru_maxrss, is its own), bridge
// calls that may take as long as they take, and the process's memory now
// and at its peak.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

extern char** environ;

namespace folvane::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The process's peak resident memory so far, in MiB.
inline double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The process's resident memory now, in MiB.
inline double resident_mib() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The reply, waited for as long as it takes; a failure ends the run.
inline test::Reply call_waiting(int id, const bridge::Bytes& args) {
  const auto reply = test::core().wait_reply(test::core().dispatch_async(id, args), std::chrono::hours(1));
  if (!reply) {
    std::fprintf(stderr, "id %d: no reply\n", id);
    std::exit(1);
  }
  if (reply->action != 0) {
    std::fprintf(stderr, "id %d failed: %s\n", id, reply->text().c_str());
    std::exit(1);
  }
  return *reply;
}

// One step of a run in the fresh process: its time and the memory after it.
inline void print_step(const char* step, Clock::time_point started) {
  std::printf("  %-12s %7.2f s  peak %7.0f MiB  now %7.0f MiB\n", step, seconds_since(started), peak_mib(),
              resident_mib());
  std::fflush(stdout);
}

struct Run {
  bool ok = false;
  double seconds = 0, peak_mib = 0;
};

// Runs this program afresh with the arguments (the first is its name).
inline Run run_child(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto started = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds_since(started), usage.ru_maxrss / 1024.0};
}

}  // namespace folvane::bench
