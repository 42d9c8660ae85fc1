// The content cut as a layer of its own: it takes the glyphs of the show
// operators its caller chooses (by which text object they make, not by
// where they stand) and writes the caller's operators where the first of
// them stood, the text object around it ended and begun again as it was;
// and none of its sources leans on the redaction or the text edits that
// use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <qpdf/QPDF.hh>

#include "contentcut/glyph_cut.h"

namespace folvane::contentcut {
namespace {

// Courier without a width list: every glyph 600 units wide.
constexpr const char* kFonts = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>";
constexpr const char* kNew = "0 0 1 1 re f\n";

CutRequest of_objects(std::set<std::size_t> chosen) {
  CutRequest request;
  request.choice.may_take = [chosen](const ShowOperator& op, const Bounds&) { return chosen.count(op.text_object) > 0; };
  request.choice.takes = [chosen](const ShowOperator& op, const ShownGlyph&) { return chosen.count(op.text_object) > 0; };
  request.glyphs_only = true;
  return request;
}

TEST(ContentCut, TheChosenObjectsGoAndNewOperatorsStandWhereTheFirstStood) {
  const struct {
    const char* what;
    std::string content;
    std::set<std::size_t> chosen;
    std::optional<std::string> expected;  // none: not written in place
  } cases[] = {
      {"one text object each", "BT /F1 10 Tf 72 700 Td (a) Tj ET\nBT /F1 10 Tf 72 680 Td (b) Tj ET", {1},
       "BT /F1 10 Tf 72 700 Td (a) Tj ET\nBT /F1 10 Tf 72 680 Td ET\nq\n0 0 1 1 re f\nQ\nBT\n72 680 Td\n[-600] TJ ET"},
      {"a neighbour inside the chosen object's box stays",
       "BT /F1 10 Tf 72 700 Td (abc) Tj ET\nBT /F1 10 Tf 78 700 Td (x) Tj ET", {0},
       "BT /F1 10 Tf 72 700 Td ET\nq\n0 0 1 1 re f\nQ\nBT\n72 700 Td\n[-1800] TJ ET\nBT /F1 10 Tf 78 700 Td (x) Tj ET"},
      {"lines of one text object: the leading and moves played again",
       "BT /F1 10 Tf 12 TL 72 700 Td (a) Tj T* (b) Tj 0 -12 Td (c) Tj ET", {1},
       "BT /F1 10 Tf 12 TL 72 700 Td (a) Tj T* ET\nq\n0 0 1 1 re f\nQ\nBT\n0 TL\n12 TL\n72 700 Td\nT*\n[-600] TJ 0 -12 Td "
       "(c) Tj ET"},
      {"along a line: the position on it moved back", "BT /F1 10 Tf 72 700 Td (ab) Tj (c) Tj ET", {1},
       "BT /F1 10 Tf 72 700 Td (ab) Tj ET\nq\n0 0 1 1 re f\nQ\nBT\n72 700 Td\n[-1200] TJ\n[-600] TJ ET"},
      {"under a scaled matrix: the page's space given back",
       "q 2 0 0 2 0 0 cm BT /F1 10 Tf 10 10 Td (a) Tj ET Q", {0},
       "q 2 0 0 2 0 0 cm BT /F1 10 Tf 10 10 Td ET\nq\n0.5 0 0 0.5 0 0 cm\n0 0 1 1 re f\nQ\nBT\n10 10 Td\n[-600] TJ ET Q"},
      {"empty strings make no text object", "BT /F1 10 Tf 72 700 Td () Tj (a) Tj ET", {0},
       "BT /F1 10 Tf 72 700 Td () Tj ET\nq\n0 0 1 1 re f\nQ\nBT\n72 700 Td\n[-600] TJ ET"},
      {"nor does a TJ of empty strings", "BT /F1 10 Tf 72 700 Td [() -50 ()] TJ (a) Tj ET", {0},
       "BT /F1 10 Tf 72 700 Td [() -50 ()] TJ ET\nq\n0 0 1 1 re f\nQ\nBT\n72 700 Td\n[-50] TJ\n[-600] TJ ET"},
      {"a clipping text mode", "BT 7 Tr /F1 10 Tf 72 700 Td (a) Tj ET", {0}, std::nullopt},
  };
  for (const auto& c : cases) {
    QPDF pdf;
    pdf.emptyPDF();
    const auto cut = cut_content(pdf, c.content, QPDFObjectHandle::parse(kFonts), of_objects(c.chosen));
    ASSERT_TRUE(cut) << c.what;
    ASSERT_FALSE(cut->operators.empty()) << c.what;
    std::set<std::size_t> found;
    for (const CutOperator& op : cut->operators) found.insert(op.op.text_object);
    EXPECT_EQ(found, c.chosen) << c.what;
    EXPECT_EQ(inserted_at(*cut, cut->operators.front(), kNew), c.expected) << c.what;
  }
}

TEST(ContentCut, ItsSourcesIncludeNoHeaderOfTheirCallers) {
  const std::filesystem::path dir = std::filesystem::path(FOLVANE_CORE_TESTS_DIR) / ".." / "src" / "contentcut";
  std::size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    ++read;
    for (std::string line; std::getline(in, line);) {
      for (const char* caller : {"redact", "textedit"}) {
        EXPECT_EQ(line.find(std::string("#include \"") + caller + "/"), std::string::npos)
            << entry.path().filename() << ": " << line;
        EXPECT_EQ(line.find(std::string("namespace folvane::") + caller), std::string::npos)
            << entry.path().filename() << ": " << line;
      }
    }
  }
  EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace folvane::contentcut
