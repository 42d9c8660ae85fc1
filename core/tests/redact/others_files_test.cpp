// Redaction on files other programs made, each showing one way a page sets
// its text: a font set through the graphics state (gs with an ExtGState
// /Font, not Tf), a newsletter page whose one mark at the top sits far from
// most of its lines, a page whose crop box has no area, words apart by a
// space glyph without a Unicode mapping. The word goes from
// every page read by pdftotext; every other word stays as text, in as many
// words as before, in the fonts they had; no picture is made (pdfimages
// counts no more images).
#include <set>
#include <sstream>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

std::string reproducer(const std::string& name) { return std::string(FOLVANE_CORE_TESTS_DIR) + "/reproducers/" + name; }

std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

std::size_t words_in(const std::string& text) {
  std::istringstream in(text);
  std::size_t n = 0;
  for (std::string word; in >> word;) ++n;
  return n;
}

std::size_t images_in(const std::string& path) {
  const std::string listed = run_tool("pdfimages -list '" + path + "'").output;
  const std::size_t lines = count_of(listed, "\n");
  return lines < 2 ? 0 : lines - 2;  // the header's two lines
}

// The names of the fonts pdffonts lists.
std::set<std::string> fonts_in(const std::string& path) {
  std::istringstream listed(run_tool("pdffonts '" + path + "'").output);
  std::set<std::string> names;
  for (std::string line; std::getline(listed, line);) {
    if (!line.empty() && line.find("---") != 0 && line.find("name ") != 0) names.insert(line.substr(0, line.find(' ')));
  }
  return names;
}

struct OthersCase {
  const char* file;
  const char* word;
  bool first_hit_only;  // one mark, as the user draws one over the word
  const char* kept;     // text pdftotext still reads as it was
};

constexpr OthersCase kCases[] = {
    {"redact-font-from-extgstate.pdf", "should", false, "be courier!"},
    {"redact-pictured-far-text.pdf", "Dragon", true, "Traffic Volunteers for the week of October 27"},
    {"redact-zero-area-empty-boxes.pdf", "CropBox", false, "Empty /MediaBox"},
};

TEST(RedactionOthersFiles, TheWordGoesAndEveryOtherWordStaysAsText) {
  start_engine();
  for (const OthersCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string before = reproducer(c.file);
    const std::string text_before = run_tool("pdftotext '" + before + "' -").output;
    const std::size_t images_before = images_in(before);
    const std::set<std::string> fonts_before = fonts_in(before);

    const u32 doc = open_pdf(read_file(before));
    List<PdfRedaction> marks = marks_for(doc, c.word, true);
    ASSERT_FALSE(marks.empty());
    if (c.first_hit_only) marks.resize(1);
    for (const PdfRedaction& mark : marks) {
      EXPECT_GT(mark.rect.w * mark.rect.h, 0.f) << "page " << mark.page << ": a hit without area";
    }
    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, std::string("anders-") + c.file);

    const std::string text_after = run_tool("pdftotext '" + after + "' -").output;
    const std::size_t hits_before = count_of(text_before, c.word);
    EXPECT_EQ(count_of(text_after, c.word), c.first_hit_only ? hits_before - 1 : 0) << text_after;
    EXPECT_NE(text_after.find(c.kept), std::string::npos) << text_after;
    EXPECT_GE(words_in(text_after), words_in(text_before) - (c.first_hit_only ? 1 : hits_before)) << text_after;
    // Annotations that meet the mark go with their pictures; none is added.
    EXPECT_LE(images_in(after), images_before);
    EXPECT_EQ(fonts_in(after), fonts_before);
  }
}

// The text around the cut keeps its own font: the word before the mark and
// those after it are drawn in Courier at 36 points, where the graphics
// state set it, and read as they stand.
TEST(RedactionOthersFiles, AFontFromTheGraphicsStateIsTheFontOfTheTextAfterIt) {
  start_engine();
  const u32 doc = open_pdf(read_file(reproducer("redact-font-from-extgstate.pdf")));
  const Reply done = redact(doc, marks_for(doc, "should", true));
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(doc, "gs-font-na.pdf");
  std::vector<std::string> words;
  for (const PlacedWord& w : placed_words(after)) words.push_back(w.word);
  EXPECT_EQ(words, (std::vector<std::string>{"I", "be", "courier!"}));
  const std::string fonts = run_tool("pdffonts '" + after + "'").output;
  EXPECT_NE(fonts.find("Courier"), std::string::npos) << fonts;
}

// Words set apart by a space glyph the font's /ToUnicode does not map are
// words of their own, as pdftotext reads them: the whole-word find gives
// both "Example" and the redaction of its hits leaves neither.
TEST(RedactionOthersFiles, AGapWhereTheSpaceHasNoMappingSeparatesWords) {
  start_engine();
  const std::string made = scratch_path("ongemapte-spatie.pdf");
  const ToolResult script = run_tool("/usr/bin/python3 '" + source_dir() + "/make_unmapped_space.py' '" + made + "'");
  ASSERT_EQ(script.status, 0) << script.output;
  const u32 doc = open_pdf(read_file(made));
  const List<PdfRedaction> marks = marks_for(doc, "Example", true);
  EXPECT_EQ(marks.size(), 2u);
  const Reply done = redact(doc, marks);
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string text = run_tool("pdftotext '" + saved_and_checked(doc, "ongemapte-spatie-na.pdf") + "' -").output;
  EXPECT_EQ(text.find("Example"), std::string::npos) << text;
  EXPECT_NE(text.find("text: an"), std::string::npos) << text;
  EXPECT_NE(text.find("of words set apart"), std::string::npos) << text;
}

}  // namespace
}  // namespace folvane::test

