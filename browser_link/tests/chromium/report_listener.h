#pragma once
// A small HTTP listener on 127.0.0.1 that takes the reports the test
// extension posts: "POST /<label>" with a body, answered 200 and closed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace folvane::browser_link::testing {

class ReportListener {
 public:
  ReportListener();
  ~ReportListener();
  ReportListener(const ReportListener&) = delete;
  ReportListener& operator=(const ReportListener&) = delete;

  int port() const { return port_; }
  // The body posted under label, once it arrives within limit.
  std::optional<std::string> waitFor(const std::string& label, std::chrono::seconds limit);

 private:
  void serve();
  void answer(int connection);

  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, std::string> reports_;
  std::thread thread_;
};

}  // namespace folvane::browser_link::testing
