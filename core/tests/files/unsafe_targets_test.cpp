// Files that are not what their name promises, met where the program opens
// or writes a user's file: a link, a file the user may not write, a named
// pipe with nobody writing, a link to /dev/zero, a file larger than the
// engine holds. Nothing blocks, nothing but the target changes, and every
// refusal says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/open_document.h"
#include "files/atomic_write.h"
#include "fixtures/tool_run.h"
#include "harness/core_harness.h"

namespace folvane::files {
namespace {

using test::read_file;
using test::scratch_path;
using test::to_bytes;
using test::to_text;

constexpr int kInitId = 25, kOpenFileId = 34;

std::string fresh_folder(const std::string& name) {
  const std::string folder = scratch_path(name);
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  return folder;
}

struct Targets {
  std::string folder, file, link, fifo, zero, big;
};

// A folder holding echt.pdf ("oud"), link.pdf → echt.pdf, pijp.pdf (a named
// pipe), nul.pdf → /dev/zero and groot.pdf (sparse, one byte over the
// engine's limit).
Targets make_targets(const std::string& name) {
  Targets t;
  t.folder = fresh_folder(name);
  t.file = t.folder + "/echt.pdf";
  t.link = t.folder + "/link.pdf";
  t.fifo = t.folder + "/pijp.pdf";
  t.zero = t.folder + "/nul.pdf";
  t.big = t.folder + "/groot.pdf";
  EXPECT_FALSE(atomic_write(t.file, to_bytes("oud")));
  EXPECT_EQ(::symlink("echt.pdf", t.link.c_str()), 0);
  EXPECT_EQ(::mkfifo(t.fifo.c_str(), 0644), 0);
  EXPECT_EQ(::symlink("/dev/zero", t.zero.c_str()), 0);
  const int fd = ::open(t.big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(engine::kMaxOpenBytes + 1)), 0);
  ::close(fd);
  return t;
}

void expect_unchanged(const Targets& t) {
  EXPECT_EQ(test::file_kind(t.link), "link");
  EXPECT_EQ(test::file_kind(t.fifo), "fifo");
  EXPECT_EQ(test::file_kind(t.zero), "link");
  EXPECT_EQ(test::file_kind("/dev/zero"), "device");
  EXPECT_EQ(test::file_kind(t.big), "file");
}

TEST(UnsafeTargets, OpeningReadsOnlyRegularFilesTheEngineCanHold) {
  const Targets t = make_targets("open");
  ASSERT_EQ(test::core().call_async(kInitId, test::CoreHarness::args(bridge::Opt<bridge::Str>())).action, 0);
  const struct {
    const char* what;
    std::string path;
    std::string message;
  } cases[] = {
      {"a named pipe nobody writes", t.fifo, "bestandsfout: " + t.fifo + ": dit is geen gewoon bestand"},
      {"a link to /dev/zero", t.zero, "bestandsfout: " + t.zero + ": dit is geen gewoon bestand"},
      {"a folder", t.folder, "bestandsfout: " + t.folder + ": dit is geen gewoon bestand"},
      {"over the engine's limit", t.big,
       "bestandsfout: " + t.big + ": het bestand is te groot om te openen (meer dan 2 GB)"},
      {"a link to a file that is no PDF", t.link, ""},
  };
  for (const auto& c : cases) {
    const test::Reply r =
        test::core().call_async(kOpenFileId, test::CoreHarness::args(bridge::Str(c.path), bridge::Opt<bridge::Str>()));
    ASSERT_EQ(r.action, 1) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(r.text(), c.message) << c.what;
    } else {
      EXPECT_EQ(r.text().rfind("PDF-fout: ", 0), 0u) << c.what << ": " << r.text();
    }
  }
  expect_unchanged(t);
  EXPECT_EQ(to_text(read_file(t.file)), "oud");
}

TEST(UnsafeTargets, WritingFollowsALinkAndRefusesWhatIsNoFile) {
  const Targets t = make_targets("write");
  const struct {
    const char* what;
    std::string path;
    const char* message;  // none: written
  } cases[] = {
      {"a link", t.link, nullptr},
      {"a named pipe", t.fifo, "bestandsfout: dit is geen gewoon bestand"},
      {"a link to /dev/zero", t.zero, "bestandsfout: dit is geen gewoon bestand"},
  };
  for (const auto& c : cases) {
    const auto error = atomic_write(c.path, to_bytes("nieuw"));
    if (c.message) {
      ASSERT_TRUE(error) << c.what;
      EXPECT_EQ(error->message(), c.message) << c.what;
    } else {
      EXPECT_FALSE(error) << c.what << ": " << error->message();
    }
  }
  expect_unchanged(t);
  EXPECT_EQ(to_text(read_file(t.file)), "nieuw");
  // Nothing was left beside the targets.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + t.folder + "' | grep -v -x -e echt.pdf -e link.pdf -e pijp.pdf "
                         "-e nul.pdf -e groot.pdf)\"")
                            .c_str()),
            0);
}

}  // namespace
}  // namespace folvane::files
