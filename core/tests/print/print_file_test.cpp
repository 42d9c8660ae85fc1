// Printing into a PDF file through the bridge, the dialog answered by the
// test: the file that comes out, checked with independent tools, and the
// wire form of the answers.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "fixtures/tool_run.h"
#include "print/file_print_device.h"
#include "print/print_bridge.h"
#include "print/print_fixtures.h"

namespace folvane::test {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The names in a folder.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") out.push_back(name);
    }
    ::closedir(d);
  }
  return out;
}

std::string fresh_folder(const std::string& name) {
  const std::string folder = scratch_path(name);
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  return folder;
}

class PrintFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // No scheduler answers here: the printer list stays empty.
    ::setenv("CUPS_SERVER", (scratch_path("no-cupsd.sock")).c_str(), 1);
    bind_print_dialog();
  }
};

TEST_F(PrintFile, SheetsBecomeA4PagesOfAValidPdf) {
  // A landscape page with its left half red, and a portrait Letter page.
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}, {612, 792}}));
  const std::string folder = fresh_folder("out");
  const std::string path = folder + "/afdruk.pdf";
  bridge::PrintDialogAnswer choice;
  choice.copies = 2;
  choice.collate = true;
  scripted_dialog().answer = print_to_file(path, choice);

  const Reply r = print_through_bridge(doc, "Offerte");
  ASSERT_EQ(r.action, 0) << r.text();
  EXPECT_EQ(r.raw, (bridge::Bytes{0, 1, 4, 0, 0, 0}));
  ASSERT_TRUE(scripted_dialog().asked);
  EXPECT_EQ(scripted_dialog().asked->maxPage, 2u);
  EXPECT_EQ(scripted_dialog().asked->title, "Offerte");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"afdruk.pdf"});

  const ToolResult check = run_tool("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  const ToolResult info = run_tool("pdfinfo '" + path + "'");
  EXPECT_EQ(pdfinfo_field(info.output, "Pages"), "4");
  EXPECT_EQ(pdfinfo_field(info.output, "Title"), "Offerte");
  const ToolResult sizes = run_tool("pdfinfo -f 1 -l 4 '" + path + "'");
  for (int p = 1; p <= 4; ++p) {
    EXPECT_NE(sizes.output.find("Page    " + std::to_string(p) + " size:  595.276 x 841.89 pts (A4)"), std::string::npos)
        << sizes.output;
  }

  // The landscape page is turned onto the portrait sheet at its own size,
  // centred: 200 × 300 points from (197.6, 271) at 72 dpi. Its left half
  // (red) is on top; around it the sheet is white.
  const PageRaster sheet = rasterise(path, 1, 72);
  ASSERT_NEAR(sheet.width, 595, 1);
  ASSERT_NEAR(sheet.height, 842, 1);
  EXPECT_TRUE(is_red(sheet.at(297, 300)));
  EXPECT_TRUE(is_red(sheet.at(210, 410)));
  EXPECT_TRUE(is_white(sheet.at(297, 500)));
  EXPECT_TRUE(is_white(sheet.at(297, 200))) << "margin above";
  EXPECT_TRUE(is_white(sheet.at(100, 420))) << "margin beside";
  EXPECT_TRUE(is_white(sheet.at(297, 700))) << "margin below";
  // Collated: the third sheet is the first page again.
  const PageRaster third = rasterise(path, 3, 72);
  EXPECT_TRUE(is_red(third.at(297, 300)));
}

TEST_F(PrintFile, CancelLeavesNoFileAndAnswersNothing) {
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}}));
  const std::string folder = fresh_folder("cancel");
  scripted_dialog().answer = bridge::PrintDialogAnswer{};  // outcome 0
  const Reply r = print_through_bridge(doc, "T");
  EXPECT_EQ(r.raw, (bridge::Bytes{0, 0}));
  EXPECT_TRUE(names_in(folder).empty());
}

TEST_F(PrintFile, AFileThatCannotTakeItsPlaceFailsTheRunAndLeavesNothing) {
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}}));
  const std::string folder = fresh_folder("blocked");
  // The chosen path is a folder: the finished file cannot be renamed over it.
  const std::string path = folder + "/map.pdf";
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  scripted_dialog().answer = print_to_file(path);
  const Reply r = print_through_bridge(doc, "T");
  ASSERT_EQ(r.action, 1);
  EXPECT_EQ(r.text(), "bestandsfout: Is a directory (os error 21)");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"map.pdf"});
}

// Print to file writes as Save does: through a link into the file it names
// (the link stays), never into a named pipe or a device; nothing blocks and
// nothing but the target changes.
TEST_F(PrintFile, ALinkIsWrittenThroughAndWhatIsNoFileIsRefused) {
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}}));
  const std::string folder = fresh_folder("targets");
  const std::string file = folder + "/echt.pdf";
  ASSERT_EQ(std::system(("printf oud > '" + file + "'").c_str()), 0);
  ASSERT_EQ(::symlink("echt.pdf", (folder + "/link.pdf").c_str()), 0);
  ASSERT_EQ(::mkfifo((folder + "/pijp.pdf").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (folder + "/nul.pdf").c_str()), 0);
  const std::string refused = "bestandsfout: dit is geen gewoon bestand";
  const struct {
    const char* name;
    const char* message;  // none: printed
  } cases[] = {{"link.pdf", nullptr}, {"pijp.pdf", refused.c_str()}, {"nul.pdf", refused.c_str()}};
  for (const auto& c : cases) {
    scripted_dialog().answer = print_to_file(folder + "/" + c.name);
    const Reply r = print_through_bridge(doc, "T");
    if (c.message) {
      ASSERT_EQ(r.action, 1) << c.name;
      EXPECT_EQ(r.text(), c.message) << c.name;
    } else {
      EXPECT_EQ(r.action, 0) << c.name << ": " << r.text();
    }
  }
  EXPECT_EQ(file_kind(folder + "/link.pdf"), "link");
  EXPECT_EQ(file_kind(folder + "/pijp.pdf"), "fifo");
  EXPECT_EQ(file_kind(folder + "/nul.pdf"), "link");
  EXPECT_EQ(file_kind("/dev/zero"), "device");
  const ToolResult check = run_tool("qpdf --check '" + file + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  std::vector<std::string> names = names_in(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"echt.pdf", "link.pdf", "nul.pdf", "pijp.pdf"}));
}

