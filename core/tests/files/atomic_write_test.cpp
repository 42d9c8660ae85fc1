// Atomic writes of a user's file: the temporary name, names up to the
// system's limit, content and mode, links, refusals and limits that leave
// nothing behind, temporary files of an earlier crash, and writes of one
// path at once.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "files/atomic_write.h"
#include "files/temporary_names.h"
#include "fixtures/tool_run.h"
#include "harness/core_harness.h"

namespace folvane::files {
namespace {

using test::read_file;
using test::scratch_path;
using test::to_bytes;
using test::to_text;

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

bool holds_temporary(const std::string& folder) {
  for (const auto& n : folder_names(folder)) {
    if (n.find("folvane-tmp") != std::string::npos) return true;
  }
  return false;
}

std::string fresh_folder(const std::string& name) {
  const std::string dir = scratch_path(name);
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(TemporaryName, ShortAndBesideTheTarget) {
  const std::string a = temporary_name("/d/map");
  const std::string b = temporary_name("/d/map");
  for (const std::string& name : {a, b}) {
    ASSERT_EQ(name.rfind("/d/map/.folvane-tmp-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("/d/map/.folvane-tmp-").size() + kTemporaryLetters) << name;
    for (char c : name.substr(name.size() - kTemporaryLetters)) EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
  }
  EXPECT_NE(a, b);
}

// Every name the file system allows is written, whatever its script: the
// temporary file beside it never makes a name too long. One byte more than
// the file system allows gets its own error.
TEST(AtomicWrite, NamesUpToTheSystemsLimitAreWritten) {
  const std::string dir = fresh_folder("long-names");
  std::string two_byte;
  for (int i = 0; i < 118; ++i) two_byte += "\xc3\xa9";  // é
  const std::string names[] = {std::string(246, 'c') + ".pdf", two_byte + ".pdf", std::string(251, 'x') + ".pdf"};
  for (const std::string& name : names) {
    ASSERT_FALSE(atomic_write(dir + "/" + name, to_bytes("inhoud"))) << name.size() << " bytes";
    EXPECT_EQ(to_text(read_file(dir + "/" + name)), "inhoud") << name.size() << " bytes";
    ASSERT_FALSE(atomic_write(dir + "/" + name, to_bytes("vervangen"))) << name.size() << " bytes";
  }
  const auto error = atomic_write(dir + "/" + std::string(252, 'y') + ".pdf", to_bytes("inhoud"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "bestandsfout: File name too long (os error 36)");
  EXPECT_EQ(folder_names(dir).size(), 3u);
  EXPECT_FALSE(holds_temporary(dir));
}

void touch_old(const std::string& path, const char* text = "half") {
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text, f);
  std::fclose(f);
  const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A process that ended mid-write left its temporary files; the next write
// beside them clears them: its own and the document's from earlier versions,
// but not what another write still holds, what is fresh, a link, or what
// another document left under its own former name.
TEST(AtomicWrite, TemporaryFilesLeftByAnEarlierWriteAreRemoved) {
  const std::string dir = fresh_folder("stale");
  const std::string target = dir + "/rapport.pdf";
  ASSERT_FALSE(atomic_write(target, to_bytes("oud")));
  const std::string removed[] = {dir + "/.folvane-tmp-abcdefghij", dir + "/rapport.pdf.folvane-tmp-0123456789abcdef"};
  for (const auto& path : removed) touch_old(path);
  const std::string kept[] = {dir + "/.folvane-tmp-bezigbezig", dir + "/.folvane-tmp-versversve",
                              dir + "/ander.pdf.folvane-tmp-0123456789abcdef", dir + "/.folvane-tmp-koppelinga",
                              dir + "/.folvane-tmp-nietklopt0"};
  touch_old(kept[0]);
  const int held = ::open(kept[0].c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  {
    FILE* fresh = std::fopen(kept[1].c_str(), "w");
    ASSERT_NE(fresh, nullptr);
    std::fclose(fresh);
  }
  touch_old(kept[2]);
  ASSERT_EQ(::symlink("rapport.pdf", kept[3].c_str()), 0);
  touch_old(kept[4]);

  ASSERT_FALSE(atomic_write(target, to_bytes("nieuw")));
  ::close(held);
  EXPECT_EQ(to_text(read_file(target)), "nieuw");
  for (const auto& path : removed) EXPECT_NE(::access(path.c_str(), F_OK), 0) << path << " is still there";
  struct stat st {};
  for (const auto& path : kept) EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path << " was removed";
}

// Past the process's file-size limit (ulimit -f) the write fails with the
// system's "File too large" instead of ending the process; the temporary
// file goes and the target keeps its content.
TEST(AtomicWriteDeathTest, AFileSizeLimitFailsTheWriteNotTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = fresh_folder("size-limit");
  const std::string target = dir + "/bestaand.pdf";
  ASSERT_FALSE(atomic_write(target, to_bytes("oud")));
  EXPECT_EXIT(
      {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
        const auto error = atomic_write(target, bridge::Bytes(std::size_t{1} << 20, 'x'));
        std::fprintf(stderr, "%s\n", error ? error->message().c_str() : "geschreven");
        std::_Exit(error ? 0 : 1);
      },
      testing::ExitedWithCode(0), "bestandsfout: File too large \\(os error 27\\)");
  EXPECT_EQ(to_text(read_file(target)), "oud");
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"bestaand.pdf"});
}

TEST(AtomicWrite, NewAndReplacedFilesKeepNothingBehind) {
  const std::string dir = fresh_folder("plain");
  const std::string target = dir + "/rapport";  // no extension
  ASSERT_FALSE(atomic_write(target, to_bytes("eerste")));
  EXPECT_EQ(to_text(read_file(target)), "eerste");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_FALSE(atomic_write(target, to_bytes("tweede, langer")));
  EXPECT_EQ(to_text(read_file(target)), "tweede, langer");
  EXPECT_EQ(mode_of(target), 0640u) << "the target's mode is kept";
  ASSERT_FALSE(atomic_write(target, {}));
  EXPECT_TRUE(read_file(target).empty());
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"rapport"});
}

// The replacement belongs to the same owner and group as the file it
// replaces, so that the people who shared it keep their access. Only root
// may give a file to someone else, so the case needs root to arrange.
TEST(AtomicWrite, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another owner needs root";
  const std::string dir = fresh_folder("owned");
  const std::string target = dir + "/gedeeld.pdf";
  ASSERT_FALSE(atomic_write(target, to_bytes("oud")));
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_FALSE(atomic_write(target, to_bytes("nieuw")));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(to_text(read_file(target)), "nieuw");
}

TEST(AtomicWrite, ALinkIsWrittenThrough) {
  const std::string dir = fresh_folder("linked");
  const std::string real = dir + "/echt.pdf";
  const std::string link = dir + "/link.pdf";
  ASSERT_FALSE(atomic_write(real, to_bytes("oud")));
  ASSERT_EQ(::symlink("echt.pdf", link.c_str()), 0);
  ASSERT_FALSE(atomic_write(link, to_bytes("nieuw")));
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(to_text(read_file(real)), "nieuw");
  EXPECT_FALSE(holds_temporary(dir));
}

// A file held by a descriptor (/proc/self/fd/N, a file the user agreed to
// replace) is written under the name it bears, whatever bytes that name
// holds; once that name bears another file (here a link to one), nothing is
// written and no other file.
TEST(AtomicWrite, AHeldFileIsWrittenUnderItsNameOrNotAtAll) {
  const std::string dir = fresh_folder("held");
  const std::string agreed = dir + "/caf\xe9.pdf";
  const std::string other = dir + "/ander.pdf";
  ASSERT_FALSE(atomic_write(agreed, to_bytes("oud")));
  ASSERT_FALSE(atomic_write(other, to_bytes("van een ander")));
  const int held = ::open(agreed.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string path = "/proc/self/fd/" + std::to_string(held);
  ASSERT_FALSE(atomic_write(path, to_bytes("nieuw")));
  EXPECT_EQ(to_text(read_file(agreed)), "nieuw");
  ::close(held);

  const int again = ::open(agreed.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(again, 0);
  ASSERT_EQ(::unlink(agreed.c_str()), 0);
  ASSERT_EQ(::symlink("ander.pdf", agreed.c_str()), 0);
  const auto error = atomic_write("/proc/self/fd/" + std::to_string(again), to_bytes("fout"));
  ::close(again);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), std::string("bestandsfout: ") + kTargetReplaced);
  EXPECT_EQ(to_text(read_file(other)), "van een ander");
  struct stat st {};
  ASSERT_EQ(::lstat(agreed.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(holds_temporary(dir));
}

TEST(AtomicWrite, RefusalsLeaveNoTemporaryFile) {
  const std::string dir = fresh_folder("refused");
  ::mkdir((dir + "/map.pdf").c_str(), 0755);
  const struct {
    const char* what;
    std::string target;
    const char* message;
  } cases[] = {
      {"missing folder", dir + "/bestaat-niet/x.pdf", "bestandsfout: No such file or directory (os error 2)"},
      {"target is a folder", dir + "/map.pdf", "bestandsfout: Is a directory (os error 21)"},
      {"empty path", "", "bestandsfout: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    const auto error = atomic_write(c.target, to_bytes("inhoud"));
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->message(), c.message) << c.what;
  }
  EXPECT_FALSE(holds_temporary(dir));
  EXPECT_TRUE(folder_names(dir + "/map.pdf").empty());
}

// Refusals for want of permission, met by an ordinary user (as root the
// write runs in a child process that has dropped to one): a folder without
// write permission refuses the temporary file, and a file that may not be
// written is not replaced, even where the folder would allow the rename.
TEST(AtomicWriteDeathTest, WithoutPermissionNothingIsReplaced) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::chmod(test::scratch_dir().c_str(), 0755);
  const struct {
    const char* folder_name;
    mode_t folder;
    mode_t file;
  } cases[] = {
      {"read-only", 0555, 0644},
      {"read-only-target", 0777, 0444},
  };
  for (const auto& c : cases) {
    const std::string dir = fresh_folder(c.folder_name);
    const std::string target = dir + "/x.pdf";
    ASSERT_FALSE(atomic_write(target, to_bytes("oud")));
    ASSERT_EQ(::chmod(target.c_str(), c.file), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.folder), 0);
    EXPECT_EXIT(
        {
          if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
          const auto error = atomic_write(target, to_bytes("nieuw"));
          std::fprintf(stderr, "%s\n", error ? error->message().c_str() : "geschreven");
          std::_Exit(error ? 0 : 1);
        },
        testing::ExitedWithCode(0), "bestandsfout: Permission denied \\(os error 13\\)")
        << c.folder_name;
    EXPECT_EQ(to_text(read_file(target)), "oud") << c.folder_name;
    EXPECT_EQ(mode_of(target), c.file) << c.folder_name;
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"x.pdf"}) << c.folder_name;
  }
}

TEST(AtomicWrite, WritesOfOnePathDoNotInterleave) {
  const std::string dir = fresh_folder("parallel");
  const std::string target = dir + "/samen.pdf";
  constexpr int kWriters = 6;
  std::vector<bridge::Bytes> versions;
  for (int i = 0; i < kWriters; ++i) versions.emplace_back(std::size_t{1} << 20, static_cast<std::uint8_t>('a' + i));
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) EXPECT_FALSE(atomic_write(target, versions[i]));
    });
  }
  for (auto& t : threads) t.join();
  const bridge::Bytes written = read_file(target);
  ASSERT_EQ(written.size(), versions[0].size());
  EXPECT_EQ(written, versions[written[0] - 'a']) << "one whole version";
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"samen.pdf"});
}

TEST(PdfWriteFile, ThroughTheBridge) {
  const std::string dir = fresh_folder("bridge");
  const bridge::Bytes content = to_bytes("%PDF-1.7 bytes as they are");
  const test::Reply ok = test::core().call_async(62, test::CoreHarness::args(dir + "/uit.pdf", content));
  EXPECT_EQ(ok.action, 0) << ok.text();
  EXPECT_EQ(read_file(dir + "/uit.pdf"), content);
  const test::Reply missing = test::core().call_async(62, test::CoreHarness::args(dir + "/nee/uit.pdf", content));
  EXPECT_EQ(missing.action, 1);
  EXPECT_EQ(missing.text(), "bestandsfout: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace folvane::files
