// Saves that cannot write their file: the text, and nothing left behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/pdf_fixtures.h"
#include "save/save_bridge.h"

namespace folvane::test {
namespace {

// Lists hidden files too, leaving out only "." and "..", so a temporary file left by a failed save
// would show. A folder that cannot be opened gives an empty list.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  return names;
}

// Sends the same save by either bridge call. The locked one asks for level none, so both are
// expected to answer alike.
Reply save_to(u32 doc, const std::string& path, bool locked) {
  return locked ? save_locked(doc, path, PdfLock::none)
                : core().call_async(kSave, CoreHarness::args(doc, Str(path)));
}

TEST(SaveFailure, FilesThatCannotBeWritten) {
  start_engine();
  const u32 doc = open_doc(make_pdf());
  const std::string dir = scratch_path("targets");
  ::mkdir(dir.c_str(), 0755);
  ::mkdir((dir + "/map.pdf").c_str(), 0755);
  // One target fails because its parent folder is missing, the other because a folder already has
  // its name.
  const struct {
    const char* what;
    std::string path;
    const char* text;
  } cases[] = {
      {"missing folder", dir + "/nergens/x.pdf", "bestandsfout: No such file or directory (os error 2)"},
      {"target is a folder", dir + "/map.pdf", "bestandsfout: Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    for (bool locked : {false, true}) {
      const Reply r = save_to(doc, c.path, locked);
      EXPECT_EQ(r.action, 1) << c.what;
      EXPECT_EQ(r.text(), c.text) << c.what;
    }
  }
  // Only the folder made above may remain: a failed save leaves no partial or temporary file
  // beside its target, nor inside it.
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"map.pdf"});
  EXPECT_TRUE(names_in(dir + "/map.pdf").empty());
  EXPECT_EQ(lock_level(doc), PdfLock::none);
}

// The statement runs in a child process because giving up root cannot be undone and would hamper
// later tests. Root ignores the folder's mode bits, so the child must become an ordinary user
// first, and the group goes before the user, since after setuid() the right to change it is gone.
TEST(SaveFailureDeathTest, ReadOnlyFolder) {
  // In this style the child starts the test program afresh and runs this test from its top, so the
  // folder preparations are executed there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::chmod(scratch_dir().c_str(), 0755);
  const std::string dir = scratch_path("read-only");
  ::mkdir(dir.c_str(), 0755);
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  // Exit code 3 means root could not be given up, 1 that the save or the lock level was not as
  // expected, and 0 success. The pattern is matched against the reply text printed to stderr.
  // After the failed sealed save the document must still be at level none.
  EXPECT_EXIT(
      {
        start_engine();
        const u32 doc = open_doc(make_pdf());
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        const Reply r = save_locked(doc, dir + "/x.pdf", PdfLock::sealed);
        std::fprintf(stderr, "%s\n", r.text().c_str());
        std::_Exit(r.action == 1 && lock_level(doc) == PdfLock::none ? 0 : 1);
      },
      testing::ExitedWithCode(0), "bestandsfout: Permission denied \\(os error 13\\)");
  EXPECT_TRUE(names_in(dir).empty());
}

// Once closed, a handle is refused by all three ways of saving, and the refusal comes before any
// file is made.
TEST(SaveFailure, ClosedHandleWritesNothing) {
  start_engine();
  const u32 doc = open_doc(make_pdf());
  close_doc(doc);
  const std::string path = scratch_path("closed.pdf");
  for (bool locked : {false, true}) {
    EXPECT_EQ(save_to(doc, path, locked).text(), "onbekend document (" + std::to_string(doc) + ")");
  }
  EXPECT_EQ(core().call_async(kSaveBytes, CoreHarness::args(doc)).text(),
            "onbekend document (" + std::to_string(doc) + ")");
  EXPECT_EQ(::access(path.c_str(), F_OK), -1);
}

}  // namespace
}  // namespace folvane::test
