// The text box model: how a text change keeps the styles of untouched
// characters, how runs collapse, and how the laid-out box is cut into the
// pieces written into the PDF.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QFontInfo>

#include "core/edit_session/text_box_font.h"
#include "core/edit_session/text_placement.h"
#include "core/fonts/loaded_faces.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Exercises the text box model on small boxes in Helvetica, built from three styles: plain, bold
// and red. A test gives a box its text and per-character styles, changes it, then compares a
// compact text form of its runs, the pieces cut for the PDF and the measured size. Most cases sit
// in tables whose rows own their box, so no row sees another's changes. The expected numbers
// follow from the size and a line factor of 1.2: at 12 pt, lines lie 14.4 pt apart.
RunStyle plain() { return RunStyle{TextFont::helvetica(), false, false, false, QColor(Qt::black)}; }
// copyWith replaces only the arguments that hold a value: the first is the bold flag, the third
// the colour. The rest stay as in plain.
RunStyle bold() { return plain().copyWith(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt); }
RunStyle red() { return plain().copyWith(std::nullopt, std::nullopt, QColor(Qt::red), std::nullopt, std::nullopt); }

// The default size of 12 is tied to the 12 * 1.2 line steps in the checks below; changing it here
// breaks them.
TextPlacement box(const QString& text, double size = 12) {
  return TextPlacement(0, QRectF(0.1, 0.1, 0.1, 0.1), text, size, QColor(Qt::black), false, false,
                       TextFont::helvetica());
}

// "abcdef" with its first three characters bold.
TextPlacement halfBold() {
  TextPlacement b = box(QStringLiteral("abcdef"));
  // One style per character: six entries for six letters, which runsOf shows as "3Bk 3nk". The
  // box's own base style stays plain.
  b.setCharStyles({bold(), bold(), bold(), plain(), plain(), plain()});
  return b;
}

// Writes each run as its length, B or n for bold or not, and r or k for red or any other colour.
// Font, italic and the remaining style fields do not show, so a difference in those needs its own
// check.
QString runsOf(const TextPlacement& b) {
  QString out;
  // The effective runs also cover a box of one style, which stores no single run of its own. An
  // empty plain box therefore still reads "0nk".
  for (const TextRun& r : b.effectiveRuns()) {
    out += QString::number(r.length) + (r.style.bold ? u'B' : u'n') + (r.style.color == Qt::red ? u'r' : u'k') + u' ';
  }
  return out.trimmed();
}

