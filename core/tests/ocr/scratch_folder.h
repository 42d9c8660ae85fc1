// A temporary folder a test removes again, also when it fails.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace folvane::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    // An unset variable and one set to nothing both fall back to /tmp.
    const char* base = std::getenv("FOLVANE_TEST_TMP");
    std::filesystem::path root = base != nullptr && *base != '\0' ? base : "/tmp";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::string pattern = (root / "ocr-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable, zero-terminated copy
    // instead of the string itself.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    // An empty path_ marks a folder that could not be made; the destructor then removes nothing.
    path_ = made != nullptr ? made : "";
  }
  // A copy would be a second owner, removing the folder while the first still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets an environment variable (or clears it, for nothing) until the end of
// the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // Copied before the variable changes, because setenv may invalidate the pointer getenv gave.
    if (old != nullptr) old_ = std::string(old);
    had_ = old != nullptr;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::string old_;
  // Tells a variable that was set but empty from one that was not set: the first is restored as
  // empty, the second is cleared.
  bool had_ = false;
};

}  // namespace folvane::test
