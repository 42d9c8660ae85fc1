// The cut of text in a content stream, as tables: which glyphs a box takes
// (only those whose own box it meets) and how the others keep their places
// (the gap as a TJ offset), under the text state that places glyphs.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "redact/area_cut.h"

namespace folvane::redact {
namespace {

// Courier without a width list: every glyph 600 units wide, so at 10 pt a
// glyph is 6 pt wide; its box runs from 2 pt below the baseline to 8 pt
// above it. "Simon Stevin" at (100, 700): S 100-106, i 106-112, m 112-118,
// o 118-124, n 124-130, the space 130-136, "Stevin" 136-172.
constexpr const char* kFonts = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>";

// What one cut gives, as a single value, so that a table row can state text and count together.
// The cut text is compared byte for byte, spaces and line breaks included.
struct Cut {
  std::string content;
  // Glyphs taken out, not operators or path pieces: the rows that cut rules and lines expect 0
  // here even where the content changes.
  std::size_t removed = 0;
  bool operator==(const Cut&) const = default;
};

// GoogleTest prints a failed comparison through this operator. It has to stay in the namespace of
// Cut to be found by argument-dependent lookup; without it a failure shows raw bytes.
std::ostream& operator<<(std::ostream& os, const Cut& c) { return os << c.removed << ": " << c.content; }

// Runs one cut in a fresh empty document with freshly parsed resources, so no row of a table can
// see what an earlier row left behind.
Cut cut(const std::string& content, const std::vector<RedactArea>& areas) {
  QPDF pdf;
  pdf.emptyPDF();
  auto result = cut_content(pdf, content, QPDFObjectHandle::parse(kFonts), areas);
  // A refused cut becomes an ordinary value, so rows can expect it like any other result. The text
  // "(none)" differs from an empty string, which one table below uses for another purpose.
  if (!result) return {"(none)", 0};
  return {result->content, result->removed};
}

// A content stream, the areas, and what the cut gives.
struct CutCase {
  const char* what;
  std::string content;
  std::vector<RedactArea> areas;
  // For a cut that must be refused this is {"(none)", 0}; for one that must change nothing it
  // repeats the content unchanged.
  Cut expected;
};

// A TJ number is in thousandths of the font size and is subtracted from the position, so a
// negative one moves forward. Taking "Simo" frees 4 × 6 = 24 pt, and 24 / 10 × 1000 gives -2400;
// the n then still starts at 124. Kept glyphs come back as hex strings, 6E being the n. Sharing an
// edge is not meeting: a box ending at 124 keeps the n, one ending at 124.1 takes it and the gap
// grows to -3000.
TEST(GlyphCut, ABoxTakesTheGlyphsItMeets) {
  const std::string line = "BT /F1 10 Tf 100 700 Td (Simon Stevin) Tj ET";
  const struct {
    const char* what;
    std::vector<RedactArea> areas;
    Cut expected;
  } cases[] = {
      {"a box ending just before the n keeps the n", {{99, 695, 123.9f, 712}},
       {"BT /F1 10 Tf 100 700 Td [-2400 <6E2053746576696E>] TJ ET", 4}},
      {"a box ending on the n's left edge keeps it", {{99, 695, 124, 712}},
       {"BT /F1 10 Tf 100 700 Td [-2400 <6E2053746576696E>] TJ ET", 4}},
      {"a box reaching 0.1 pt into the n takes it", {{99, 695, 124.1f, 712}},
       {"BT /F1 10 Tf 100 700 Td [-3000 <2053746576696E>] TJ ET", 5}},
      {"a box ending just after Simon takes the space, not the S of Stevin", {{99, 695, 130.2f, 712}},
       {"BT /F1 10 Tf 100 700 Td [-3600 <53746576696E>] TJ ET", 6}},
      {"the last word: the space before it stays", {{136, 699, 172, 701}},
       {"BT /F1 10 Tf 100 700 Td [<53696D6F6E20> -3600] TJ ET", 6}},
      {"a box touching the line's top only", {{90, 708, 200, 720}}, {line, 0}},
      {"a box just above the descent takes the line", {{90, 690, 200, 698.1f}},
       {"BT /F1 10 Tf 100 700 Td [-7200] TJ ET", 12}},
      {"two boxes, one over each word's middle", {{114, 699, 116, 701}, {150, 699, 152, 701}},
       {"BT /F1 10 Tf 100 700 Td [<5369> -600 <6F6E205374> -600 <76696E>] TJ ET", 2}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
  // description tells which one it was.
  for (const auto& c : cases) EXPECT_EQ(cut(line, c.areas), c.expected) << c.what;
}

// The gap must equal the whole step of the lost glyph, not just its width. With 2 Tc a step is 6 +
// 2 = 8 pt, hence -800; the " operator with spacing 1 gives -700. Under 50 Tz the glyph is only 3
// pt wide, yet the gap stays -600, because the scaling applies to TJ offsets too. Existing offsets
// are added in: after 1600 backwards, the lost b's 600 forwards leaves 1000.
TEST(GlyphCut, TheTextStateDecidesWhereGlyphsAre) {
  // The ' and " operators move to the next line before showing text, here from 712 down by the
  // leading of 12 to 700. Since a TJ does neither that move nor the spacing, a cut one is written
  // out as T* and, for ", as Tw and Tc before it.
  const CutCase cases[] = {
      {"a TJ offset leaves a gap (118-122) where nothing is met",
       "BT /F1 10 Tf 100 700 Td [(Sim)-400(on)] TJ ET", {{118.5f, 699, 121.5f, 701}}, {"", 0}},
      {"the same TJ: the n, moved to 128-134 by the offset", "BT /F1 10 Tf 100 700 Td [(Sim)-400(on)] TJ ET",
       {{128.5f, 699, 129, 701}}, {"BT /F1 10 Tf 100 700 Td [<53696D> -400 <6F> -600] TJ ET", 1}},
      {"character spacing widens every step: the gap carries it",
       "BT /F1 10 Tf 2 Tc 100 700 Td (abc) Tj ET", {{108.5f, 699, 109, 701}},
       {"BT /F1 10 Tf 2 Tc 100 700 Td [<61> -800 <63>] TJ ET", 1}},
      {"word spacing after a space: Stevin at 140-176",
       "BT /F1 10 Tf 4 Tw 100 700 Td (Simon Stevin) Tj ET", {{175, 699, 176, 701}},
       {"BT /F1 10 Tf 4 Tw 100 700 Td [<53696D6F6E205374657669> -600] TJ ET", 1}},
      {"half horizontal scaling: Stevin at 118-136", "BT /F1 10 Tf 50 Tz 100 700 Td (Simon Stevin) Tj ET",
       {{118.5f, 699, 119, 701}}, {"BT /F1 10 Tf 50 Tz 100 700 Td [<53696D6F6E20> -600 <746576696E>] TJ ET", 1}},
      {"a text matrix turned a quarter: glyphs go up from (300, 100)",
       "BT /F1 10 Tf 0 1 -1 0 300 100 Tm (abc) Tj ET", {{295, 107, 305, 111}},
       {"BT /F1 10 Tf 0 1 -1 0 300 100 Tm [<61> -600 <63>] TJ ET", 1}},
      {"cm scales the page: glyphs twice as wide", "q 2 0 0 2 0 0 cm BT /F1 10 Tf 50 350 Td (abc) Tj ET Q",
       {{113, 699, 114, 701}}, {"q 2 0 0 2 0 0 cm BT /F1 10 Tf 50 350 Td [<61> -600 <63>] TJ ET Q", 1}},
      {"Q restores the size that T* and ' use", "BT /F1 10 Tf 12 TL 100 712 Td q /F1 20 Tf Q (ab) ' ET",
       {{106.5f, 699, 107, 701}}, {"BT /F1 10 Tf 12 TL 100 712 Td q /F1 20 Tf Q T* [<61> -600] TJ ET", 1}},
      {"the \" operator sets its spacing first", "BT /F1 10 Tf 12 TL 100 712 Td 0 1 (ab) \" ET",
       {{108, 699, 109, 701}}, {"BT /F1 10 Tf 12 TL 100 712 Td 0 Tw 1 Tc T* [<61> -700] TJ ET", 1}},
      {"a rise lifts the box off the line", "BT /F1 10 Tf 5 Ts 100 700 Td (a) Tj ET", {{99, 699, 107, 702.9f}},
       {"BT /F1 10 Tf 5 Ts 100 700 Td (a) Tj ET", 0}},
      {"a positive TJ offset moves the b back over the start, to 90-96",
       "BT /F1 10 Tf 100 700 Td [(a) 1600 (b)] TJ ET", {{91, 699, 92, 701}},
       {"BT /F1 10 Tf 100 700 Td [<61> 1000] TJ ET", 1}},
      {"a rise lifts the glyph into an area above the line", "BT /F1 10 Tf 10 Ts 100 700 Td (a) Tj ET",
       {{102, 716, 103, 717}}, {"BT /F1 10 Tf 10 Ts 100 700 Td [-600] TJ ET", 1}},
      {"a negative size draws the glyphs leftwards and upside down: b at 88-94",
       "BT /F1 -10 Tf 100 700 Td (ab) Tj ET", {{90, 701, 91, 702}},
       {"BT /F1 -10 Tf 100 700 Td [<61> -600] TJ ET", 1}},
      {"a font without widths where nothing is met still fails the cut",
       "BT /F2 10 Tf 100 700 Td (a) Tj ET", {{0, 0, 1, 1}}, {"(none)", 0}},
  };
  for (const auto& c : cases) {
    Cut got = cut(c.content, c.areas);
    // Empty expected content means that only the count matters for this row, since the way the
    // untouched text is written is not what it tests.
    if (c.expected.content.empty()) {
      EXPECT_EQ(got.removed, 0u) << c.what;
    } else {
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
}

// /ActualText, /Alt and /E can repeat in plain text the words that the glyphs showed, so cutting
// the glyphs alone would leave the word readable in the property list. Every enclosing sequence
// counts, not just the innermost. /MCID stays, as the structure tree refers to marked content by
// that number.
TEST(GlyphCut, MarkedContentThatLostGlyphsLosesItsSpokenText) {
  // Six glyphs of 6 pt, so a cut of the whole word leaves a single offset of -3600.
  const std::string word = "BT /F1 10 Tf 100 700 Td (Jansen) Tj ET";
  const CutCase cases[] = {
      {"ActualText and Alt go, the MCID stays",
       "/Span << /ActualText (Jansen) /Alt (Jansen) /MCID 3 >> BDC " + word + " EMC", {{90, 690, 200, 710}},
       {"/Span << /MCID 3 >> BDC BT /F1 10 Tf 100 700 Td [-3600] TJ ET EMC", 6}},
      {"nested: the outer sequence loses its expansion too",
       "/Span << /E (Jansen) >> BDC /P BMC " + word + " EMC EMC", {{90, 690, 200, 710}},
       {"/Span << >> BDC /P BMC BT /F1 10 Tf 100 700 Td [-3600] TJ ET EMC EMC", 6}},
      {"a sequence that lost nothing keeps it", "/Span << /ActualText (Jansen) >> BDC " + word + " EMC",
       {{300, 690, 400, 710}}, {"/Span << /ActualText (Jansen) >> BDC " + word + " EMC", 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(cut(c.content, c.areas), c.expected) << c.what;
}

// Areas are in page space while the pieces are written in the space of the path, so the cm has to
// be undone. The area from 100 to 150 lies at 10 to 60 of a rule starting at 90, leaving 0-10 and
// 60-432, the latter 372 wide. Under the scale of 2, the edges 100 and 150 become 50 and 75.
TEST(GlyphCut, RectangleFillsKeepTheirPiecesOutsideTheAreas) {
  // A rule as pdfTeX draws it: 432 by 4 pt from (90, 550), under a cm.
  const std::string rule = "q 1 0 0 1 90 550 cm 0 0 432 4 re f Q";
  // Cut outlines stay open at the area, so no new stroke runs along the cut. A stroke's width
  // counts as well: the slanted line stops at 89.25, before the area's edge at 90. Where the
  // expected value is "(none)", the whole cut is refused rather than the line being left in place
  // or dropped.
  const CutCase cases[] = {
      {"an area over the rule's middle, the whole height: two pieces", rule, {{100, 540, 150, 560}},
       {"q 1 0 0 1 90 550 cm 0 0 10 4 re f\n60 0 372 4 re f Q", 0}},
      {"an area over its top half: the bottom stays whole beneath it", rule, {{100, 552, 150, 560}},
       {"q 1 0 0 1 90 550 cm 0 0 10 4 re f\n60 0 372 4 re f\n10 0 50 2 re f Q", 0}},
      {"an area over all of it: nothing is drawn", rule, {{0, 0, 600, 800}}, {"q 1 0 0 1 90 550 cm  Q", 0}},
      {"an area touching its edge only", rule, {{100, 554, 150, 560}}, {rule, 0}},
      {"a rectangle built of lines, under a scale", "q 2 0 0 2 0 0 cm 45 275 m 261 275 l 261 277 l 45 277 l h f Q",
       {{100, 540, 150, 560}}, {"q 2 0 0 2 0 0 cm 45 275 5 2 re f\n75 275 186 2 re f Q", 0}},
      {"a stroked rectangle crossed by an area: two outlines, each going on through its corners",
       "q 1 0 0 1 90 550 cm 0 0 432 4 re S Q", {{100, 540, 150, 560}},
       {"q 1 0 0 1 90 550 cm 60 0 m 432 0 l 432 4 l 60 4 l\n10 4 m 0 4 l 0 0 l 10 0 l\nS Q", 0}},
      {"a slanted line crossed by an area: the part within reach of the area goes",
       "1 w 0 0 m 200 200 l S", {{90, 90, 110, 110}}, {"1 w 0 0 m 89.25 89.25 l\n110.75 110.75 m 200 200 l\nS", 0}},
      {"a stroked line crossed by an area: two lines", "2 w 90 552 m 522 552 l S", {{100, 540, 150, 560}},
       {"2 w 90 552 m 100 552 l\n150 552 m 522 552 l\nS", 0}},
      {"a vertical line under a scale: its width scales too", "q 2 0 0 2 0 0 cm 0.5 w 60 250 m 60 300 l S Q",
       {{110, 540, 130, 560}}, {"q 2 0 0 2 0 0 cm 0.5 w 60 250 m 60 270 l\n60 280 m 60 300 l\nS Q", 0}},
      {"a line an area meets along part of its width cannot be cut", "4 w 90 552 m 522 552 l S",
       {{100, 553, 150, 560}}, {"(none)", 0}},
      {"a dashed line cannot be cut", "[3 2] 0 d 90 552 m 522 552 l S", {{100, 540, 150, 560}}, {"(none)", 0}},
      {"a curve stays for its picture", "0 0 m 100 100 200 100 300 0 c f", {{100, 0, 150, 200}},
       {"0 0 m 100 100 200 100 300 0 c f", 0}},
      {"a clip is not drawn", "90 550 432 4 re W n", {{100, 540, 150, 560}}, {"90 550 432 4 re W n", 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(cut(c.content, c.areas), c.expected) << c.what;
}

// A form showing "Simon Stevin" at its origin, drawn by `content`: the cut
// content, the names of the page's forms after the cut, and the cut copy's
// stream.
struct FormCut {
  std::string content;
  // In the order of the dictionary's keys, which QPDF gives sorted, so /Fm comes before /Fm_r1.
  std::vector<std::string> forms;
  // Empty when the cut made no copy.
  std::string copy;
  bool operator==(const FormCut&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FormCut& c) {
  os << c.content << " |";
  for (const auto& f : c.forms) os << " " << f;
  return os << " | " << c.copy;
}

// Builds a page whose only resource is the form. The font is in the form's own /Resources, so the
// cut can find glyph widths only by looking there and not in those of the page.
FormCut cut_form(const std::string& content, const std::vector<RedactArea>& areas) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle form = pdf.newStream("BT /F1 10 Tf 0 0 Td (Simon Stevin) Tj ET");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 -5 100 15]"));
  form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse(kFonts));
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
  // The handle from getKey shares the dictionary inside resources, so this changes resources
  // itself. A stream must be an indirect object, which is why the form is added here and not
  // written in the parsed text.
  resources.getKey("/XObject").replaceKey("/Fm", form);
  auto result = cut_content(pdf, content, resources, areas);
  if (!result) return {"(none)", {}, ""};
  FormCut out{result->content, {}, ""};
  for (auto [name, x] : result->resources.getKey("/XObject").ditems()) {
    out.forms.push_back(name);
    // Any name other than the original's is taken to be the cut copy.
    if (name != "/Fm") {
      // Decoded, so the comparison does not depend on whether the copy's stream is compressed.
      auto data = x.getStreamData(qpdf_dl_generalized);
      // The buffer has no terminating zero, so the size has to be passed.
      out.copy.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
  }
  return out;
}

// A form may be drawn several times, so its stream cannot be cut in place without changing the
// other draws. The draw over the area is pointed at a copy, and the original remains in the
// resources only while some draw still uses it; otherwise its full text would stay reachable
// there.
TEST(GlyphCut, FormsDrawnOverAnAreaAreCutToo) {
  // With the form drawn at (100, 700), this covers 0 to 30 of the form's own space: the five
  // glyphs of "Simon". The space begins exactly at the edge, 130, and stays.
  const std::vector<RedactArea> simon{{99, 695, 130, 712}};
  // Written in the form's space, hence 0 0 Td; five glyphs of 6 pt give -3000.
  const std::string cut_copy = "BT /F1 10 Tf 0 0 Td [-3000 <2053746576696E>] TJ ET";
  const struct {
    const char* what;
    std::string content;
    FormCut expected;
  } cases[] = {
      {"the one draw over the area: the copy takes the form's place", "q 1 0 0 1 100 700 cm /Fm Do Q",
       {"q 1 0 0 1 100 700 cm /Fm_r1 Do Q", {"/Fm_r1"}, cut_copy}},
      {"a second draw elsewhere keeps the form", "q 1 0 0 1 100 700 cm /Fm Do Q q 1 0 0 1 100 500 cm /Fm Do Q",
       {"q 1 0 0 1 100 700 cm /Fm_r1 Do Q q 1 0 0 1 100 500 cm /Fm Do Q", {"/Fm", "/Fm_r1"}, cut_copy}},
      {"a draw away from the area changes nothing", "q 1 0 0 1 300 300 cm /Fm Do Q",
       {"q 1 0 0 1 300 300 cm /Fm Do Q", {"/Fm"}, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_form(c.content, simon), c.expected) << c.what;
}

// Turned boxes need more than a comparison of upright bounds, and corners alone do not suffice
// either: the sliver runs from y 90 to 120 at x 105, so neither shape has a corner inside the
// other, yet they overlap.
TEST(GlyphCut, GlyphBoxesMeetAreasByAPartOfPositiveSize) {
  const RedactArea area{100, 100, 110, 110};
  const struct {
    const char* what;
    // A corner, then the two edges leaving it as vectors: {108, 108, 3, 3, -3, 3} has its corners
    // at (108, 108), (111, 111), (108, 114) and (105, 111).
    GlyphBox glyph;
    bool meets;
  } cases[] = {
      {"upright inside", {102, 102, 2, 0, 0, 5}, true},
      {"upright beside, sharing the edge", {110, 102, 2, 0, 0, 5}, false},
      {"turned 45 degrees, its corner past the area's corner", {111, 111, 3, 3, -3, 3}, false},
      {"turned 45 degrees, reaching in", {108, 108, 3, 3, -3, 3}, true},
      {"a sliver of width across the area", {105, 90, 0.001, 0, 0, 30}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(glyph_meets(c.glyph, area), c.meets) << c.what;
}

TEST(GlyphCut, TheInkTakesAGlyphWhoseBoxMissesTheArea) {
  // PDFium's ink of "a" at (100, 700) is covered, though the area lies
  // above the glyph's box (up to 708): the ink decides, and the b stays.
  const std::string line = "BT /F1 10 Tf 100 700 Td (ab) Tj ET";
  QPDF pdf;
  pdf.emptyPDF();
  // Each entry is a character's origin and whether its ink is covered. The origins must match
  // where the cut places the glyphs: the b follows the a by 6 pt, at 106.
  const GlyphInk ink({{100, 700, true}, {106, 700, false}});
  const std::vector<RedactArea> above = {{100, 709, 101, 710}};
  auto result = cut_content(pdf, line, QPDFObjectHandle::parse(kFonts), above, &ink);
  // ASSERT stops the test here, since the next line reads the result.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->content, "BT /F1 10 Tf 100 700 Td [-600 <62>] TJ ET");
  // The same area without the ink is the control: it shows that the ink alone made the difference
  // above. The parentheses around Cut keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(cut(line, above), (Cut{line, 0})) << "without the ink nothing is met";
}

}  // namespace
}  // namespace folvane::redact