// The text box's edge cases in one table: each row builds a box and acts on
// it; the runs, the pieces written into the PDF ("text@line") and the
// measured width are then checked, and within a line every piece starts
// right of the one before it on the line's one baseline.
TEST(TextBox, EdgeCases) {
  // The 25 characters split into 6 plain, 3 bold ("vet", indices 6 to 8) and 16 plain. The wrap
  // width is measured, not fixed, so the break after "wereld" does not depend on exact glyph
  // widths.
  const auto wrappedWithBoldWord = [] {
    TextPlacement b = box(QStringLiteral("Hallo vet wereld volgende"));
    QList<RunStyle> styles(b.text.size(), plain());
    for (int i = 6; i < 9; ++i) styles[i] = bold();
    b.setCharStyles(styles);
    TextPlacement firstLine = box(QStringLiteral("Hallo vet wereld"));
    // The first 16 characters keep their bold word, since bold letters have other widths and would
    // change the measured line.
    firstLine.setCharStyles(styles.mid(0, 16));
    // One point of slack keeps rounding from pushing "wereld" down, and is far too little to let
    // "volgende" in.
    b.wrapWidthPt = firstLine.measured().size.width() + 1;
    return b;
  };
  struct Case {
    const char* name;
    // A function rather than a finished box, so a row can build the box and act on it in one
    // expression.
    std::function<TextPlacement()> make;
    QString runs;
    QStringList segments;
    // Left empty where the width depends on glyphs. An empty box has the fixed width 0.6 x size,
    // so 0.6 * 12 = 7.2.
    std::optional<double> width;
  } cases[] = {
      {"typing after the bold run", [] { TextPlacement b = halfBold(); b.replaceText("abcXdef"); return b; },
       "4Bk 3nk", {"abcX@0", "def@0"}, std::nullopt},
      {"typing at 0", [] { TextPlacement b = halfBold(); b.replaceText("Xabcdef"); return b; }, "4Bk 3nk",
       {"Xabc@0", "def@0"}, std::nullopt},
      {"empty replacement", [] { TextPlacement b = halfBold(); b.replaceText(""); return b; }, "0Bk", {}, 7.2},
      {"collapse to the base style", [] { TextPlacement b = halfBold(); b.setCharStyles(QList<RunStyle>(6, red()));
         return b; }, "6nr", {"abcdef@0"}, std::nullopt},
      {"wrapped box: three pieces on line 1, one on line 2", wrappedWithBoldWord, "6nk 3Bk 16nk",
       {"Hallo @0", "vet@0", " wereld @0", "volgende@1"}, std::nullopt},
      {"spaces only", [] { return box("    "); }, "4nk", {}, std::nullopt},
      {"empty width", [] { return box(""); }, "0nk", {}, 7.2},
  };
  for (const auto& c : cases) {
    const TextPlacement b = c.make();
    EXPECT_EQ(runsOf(b), c.runs) << c.name;
    const QList<PdfSegment> segments = b.pdfSegments();
    const TextMeasure m = b.measured();
    QStringList got;
    for (int i = 0; i < segments.size(); ++i) {
      // Turns a baseline into a line number: the distance from the first baseline over the line
      // step. "volgende" lies 14.4 lower, giving 14.4 / 14.4 = 1. Rounding absorbs floating-point
      // noise.
      const int line = static_cast<int>(std::lround((segments[i].baseline - m.baseline) / (12 * 1.2)));
      got << segments[i].text + u'@' + QString::number(line);
      // An exact comparison, because pieces on one line must share the very same baseline; a piece
      // with another baseline has to start at 0.
      if (i > 0 && segments[i].baseline == segments[i - 1].baseline) {
        EXPECT_GT(segments[i].dx, segments[i - 1].dx) << c.name << ": piece " << i;
      } else {
        EXPECT_EQ(segments[i].dx, 0) << c.name << ": piece " << i << " starts its line";
      }
    }
    EXPECT_EQ(got, c.segments) << c.name;
    if (c.width) {
      EXPECT_NEAR(m.size.width(), *c.width, 1e-9) << c.name;
    }
  }
}