// A file its user may not write is not replaced by print to file, though
// the folder would allow the rename (as root the device runs in a child
// that has dropped to an ordinary user).
TEST(PrintFileDeathTest, AReadOnlyTargetIsRefusedAndKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = fresh_folder("read-only");
  ::chmod(folder.c_str(), 0777);
  ::chmod(scratch_dir().c_str(), 0755);
  const std::string target = folder + "/vast.pdf";
  ASSERT_EQ(std::system(("printf oud > '" + target + "' && chmod 444 '" + target + "'").c_str()), 0);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        print::FilePrintDevice device(target);
        const bool started = device.start_doc("T");
        const std::string reason = device.failure() ? device.failure()->message() : std::string("geen reden");
        std::fprintf(stderr, "%s\n", started ? "gestart" : reason.c_str());
        std::_Exit(started ? 1 : 0);
      },
      testing::ExitedWithCode(0), "bestandsfout: Permission denied \\(os error 13\\)");
  EXPECT_EQ(file_kind(target), "file");
  EXPECT_EQ(read_file(target), (bridge::Bytes{'o', 'u', 'd'}));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"vast.pdf"});
}

// Print to file where the file cannot grow (a full disk, here a file size
// limit of 4 KB on the process) says why, as Save does: the run answers with
// the file's own error, not as a printer that refused a page.
TEST_F(PrintFile, AFileThatCannotGrowIsReportedWithItsCause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = fresh_folder("full");
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf(std::vector<std::pair<float, float>>(8, {612, 792})));
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
        scripted_dialog().answer = print_to_file(folder + "/afdruk.pdf");
        const Reply r = print_through_bridge(doc, "T");
        if (r.action != 1) {
          std::fprintf(stderr, "geprint\n");
          std::_Exit(1);
        }
        std::fprintf(stderr, "antwoord: %s\n", r.text().c_str());
        std::_Exit(names_in(folder).empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "antwoord: bestandsfout: File too large \\(os error 27\\)");
}

struct DialogFailure {
  const char* name;
  std::function<void(ScriptedDialog&)> script;
  std::string error;
};

TEST_F(PrintFile, DialogFailures) {
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}}));
  const DialogFailure cases[] = {
      {"false", [](ScriptedDialog& d) { d.returns = false; }, "PDF-engine: printdialoog mislukt (code 0x2)"},
      {"empty answer", [](ScriptedDialog& d) { d.raw_answer = bridge::Bytes{}; },
       "PDF-engine: printdialoog mislukt (code 0x2)"},
      {"cut short", [](ScriptedDialog& d) { d.raw_answer = bridge::Bytes{2, 0, 0, 0, 0}; },
       "PDF-engine: printdialoog mislukt (code 0x2)"},
      {"unknown outcome", [](ScriptedDialog& d) {
         bridge::PrintDialogAnswer a;
         a.outcome = 7;
         d.raw_answer = bridge::encode(a);
       }, "PDF-engine: printdialoog mislukt (code 0x2)"},
      {"trailing bytes", [](ScriptedDialog& d) {
         bridge::Bytes b = bridge::encode(bridge::PrintDialogAnswer{});
         b.push_back(0);
         d.raw_answer = b;
       }, "PDF-engine: printdialoog mislukt (code 0x2)"},
      {"the application's failure", [](ScriptedDialog& d) {
         bridge::PrintDialogAnswer a;
         a.outcome = 1;
         a.code = 3;
         d.answer = a;
       }, "PDF-engine: printdialoog mislukt (code 0x3)"},
      {"a printer that has gone", [](ScriptedDialog& d) {
         bridge::PrintDialogAnswer a;
         a.outcome = 2;
         a.target = "verdwenen";
         d.answer = a;
       }, "PDF-engine: geen printer gekozen"},
      {"a relative file path", [](ScriptedDialog& d) { d.answer = print_to_file("afdruk.pdf"); },
       "PDF-engine: geen printer gekozen"},
  };
  for (const DialogFailure& c : cases) {
    scripted_dialog() = ScriptedDialog{};
    c.script(scripted_dialog());
    const Reply r = print_through_bridge(doc, "T");
    ASSERT_EQ(r.action, 1) << c.name;
    EXPECT_EQ(r.text(), c.error) << c.name;
  }
  EXPECT_FALSE(exists("afdruk.pdf"));
}

TEST(PrintFileUnbound, NoDialogFunction) {
  ::setenv("CUPS_SERVER", (scratch_path("no-cupsd.sock")).c_str(), 1);
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}}));
  const Reply r = print_through_bridge(doc, "T");
  ASSERT_EQ(r.action, 1);
  EXPECT_EQ(r.text(), "PDF-engine: printdialoog mislukt (code 0x1)");
}

TEST_F(PrintFile, ThreeSheetsOnTheWire) {
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}, {300, 200}, {300, 200}}));
  scripted_dialog().answer = print_to_file(fresh_folder("wire") + "/drie.pdf");
  EXPECT_EQ(print_through_bridge(doc, "T").raw, (bridge::Bytes{0, 1, 3, 0, 0, 0}));
}

}  // namespace
}  // namespace folvane::test
