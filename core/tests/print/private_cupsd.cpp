/*
 * Runs a CUPS scheduler as a child process out of one folder. The constructor prepares the
 * folders, writes both configuration files, exports the socket's address, forks, and polls until
 * the scheduler answers. Queue commands find this scheduler through the environment variable set
 * there, so they need a constructed object first. The destructor ends and reaps the child.
 */
#include "print/private_cupsd.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixtures/tool_run.h"

namespace folvane::test {
namespace {

// The umask can strip bits from mkdir's mode; chmod then sets the exact mode, also on a folder
// that already exists.
void make_folder(const std::string& path, mode_t mode, bool for_lp) {
  ::mkdir(path.c_str(), mode);
  ::chmod(path.c_str(), mode);
  if (for_lp) {
    if (const passwd* lp = ::getpwnam("lp")) (void)::chown(path.c_str(), lp->pw_uid, lp->pw_gid);
  }
}

std::string user_name() {
  const passwd* me = ::getpwuid(::geteuid());
  return me != nullptr ? me->pw_name : "root";
}

std::string group_name() {
  const group* g = ::getgrgid(::getegid());
  return g != nullptr ? g->gr_name : "root";
}

}  // namespace

bool cupsd_installed() { return ::access("/usr/sbin/cupsd", X_OK) == 0 && ::access("/usr/sbin/lpadmin", X_OK) == 0; }

PrivateCupsd::PrivateCupsd(const std::string& folder)
    : folder_(folder), socket_(folder + "/cupsd.sock"), spool_(folder + "/spool") {
  const bool root = ::geteuid() == 0;
  // cupsd, running as lp, must reach its files through every folder above.
  for (std::string at = folder; at.size() > 1; at = at.substr(0, at.rfind('/'))) {
    // 0005 is read and search permission for others: 0750 becomes 0755, while 0755 is left alone.
    // A folder that does not exist yet is skipped.
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0 && (st.st_mode & 0005) != 0005) ::chmod(at.c_str(), st.st_mode | 0005);
    if (at.rfind('/') == 0) break;
  }
  make_folder(folder_, 0755, false);
  for (const char* sub : {"/spool", "/cache", "/state", "/tmp", "/log"}) make_folder(folder_ + sub, 0755, root);

  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the fork.
  std::ofstream(folder_ + "/cups-files.conf")
      << "User " << (root ? "lp" : user_name()) << "\n"
      << "Group " << (root ? "lp" : group_name()) << "\n"
      << "SystemGroup " << (root ? "root" : group_name()) << "\n"
      << "FileDevice Yes\n"
      << "ServerRoot " << folder_ << "\n"
      << "RequestRoot " << folder_ << "/spool\n"
      << "CacheDir " << folder_ << "/cache\n"
      << "StateDir " << folder_ << "/state\n"
      << "TempDir " << folder_ << "/tmp\n"
      << "ErrorLog " << folder_ << "/log/error_log\n"
      << "AccessLog " << folder_ << "/log/access_log\n"
      << "PageLog " << folder_ << "/log/page_log\n";
  std::ofstream(folder_ + "/cupsd.conf") << "Listen " << socket_ << "\n"
                                         << "PreserveJobFiles Yes\n"
                                         << "Browsing No\n"
                                         << "WebInterface No\n"
                                         << "LogLevel info\n"
                                         << "DefaultAuthType None\n"
                                         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         << "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                         << "    Allow all\n  </Limit>\n</Policy>\n";
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);

  const std::string conf = folder_ + "/cupsd.conf";
  const std::string files = folder_ + "/cups-files.conf";
  pid_ = ::fork();
  // With -f cupsd stays in the foreground, so pid_ remains the scheduler's own id for the
  // destructor to signal.
  if (pid_ == 0) {
    ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) return;
  // Up to 200 tries with 50 ms pauses: about 10 s plus the time lpstat takes. Running out raises
  // no error; running() just stays false.
  for (int i = 0; i < 200 && !answered_; ++i) {
    answered_ = run_tool("lpstat -r").output.find("scheduler is running") != std::string::npos;
    if (!answered_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PrivateCupsd::~PrivateCupsd() {
  // After a failed fork pid_ is -1, and kill(-1) would signal every process this user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

// -E after -p enables the queue and makes it accept jobs; the file: device relies on FileDevice
// Yes above.
bool PrivateCupsd::add_queue(const std::string& name) {
  // Raw queues are deprecated: lpadmin warns, and the queue works.
  return run_tool("lpadmin -p " + name + " -E -v file:///dev/null -m raw").status == 0;
}

// Gives an empty string when the log cannot be opened.
std::string PrivateCupsd::error_log() const {
  std::ifstream in(folder_ + "/log/error_log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace folvane::test