TEST(TextBox, TextChangesKeepTheStylesOfUntouchedCharacters) {
  struct Case {
    const char* name;
    TextPlacement start;
    QString text;
    // Without a value, inserted characters take the style of the character before them, or of the
    // first character when typed at 0.
    std::optional<RunStyle> style;
    QString runs;        // after the change
    // The bold flag of the box itself. It stays false while runs are mixed, and turns true when
    // what is left is all bold, as when "abcdef" is cut to "abc".
    bool baseBold;
  } cases[] = {
      {"typed after the bold run is bold", halfBold(), "abcXdef", std::nullopt, "4Bk 3nk", false},
      {"typed at 0 takes the first character's style", halfBold(), "Xabcdef", std::nullopt, "4Bk 3nk", false},
      {"typed at the end takes the last style", halfBold(), "abcdefX", std::nullopt, "3Bk 4nk", false},
      {"typed with a chosen style", halfBold(), "abcdeXf", red(), "3Bk 2nk 1nr 1nk", false},
      {"deleting the plain part collapses into bold", halfBold(), "abc", std::nullopt, "3Bk", true},
      {"empty replacement: the inserted style becomes the base", halfBold(), "", std::nullopt, "0Bk", true},
      {"empty replacement with a chosen style", halfBold(), "", red(), "0nr", false},
      {"one style and no chosen style: only the text", box("abc"), "abXc", std::nullopt, "4nk", false},
      {"one style and the base style chosen", box("abc"), "abXc", plain(), "4nk", false},
      {"one style, a new style typed in", box("abc"), "abXc", bold(), "2nk 1Bk 1nk", false},
      {"repeated letters: prefix and suffix never overlap", halfBold(), "abccdef", std::nullopt, "4Bk 3nk",
       false},
      {"the same text changes nothing", halfBold(), "abcdef", red(), "3Bk 3nk", false},
  };
  for (auto& c : cases) {
    // The change is found by comparing old and new text. For "abccdef" the common start "abc" and
    // common end "cdef" make 7 characters, more than the 6 of the old text, so they may not both
    // count in full. The extra c comes out bold: "4Bk 3nk".
    c.start.replaceText(c.text, c.style);
    EXPECT_EQ(c.start.text, c.text) << c.name;
    EXPECT_EQ(runsOf(c.start), c.runs) << c.name;
    EXPECT_EQ(c.start.bold, c.baseBold) << c.name;
    // Either no runs are stored or at least two. One stored run would hold the same style twice,
    // once as run and once as base.
    EXPECT_NE(c.start.runs.size(), 1) << c.name << ": a single run is kept as the base style";
  }
}

TEST(TextBox, CharacterStylesCollapseIntoTheBaseStyle) {
  TextPlacement b = halfBold();
  EXPECT_TRUE(b.mixed());
  // Positions outside the text are clamped: -5 reads the first character and 99 the last.
  EXPECT_EQ(b.styleOfChar(-5), bold());
  EXPECT_EQ(b.styleOfChar(4), plain());
  EXPECT_EQ(b.styleOfChar(99), plain());
  b.setCharStyles(QList<RunStyle>(6, red()));
  EXPECT_FALSE(b.mixed());
  EXPECT_EQ(b.baseStyle(), red());
  // Although the runs are gone, asking per character still yields six entries, filled from the
  // base style.
  EXPECT_EQ(b.charStyles(), QList<RunStyle>(6, red()));
  // An empty list for a text of six characters is accepted too and leaves one style.
  b.setCharStyles({});
  EXPECT_FALSE(b.mixed());
}

TEST(TextBox, FontsCompareByFamilyFileAndDocumentFont) {
  TextFont file = TextFont::helvetica();
  file.family = QStringLiteral("Roboto");
  file.displayFamily = QStringLiteral("folvane:roboto-bold");
  file.file = QStringLiteral("/fonts/Roboto-Bold.ttf");
  TextFont shownElsewhere = file;
  shownElsewhere.displayFamily = QStringLiteral("Roboto");
  // Two fonts that differ only in the family shown on screen count as the same font.
  EXPECT_EQ(file, shownElsewhere);
  EXPECT_NE(RunStyle{file}, RunStyle{shownElsewhere}) << "run styles also compare the shown family";
  // Going back to the standard face drops the file and replaces the file's display name with the
  // name belonging to the standard face.
  const TextFont builtin = file.asBuiltin();
  EXPECT_FALSE(builtin.file);
  EXPECT_EQ(builtin.displayFamily, "Arial");
  file.builtin = QStringLiteral("times");
  EXPECT_EQ(file.asBuiltin().displayFamily, "Times New Roman");
  file.builtin = QStringLiteral("courier");
  EXPECT_EQ(file.asBuiltin().displayFamily, "Courier New");
  // Here the display name is the ordinary "Roboto", not the "folvane:" form, and it is kept.
  EXPECT_EQ(shownElsewhere.asBuiltin().displayFamily, "Roboto");
}

