// The host in a real browser: headless Chromium with the manifest written by
// scripts/install-browser-link and an extension made here, whose service
// worker asks the host and posts each reply to a listener on 127.0.0.1.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef FOLVANE_PROGRAM
#include <QImage>
#endif

#include "host_process.h"
#include "report_listener.h"

namespace folvane::browser_link::testing {
namespace {

// The extension's fixed public key, and the id Chromium derives from it.
constexpr const char* kExtensionKey =
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAokHEvQBZ5pPgTcKjZo1DENR6mb9rTHIN0ZkwPlcKtWY1/aIw2zFeoWv9qeU7"
    "AZyyMxQX1WhRoG4ulnRKjXr9ay5ONZLjFQfxjS8MBWqXUY8ppNVpIZFkhQv4btK6G1RUsB8Rf0KXGsiWuiCWt1C1ovsRE9m7l+QGPkab"
    "rAoMg4YSSSjrtF/OispbAmLjTH8TJtqFsn9g3195J3tKKrcbVTPlrCLTSY89e+Z4iZTKM8jxVKxXuXjotdJn0MOmDf5Q1+h5/fdg39Pt"
    "i+wh1G/CKvYIRwi5bHP2J5mi8z8mBg1f3/lcahJTjO/JXg2C/DqHmr12G4tjTQIrRQL/1GH9nwIDAQAB";
// Must stay in step with kExtensionKey: the install script receives this id, and Chromium lets an
// extension talk to the host only if the manifest lists its origin.
constexpr const char* kExtensionId = "ackggplminofccmdjdkeaedfgdaebank";
constexpr auto kBrowserLimit = std::chrono::seconds(90);

// Copies until the end of the file instead of asking for its size, because files in /proc report a
// size of 0. A file that cannot be opened gives an empty string, which the scans below need, as a
// process may vanish between readdir and the read.
std::string readFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  return bytes.str();
}

// The process ids whose parent is this process.
std::vector<pid_t> ownChildren() {
  std::vector<pid_t> children;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    // atoi gives 0 for names that do not start with a number, such as "self", so these entries are
    // skipped.
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself hold spaces or ')', so the last ')'
    // marks its end. In "42 (a) b) S 7" the text from close + 2 is "S 7", the state and the
    // parent.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == ::getpid()) children.push_back(pid);
  }
  if (proc) ::closedir(proc);
  return children;
}

#ifdef FOLVANE_PROGRAM
// The process named name whose environment holds entry, if one runs.
pid_t processWithEnvironment(const std::string& name, const std::string& entry) {
  pid_t found = 0;
  DIR* proc = ::opendir("/proc");
  while (const dirent* item = proc ? ::readdir(proc) : nullptr) {
    const pid_t pid = std::atoi(item->d_name);
    // The kernel ends comm with a line feed and cuts the name to 15 characters, so a longer name
    // would not match here.
    if (pid <= 0 || readFile("/proc/" + std::to_string(pid) + "/comm") != name + "\n") continue;
    const std::string environment = readFile("/proc/" + std::to_string(pid) + "/environ");
    // Entries in environ are separated by zero bytes, so the match needs one on both sides: "A=1"
    // must not match "A=10" or "BA=1". The first entry has no zero byte before it, hence the
    // second test at position 0.
    if (environment.find(std::string(1, '\0') + entry + std::string(1, '\0')) != std::string::npos ||
        environment.rfind(entry + std::string(1, '\0'), 0) == 0) {
      found = pid;
      break;
    }
  }
  if (proc) ::closedir(proc);
  return found;
}
#endif

// Headless Chromium in a process group of its own, with a profile, a home
// and an extension inside the scratch folder. This process is the subreaper
// of everything the browser starts, so the destructor ends what is left of
// it by process id.
class TestBrowser {
 public:
  // Writes the extension, installs the manifest and then starts the browser. A failed installation
  // returns with group_ still 0, so a test must check installed() before it waits for reports. The
  // folder must outlive this object, which keeps a reference to it.
  TestBrowser(const ScratchFolder& folder, int port, const std::optional<std::string>& documentToOpen,
              const std::vector<std::string>& extraEnvironment)
      : folder_(folder) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The script and the browser share this folder: the profile is its "chromium" subfolder, where
    // manifest() looks for what the script wrote.
    const std::string config = folder.file("config");
    writeExtension(port, documentToOpen);

