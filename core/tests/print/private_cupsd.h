// A CUPS scheduler of the test's own: its configuration, spool and logs in
// a private folder, listening on a socket there only, stopped by its process
// id. CUPS_SERVER points this process at it.
#pragma once

#include <sys/types.h>

#include <string>

namespace folvane::test {

class PrivateCupsd {
 public:
  // Starts cupsd and waits until it answers; running() tells.
  explicit PrivateCupsd(const std::string& folder);
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool running() const { return pid_ > 0 && answered_; }
  const std::string& socket() const { return socket_; }
  const std::string& spool() const { return spool_; }
  // Adds the raw queue `name` that writes to /dev/null.
  bool add_queue(const std::string& name);
  std::string error_log() const;

 private:
  std::string folder_, socket_, spool_;
  pid_t pid_ = -1;
  bool answered_ = false;
};

// Whether the scheduler's programs are installed.
bool cupsd_installed();

}  // namespace folvane::test