// New text in a document's font is written in the font file found for it,
// named as the screen draws it, or else in the standard face under its own
// name; never in the document's font itself.
TEST(TextBox, NewTextIsWrittenInTheFontItIsShownIn) {
  const QString nimbus = QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf");
  // The face must be loaded before the family name can be taken from it; the check below expects
  // "Nimbus Roman", not the document's "Nimbus Roman No9 L".
  ASSERT_TRUE(fonts::loadFaceFile(nimbus));
  TextFont found;
  found.family = QStringLiteral("Nimbus Roman No9 L");
  found.displayFamily = fonts::kFilePrefix + nimbus;
  found.file = nimbus;
  found.docFontKey = QStringLiteral("F1");
  found.builtin = QStringLiteral("times");
  const TextFont fromFile = found.forNewText();
  EXPECT_EQ(fromFile.family, "Nimbus Roman");
  EXPECT_EQ(fromFile.file, found.file);
  EXPECT_EQ(fromFile.displayFamily, found.displayFamily);
  // Without the document font's key the new text no longer points at the font inside the document.
  EXPECT_FALSE(fromFile.docFontKey);

  const struct {
    const char* builtin;
    const char* family;
    const char* display;
    const char* drawnIn;
  } standard[] = {{"times", "Times", "Times New Roman", "Nimbus Roman"},
                  {"courier", "Courier", "Courier New", "Nimbus Mono PS"},
                  {nullptr, "Helvetica", "Arial", "Nimbus Sans"}};
  for (const auto& c : standard) {
    TextFont document;
    document.family = QStringLiteral("CMR10");
    // The same display name in all three rows, so the Courier and Helvetica rows show that it is
    // derived from the standard face and not carried over.
    document.displayFamily = QStringLiteral("Times New Roman");
    document.docFontKey = QStringLiteral("F2");
    // The row without a name leaves the default in place, which must come out as Helvetica.
    if (c.builtin) document.builtin = QString::fromLatin1(c.builtin);
    const TextFont written = document.forNewText();
    EXPECT_EQ(written.family, c.family);
    EXPECT_EQ(written.displayFamily, c.display);
    EXPECT_EQ(written.builtin, document.builtin);
    EXPECT_FALSE(written.docFontKey || written.file);
    // The editor draws a standard face in the face of its measure the
    // readers draw the saved standard font in (fonts-urw-base35).
    EXPECT_EQ(QFontInfo(textBoxFont(written, false, false, 12)).family().section(QStringLiteral(" ["), 0, 0), c.drawnIn)
        << c.family;
  }
}