    const std::string install = std::string(FOLVANE_SOURCE_DIR) + "/scripts/install-browser-link";
    const std::string command = "HOME='" + folder.file("home") + "' XDG_CONFIG_HOME='" + config + "' '" + install +
                                "' --host '" + builtHost() + "' " + kExtensionId + " > '" +
                                folder.file("install.log") + "' 2>&1";
    // The result is 0 when the script ran and exited with 0; its output goes to install.log, which
    // log() returns.
    installed_ = std::system(command.c_str()) == 0;
    if (!installed_) return;

    std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin", "HOME=" + folder.file("home"), "XDG_CONFIG_HOME=" + config,
        "XDG_CACHE_HOME=" + folder.file("cache"), "XDG_DATA_HOME=" + folder.file("data"),
        "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    // execve replaces the environment, so the browser gets just this list. The extra entries are
    // expected to pass from the browser through the host to the program, which the second test
    // then finds by one of them.
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<std::string> arguments = {
        "/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + config + "/chromium",
        "--load-extension=" + folder.file("extension"), "--no-first-run", "--no-default-browser-check",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-breakpad", "--no-pings", "--enable-logging=stderr", "--v=0",
        // No name resolves: only 127.0.0.1, which the extension names, is reached.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "about:blank"};

    const std::string log = folder.file("chromium.log");
    // Both sides of the fork call setpgid, so the group exists whichever process runs first, and
    // killGroup can address it by this id.
    group_ = ::fork();
    if (group_ == 0) {
      ::setpgid(0, 0);
      const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
      // execve needs arrays that end with a null pointer. The pointers refer to the strings in
      // arguments and environment, which must not change until the call.
      std::vector<char*> argv;
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (auto& entry : environment) envp.push_back(entry.data());
      envp.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::setpgid(group_, group_);
  }

  ~TestBrowser() {
    killGroup();
    // What the browser left (its crash handler, orphans of the group) has
    // become this process's child: end and reap it until none is left.
    for (int round = 0, quiet = 0; round < 250 && quiet < 5; ++round) {
      // With -1, waitpid also collects adopted orphans whose ids were not known here. It would
      // take unrelated children of this process too, so a test must wait for its own before this
      // destructor runs.
      while (::waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      const std::vector<pid_t> left = ownChildren();
      for (const pid_t pid : left) ::kill(pid, SIGKILL);
      // An orphan arrives only after its own parent has ended, so five empty rounds in a row,
      // about 100 ms, are required. The 250 rounds limit the sleeping to about 5 seconds.
      quiet = left.empty() ? quiet + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool installed() const { return installed_; }
  std::string log() const { return readFile(folder_.file("install.log")) + readFile(folder_.file("chromium.log")); }

  // The manifest the script wrote where headless Chromium reads it.
  std::string manifest() const {
    return readFile(folder_.file("config/chromium/NativeMessagingHosts/nl.kestrow.folvane.json"));
  }

  // Setting group_ to 0 makes a second call do nothing, so a test may kill the browser before the
  // destructor does. The negative id signals the whole group, while waitpid reaps its leader
  // alone.
  void killGroup() {
    if (group_ > 0) {
      ::kill(-group_, SIGKILL);
      ::waitpid(group_, nullptr, 0);
      group_ = 0;
    }
  }

 private:
  // The worker awaits each step: its id, the ping reply and, with a document, the open reply. The
  // reports therefore arrive in that order, and a fetch that fails ends the sequence.
  void writeExtension(int port, const std::optional<std::string>& documentToOpen) {
    // Without the key, an extension loaded from a folder gets an id based on its path. The
    // permissions allow sendNativeMessage and the posts to the listener.
    nlohmann::json manifest = {
        {"manifest_version", 3},
        {"name", "Folvane-koppeling test"},
        {"version", "1.0"},
        {"key", kExtensionKey},
        {"permissions", {"nativeMessaging"}},
        {"host_permissions", {"http://127.0.0.1/*"}},
        {"background", {{"service_worker", "worker.js"}}},
    };
    folder_.write("extension/manifest.json", manifest.dump());
    // When the host gives no reply, Chromium passes undefined and sets lastError. The worker posts
    // that text, so the test fails on a value that shows the cause instead of on a timeout.
    std::string worker =
        "const report = (label, value) => fetch('http://127.0.0.1:" + std::to_string(port) +
        "/' + label, {method: 'POST', body: JSON.stringify(value)});\n"
        "const ask = (message) => new Promise((resolve) => chrome.runtime.sendNativeMessage(\n"
        "  'nl.kestrow.folvane', message,\n"
        "  (reply) => resolve(reply === undefined ? {lastError: String(chrome.runtime.lastError?.message)} : "
        "reply)));\n"
        "(async () => {\n"
        "  await report('id', {id: chrome.runtime.id});\n"
        "  await report('ping', await ask({type: 'ping', extra: [1, 2]}));\n";
    if (documentToOpen) {
      // dump() writes the path as a quoted and escaped JSON string, which JavaScript accepts as a
      // literal, so quotes or backslashes in the path do not break the script.
      worker += "  await report('open', await ask({type: 'open', path: " + nlohmann::json(*documentToOpen).dump() +
                "}));\n";
    }
    worker += "})();\n";
    folder_.write("extension/worker.js", worker);
  }

  const ScratchFolder& folder_;
  bool installed_ = false;
  pid_t group_ = 0;
};

TEST(ChromiumLink, TheInstalledHostAnswersTheVersionProbe) {
  // The browser is declared last so that it is destroyed first: it still uses the folder, and its
  // extension may post to the listener until it is killed.
  ScratchFolder folder;
  ReportListener listener;
  TestBrowser browser(folder, listener.port(), std::nullopt, {});
  ASSERT_TRUE(browser.installed()) << browser.log();
  const nlohmann::json manifest = nlohmann::json::parse(browser.manifest());
  EXPECT_EQ(manifest["path"], builtHost());
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["allowed_origins"], nlohmann::json({std::string("chrome-extension://") + kExtensionId + "/"}));

  // This report does not involve the host, so a failure here points to the browser or the
  // extension rather than to the link.
  const auto id = listener.waitFor("id", kBrowserLimit);
  ASSERT_TRUE(id) << "the extension did not start\n" << browser.log();
  EXPECT_EQ(*id, std::string(R"({"id":")") + kExtensionId + "\"}");
  const auto ping = listener.waitFor("ping", kBrowserLimit);
  ASSERT_TRUE(ping) << browser.log();
  // The texts can be compared literally because JSON.stringify keeps the member order of the
  // parsed reply, "ok" before "version".
  EXPECT_EQ(*ping, R"({"ok":true,"version":"0.1.0"})");
}

#ifdef FOLVANE_PROGRAM
TEST(ChromiumLink, OpenStartsTheProgramWhichShowsTheDocumentAndOutlivesTheBrowser) {
  ScratchFolder folder;
  ReportListener listener;
  const std::string document = folder.write("docs/rood.pdf", redPagePdf());
  const std::string shot = folder.file("shot.png");
  // The path lies in a scratch folder made for this run, so this entry tells the program apart
  // from other processes with its name.
  const std::string shotSetting = "FOLVANE_SCREENSHOT=" + shot;
  TestBrowser browser(folder, listener.port(), document,
                      {"QT_QPA_PLATFORM=offscreen", "FOLVANE_SCREENSHOT_SCREEN=viewer", shotSetting,
                       "FOLVANE_WINDOW_SIZE=800x600"});
  ASSERT_TRUE(browser.installed()) << browser.log();
  const auto ping = listener.waitFor("ping", kBrowserLimit);
  ASSERT_TRUE(ping) << browser.log();
  EXPECT_EQ(*ping, R"({"ok":true,"version":"0.1.0"})");
  const auto opened = listener.waitFor("open", kBrowserLimit);
  ASSERT_TRUE(opened) << browser.log();
  ASSERT_EQ(*opened, R"({"ok":true})");

  // The program runs; the browser and its whole process group are killed.
  pid_t program = 0;
  for (int i = 0; i < 500 && program == 0; ++i) {
    program = processWithEnvironment("Folvane", shotSetting);
    if (program == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(program, 0) << "no process of the program was found";
  // Must be read before the kill: a picture that already exists here could have been saved while
  // the browser was still alive.
  const bool shotBeforeKill = ::access(shot.c_str(), F_OK) == 0;
  browser.killGroup();

  // Orphaned, the program becomes this process's child: it must end by
  // itself, with 0, after it saved the viewer.
  int status = -1;
  // Waits up to about 60 seconds. Until the program has been adopted, waitpid fails and the loop
  // tries again; status goes back to -1 so that this value still means "not ended" after the loop.
  for (int i = 0; i < 6000; ++i) {
    if (::waitpid(program, &status, WNOHANG) == program) break;
    status = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(status, -1) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "the program was killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(shotBeforeKill) << "the screenshot came before the kill: it proves nothing";

  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  // For an image of 800 by 600 the limit below is 480000 / 10 = 48000 red pixels.
  qsizetype red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // White (255, 255, 255) fails on green and blue, and dark parts fail on red, so the window
      // around the page does not count.
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
    }
  }
  // The red page fills a large part of the viewer.
  EXPECT_GT(red, image.width() * image.height() / 10) << "the viewer does not show the document";
}
#endif

}  // namespace
}  // namespace folvane::browser_link::testing
