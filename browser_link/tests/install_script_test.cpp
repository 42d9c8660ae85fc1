// scripts/install-browser-link: the per-user native-messaging manifests of
// Chromium and Firefox, written atomically for the extension ids given.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "host_process.h"

namespace folvane::browser_link::testing {
namespace {

// Runs the install script through a shell and reads back what it left on disk. Each test gets its
// own scratch folder, which serves as both home and configuration folder, so the user's real
// manifests are not touched. A test first copies the built host into that folder, then passes its
// path and the extension ids to install(), and judges the result by the exit code, the parsed
// manifests and the list of files beside them.
constexpr const char* kChromiumId = "abcdefghijklmnopabcdefghijklmnop";
constexpr const char* kFirefoxId = "folvane@kestrow.nl";

// Wraps text in single quotes for the shell, where blanks, double quotes, backslashes and newlines
// stand for themselves. A single quote ends the quoting, so it is closed, escaped and reopened:
// it's becomes 'it'\''s'. Empty text gives '', which is still one argument.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class InstallScriptTest : public ::testing::Test {
 protected:
  // The arguments go into the command line as they are, so callers quote whatever the shell would
  // split or expand. Returns -1 if the shell did not exit normally.
  int install(const std::string& arguments) {
    const std::string command = "HOME=" + quoted(folder_.file("home")) + " XDG_CONFIG_HOME=" +
                                quoted(folder_.file("config")) + " " +
                                quoted(std::string(FOLVANE_SOURCE_DIR) + "/scripts/install-browser-link") + " " +
                                arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A missing file gives JSON null and unparsable text a discarded value instead of an exception;
  // both fail is_object().
  nlohmann::json manifest(const std::string& relative) {
    std::ifstream stream(folder_.file(relative));
    if (!stream) return nullptr;
    return nlohmann::json::parse(stream, nullptr, false);
  }

  // A missing folder counts as empty, because the error code overload then yields the end
  // iterator. The order of the names is unspecified.
  std::vector<std::string> entries(const std::string& relative) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.file(relative), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  ScratchFolder folder_;
  const std::string chromium_ = "config/chromium/NativeMessagingHosts";
  const std::string firefox_ = "home/.mozilla/native-messaging-hosts";
};

TEST_F(InstallScriptTest, WritesOneManifestPerBrowserForItsIds) {
  // Quotes and a backslash in the host's path survive as JSON.
  const std::string host = folder_.copyProgram(builtHost(), "bin \"a\\b\"/FolvaneBrowser");
  ASSERT_EQ(install("--host " + quoted(host) + " " + kChromiumId + " " + kFirefoxId), 0);

  const nlohmann::json chromium = manifest(chromium_ + "/nl.kestrow.folvane.json");
  ASSERT_TRUE(chromium.is_object());
  EXPECT_EQ(chromium["name"], "nl.kestrow.folvane");
  EXPECT_EQ(chromium["type"], "stdio");
  EXPECT_EQ(chromium["path"], host);
  // Chromium's list holds origins, with scheme and closing slash, while Firefox's holds the bare
  // id.
  EXPECT_EQ(chromium["allowed_origins"], nlohmann::json({std::string("chrome-extension://") + kChromiumId + "/"}));
  EXPECT_FALSE(chromium.contains("allowed_extensions"));

  const nlohmann::json firefox = manifest(firefox_ + "/nl.kestrow.folvane.json");
  ASSERT_TRUE(firefox.is_object());
  EXPECT_EQ(firefox["path"], host);
  EXPECT_EQ(firefox["type"], "stdio");
  EXPECT_EQ(firefox["allowed_extensions"], nlohmann::json({kFirefoxId}));
  EXPECT_FALSE(firefox.contains("allowed_origins"));

  // Installed again for another id: replaced, no temporary file left.
  ASSERT_EQ(install("--host " + quoted(host) + " ponmlkjihgfedcbaponmlkjihgfedcba"), 0);
  EXPECT_EQ(manifest(chromium_ + "/nl.kestrow.folvane.json")["allowed_origins"],
            nlohmann::json({"chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba/"}));
  EXPECT_EQ(entries(chromium_), std::vector<std::string>{"nl.kestrow.folvane.json"});
  // This second run named no Firefox id, yet the manifest of the first run is still there.
  EXPECT_EQ(entries(firefox_), std::vector<std::string>{"nl.kestrow.folvane.json"});
}

TEST_F(InstallScriptTest, RefusesBadArgumentsAndWritesNothing) {
  const std::string host = folder_.copyProgram(builtHost(), "bin/FolvaneBrowser");
  const std::string hostWithNewline = folder_.copyProgram(builtHost(), "bin/new\nline/FolvaneBrowser");
  // Exit code 2 is for missing or malformed ids, 1 for a host path that cannot be used. One bad id
  // refuses the whole call, even beside a good one.
  const struct {
    std::string arguments;
    int exitCode;
  } cases[] = {
      {"", 2},
      {"--host " + quoted(host), 2},
      {"--host " + quoted(host) + " " + quoted("a\",\"x"), 2},
      {"--host " + quoted(host) + " " + quoted("../../etc"), 2},
      {"--host " + quoted(host) + " " + kChromiumId + " " + quoted("x y"), 2},
      {"--host " + quoted(folder_.file("bin/none")) + " " + kChromiumId, 1},
      {"--host " + quoted(hostWithNewline) + " " + kChromiumId, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(install(c.arguments), c.exitCode) << c.arguments;
  }
  // Nothing is cleared between the rows, so a manifest written by any of them would show here.
  EXPECT_TRUE(entries(chromium_).empty());
  EXPECT_TRUE(entries(firefox_).empty());
}

}  // namespace
}  // namespace folvane::browser_link::testing