TEST(TextBox, SegmentsForThePdf) {
  // A wrapped two-line box with a bold word in the middle of its first line.
  TextPlacement wrapped = box(QStringLiteral("Hallo vet wereld volgende"));
  QList<RunStyle> styles(wrapped.text.size(), plain());
  for (int i = 6; i < 9; ++i) styles[i] = bold();
  wrapped.setCharStyles(styles);
  {
    // Just wide enough for the first three words.
    TextPlacement firstLine = box(QStringLiteral("Hallo vet wereld"));
    firstLine.setCharStyles(styles.mid(0, 16));
    wrapped.wrapWidthPt = firstLine.measured().size.width() + 1;
  }
  const QList<PdfSegment> segments = wrapped.pdfSegments();
  // Stops the test on a wrong count, since the checks below index all four pieces.
  ASSERT_EQ(segments.size(), 4);
  const QStringList texts{"Hallo ", "vet", " wereld ", "volgende"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(segments[i].text, texts[i]);
  EXPECT_EQ(segments[1].style, bold());
  EXPECT_EQ(segments[2].style, plain());
  // dx is counted from the start of the piece's own line, so it grows within the first line and
  // returns to 0 for "volgende".
  EXPECT_EQ(segments[0].dx, 0);
  EXPECT_GT(segments[1].dx, segments[0].dx);
  EXPECT_GT(segments[2].dx, segments[1].dx);
  EXPECT_EQ(segments[3].dx, 0);
  EXPECT_EQ(segments[0].baseline, segments[1].baseline);
  EXPECT_EQ(segments[1].baseline, segments[2].baseline);
  // One line further is 12 * 1.2 = 14.4 pt.
  EXPECT_NEAR(segments[3].baseline - segments[0].baseline, 12 * 1.2, 1e-6);
  // The first baseline falls within the first line's own height, between 0 and 14.4.
  EXPECT_GT(segments[0].baseline, 0);
  EXPECT_LT(segments[0].baseline, 12 * 1.2);

  struct Case {
    const char* name;
    QString text;
    // Lines holding only spaces yield no piece, whereas spaces next to letters are kept inside
    // theirs.
    QStringList texts;
  } cases[] = {
      {"spaces only", "   ", {}},
      {"spaces and line breaks", "  \n \n", {}},
      {"empty", "", {}},
      {"a line break ends a piece and is not written", "ab\ncd", {"ab", "cd"}},
      {"blank lines keep their place", "ab\n\ncd", {"ab", "cd"}},
      {"leading and trailing spaces stay with their piece", "  ab  ", {"  ab  "}},
  };
  for (const auto& c : cases) {
    const QList<PdfSegment> got = box(c.text).pdfSegments();
    QStringList gotTexts;
    for (const PdfSegment& s : got) gotTexts << s.text;
    EXPECT_EQ(gotTexts, c.texts) << c.name;
  }
  const QList<PdfSegment> blank = box(QStringLiteral("ab\n\ncd")).pdfSegments();
  ASSERT_EQ(blank.size(), 2);
  EXPECT_NEAR(blank[1].baseline - blank[0].baseline, 2 * 12 * 1.2, 1e-6);
}

TEST(TextBox, Measures) {
  struct Case {
    const char* name;
    TextPlacement b;
    std::optional<double> width;  // exact when given
    // Lines x size x factor, plus what the font's own line sticks out below the last one. At 20 pt
    // that is 24 + (28 - 24) = 28.
    double height;
  } cases[] = {
      // Helvetica is drawn in Nimbus Sans, whose own line (28 at 20 pt, 14 at
      // 10 pt) is taller than the box's: the last line hangs below by the
      // whole points of the difference.
      {"empty box: 0.6 x size wide, one line", box("", 20), 12, 24 + 4},
      {"wrap width is the width", [] {
         TextPlacement b = box("een twee drie", 10);
         // Far wider than the text at 10 pt, yet the box reports the full 300, not the width of
         // its words.
         b.wrapWidthPt = 300;
         return b;
       }(), 300, 12 + 2},
      {"an empty wrap width: one character per line", [] {
         TextPlacement b = box("ab", 10);
         // Zero is a set width, not a missing one. Each line still takes one character, so "ab"
         // fills two lines: 2 * 12 + 2 = 26.
         b.wrapWidthPt = 0;
         return b;
       }(), 0, 24 + 2},
      {"line factor", [] {
         TextPlacement b = box("a\nb\nc", 10);
         // Three lines of 10 * 2 make 60. Nothing is added, because the font's line of 14 fits
         // within the box's 20.
         b.lineFactor = 2;
         return b;
       }(), std::nullopt, 60},
  };
  for (const auto& c : cases) {
    const TextMeasure m = c.b.measured();
    if (c.width) {
      EXPECT_NEAR(m.size.width(), *c.width, 1e-9) << c.name;
    }
    EXPECT_NEAR(m.size.height(), c.height, 1e-9) << c.name;
    EXPECT_GT(m.baseline, 0) << c.name;
  }
  // Widths scale with the size (no hinting).
  const double small = box("Schaal mij", 10).measured().size.width();
  const double large = box("Schaal mij", 40).measured().size.width();
  // Four times the size must give four times the width; widths rounded to whole pixels per glyph
  // would drift from that.
  EXPECT_NEAR(large / small, 4, 0.02);
}

}  // namespace
}  // namespace folvane::app
