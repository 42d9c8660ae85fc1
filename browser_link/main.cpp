// FolvaneBrowser: the native-messaging host that a web browser starts for
// its extension. One request per run on standard input, one reply on
// standard output, exit code 0 always.
#include <csignal>
#include <unistd.h>

#include "link_host.h"

int main() {
  // A browser that stopped reading must not end the host by SIGPIPE: the
  // failed write is simply ignored.
  std::signal(SIGPIPE, SIG_IGN);
  folvane::browser_link::serveOneRequest(STDIN_FILENO, STDOUT_FILENO);
  return 0;
}
