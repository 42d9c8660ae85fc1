#include "large_page_memory.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace folvane::runner {

void restartWithLargePages(char** argv) {
  static constexpr const char* kName = "GLIBC_TUNABLES";
  static constexpr const char* kSetting = "glibc.malloc.hugetlb=1";
  const char* current = std::getenv(kName);
  const std::string before = current != nullptr ? current : "";
  // Any choice already made for this tunable is kept, also one turning it off.
  if (before.find("glibc.malloc.hugetlb") != std::string::npos) return;
  const std::string wanted = before.empty() ? kSetting : before + ":" + kSetting;
  // The program's own path, so that it keeps its name in process lists.
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed || argv == nullptr || argv[0] == nullptr) return;
  if (::setenv(kName, wanted.c_str(), 1) != 0) return;
  ::execv(self.c_str(), argv);
  // Not restarted: go on as we are, with the environment as it was.
  if (current != nullptr) {
    ::setenv(kName, before.c_str(), 1);
  } else {
    ::unsetenv(kName);
  }
}

}  // namespace folvane::runner
