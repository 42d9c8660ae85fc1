// What the compression hands back opens in other readers without repair:
// a file whose trailer lacks /Size (which readers rebuild) is written with a
// cross-reference stream that says its size, and a written file that qpdf
// could only read by repairing it is refused instead of reported as
// compressed.
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>

#include <functional>
#include <regex>

#include "compress/read_back.h"

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// Three pages of unfiltered text whose trailer's /Size entry is replaced by
// `size` (PDF syntax; empty: no entry), padded so that the offsets hold.
Bytes text_with_trailer_size(const std::string& size) {
  FixturePdf f;
  for (int i = 0; i < 3; ++i) f.append_content(f.add_page(), page_text(40));
  const Bytes written = f.bytes();
  std::string text(written.begin(), written.end());
  const std::smatch found = [&] {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex(R"(/Size \d+)")));
    return m;
  }();
  std::string entry = size.empty() ? "" : "/Size " + size;
  entry.resize(static_cast<std::size_t>(found.length(0)), ' ');
  text.replace(static_cast<std::size_t>(found.position(0)), entry.size(), entry);
  return Bytes(text.begin(), text.end());
}

TEST(CleanOutput, OddTrailerSizesCompressToFilesQpdfAndPdfinfoReadAsTheyAre) {
  struct Case {
    const char* what;
    std::string size;
  };
  for (const Case& c : {Case{"no /Size", ""}, Case{"/Size a name", "/Veel"}, Case{"/Size too small", "2"}}) {
    const Bytes input = text_with_trailer_size(c.size);
    ASSERT_EQ(pdfinfo_pages(input), 3) << c.what;
    for (Level level : {Level::lossless, Level::strong}) {
      SCOPED_TRACE(std::string(c.what) + " at level " + std::to_string(static_cast<int>(level)));
      const CompressAnswer a = compress_via_bridge(input, level);
      ASSERT_TRUE(a.ok) << a.error;
      ASSERT_LT(a.value.newSize, a.value.originalSize) << "rewritten, not handed back";
      const ToolRun check = run_tool("qpdf --check {}", a.value.bytes);
      EXPECT_EQ(check.status, 0) << check.out;  // 3 would mean warnings: a repaired file
      EXPECT_EQ(pdfinfo_pages(a.value.bytes), 3);
    }
  }
}

// The file qpdf's writer makes of a trailer without /Size when nothing
// gives it one: a cross-reference stream without /Size.
Bytes stream_xref_without_size() {
  const Bytes input = text_with_trailer_size("");
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile("zonder Size", reinterpret_cast<const char*>(input.data()), input.size());
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

TEST(CleanOutput, OnlyAFileReadWithoutRepairAndWithEveryPagePassesTheReadBack) {
  const Bytes clean = compress_via_bridge(text_with_trailer_size(""), Level::lossless).value.bytes;
  const Bytes broken = stream_xref_without_size();
  ASSERT_NE(run_tool("qpdf --check {}", broken).status, 0) << "the writer's fault is no longer shown";
  Bytes cut(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(clean.size() / 2));
  struct Case {
    const char* what;
    const Bytes& file;
    std::size_t pages;
    bool passes;
  };
  const Case cases[] = {
      {"a clean rewrite", clean, 3, true},
      {"a clean rewrite missing a page", clean, 4, false},
      {"a cross-reference stream without /Size", broken, 3, false},
      {"half a file", cut, 3, false},
      {"nothing", Bytes{}, 3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(compress::reads_back_cleanly(c.file, c.pages), c.passes) << c.what;
}

}  // namespace
}  // namespace folvane::test
