// The editor of existing text in the program window on a real X server shows
// what the edit will write: a code line of a pdfTeX manual (CMTT10, Debian's
// nettle manual) is drawn in a fixed-pitch face while typing, every edited
// line's first baseline lies on the page text's own (as poppler places it:
// the CMTT line, Times 12 pt and Helvetica 11 pt lines), and a block of two
// Courier lines 20 pt apart is shown as the two lines 20 pt apart that are
// saved. The missing-font dialog of the code line is driven by keys alone.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "editor_as_written_window/editor_window.h"
#include "support/each_case_alone.h"
#include "support/fake_web_fonts.h"
#include "support/font_checks.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"
#include "support/test_services.h"

namespace folvane::test {
namespace {

// A page by reportlab: a Times 12 pt line, a Helvetica 11 pt line, and a
// block of two Courier 14 pt lines 20 pt apart.
QString standardLinesPage(const QTemporaryDir& dir) {
  static const char* script = R"(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842), invariant=1)
c.setFont("Times-Roman", 12)
c.drawString(72, 742, "Een regel in Times, twaalf punten")
c.setFont("Helvetica", 11)
c.drawString(72, 642, "Een regel in Helvetica, elf punten")
c.setFont("Courier", 14)
c.drawString(72, 542, "Courier, eerste regel van het blok")
c.drawString(72, 522, "en de tweede regel eronder")
c.save()
)";
  const QString pdf = dir.filePath(QStringLiteral("regels.pdf"));
  int code = -1;
  const QString said = toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), pdf}, &code);
  EXPECT_EQ(code, 0) << said.toStdString();
  return pdf;
}

// Lines in the standard faces: a Times 12 pt and a Helvetica 11 pt line
// are edited on their own baselines (where reportlab wrote them), and a
// block of two Courier lines 20 pt apart is shown as those two lines.
TEST(EditorAsWrittenWindow, StandardLinesLieOnTheirBaselinesAndABlockKeepsItsLines) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString pdf = standardLinesPage(home);
  EditorWindow w;
  w.open(home, pdf, QSizeF(595, 842));
  if (HasFatalFailure()) return;
  for (const double baseline : {100.0, 200.0}) {
    SCOPED_TRACE(baseline);
    QQuickItem* field = w.edit(100, baseline);
    ASSERT_NE(field, nullptr);
    const QList<double> shown = w.baselines(field);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NEAR(shown.first(), baseline, 1.0);
    QTest::keyClick(w.window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window, "inlineTextField") == nullptr; }));
    QTest::qWait(300);
  }
  QQuickItem* field = w.edit(100, 300);
  ASSERT_NE(field, nullptr);
  const QList<double> block = w.baselines(field);
  ASSERT_EQ(block.size(), 2) << field->property("text").toString().toStdString();
  EXPECT_NEAR(block[0], 300, 1.0);
  EXPECT_NEAR(block[1], 320, 1.0);
}

// The CMTT10 code line of a pdfTeX manual: drawn in a fixed-pitch face
// while typing, on its baseline as poppler places it; then the
// missing-font dialog for a letter its subset lacks, by keys alone.
TEST(EditorAsWrittenWindow, ACodeLineIsTypedFixedPitchOnItsBaselineAndTheDialogTakesKeys) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  app::test::FakeHttpsServer server;
  app::test::FakeWebFonts webFonts(server);
  ASSERT_TRUE(server.listen());
  app::test::TestServicesFile services(QMap<QString, QString>{{"webFonts", server.origin()}});
  const QString pdf = nettlePage(home);
  ASSERT_FALSE(pdf.isEmpty());
  const auto [ascent, descent] = descriptorHeights(pdf, QStringLiteral("CMTT10"));
  const double written = popplerBaseline(pdf, QStringLiteral("#include"), ascent, descent);
  EditorWindow w;
  w.open(home, pdf, QSizeF(612, 792));
  if (HasFatalFailure()) return;
  QQuickItem* field = w.edit(140, written);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->property("text").toString().startsWith(QStringLiteral("#include <stdio.h>")))
      << field->property("text").toString().toStdString();
  // Shorter than the block's lines: one line (Nimbus Mono, Courier's
  // measure, is wider than CMTT).
  typeAsKeys(w.window, QStringLiteral("#include <io.h>"));
  QTest::qWait(200);
  const QFont typing = field->property("font").value<QFont>();
  EXPECT_TRUE(QFontInfo(typing).fixedPitch()) << QFontInfo(typing).family().toStdString();
  EXPECT_DOUBLE_EQ(QFontMetricsF(typing).horizontalAdvance(QStringLiteral("iiiii")),
                   QFontMetricsF(typing).horizontalAdvance(QStringLiteral("MMMMM")));
  const QList<double> shown = w.baselines(field);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_NEAR(shown.first(), written, 1.0);

  // Letters the embedded subset lacks: the dialog, by keys alone, with a
  // web font service that offers the family. Tab reaches every choice and
  // "Annuleren"; Enter on "Annuleren" closes it and typing goes on; Enter
  // on a choice takes it.
  const QString family = shownText(w.window, "fontChipText").section(QStringLiteral(" · "), 0, 0);
  webFonts.offer(family);
  typeAsKeys(w.window, QStringLiteral(" é"));
  const QString typed = QStringLiteral("#include <io.h> é");
  ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == typed; }));
  const auto dialogShown = [&] { return shownItem(w.window, "choice-builtin") != nullptr; };
  QTest::keyClick(w.window, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil(dialogShown, kCoreTimeoutMs)) << "no dialog";
  ASSERT_NE(shownItem(w.window, "choice-same"), nullptr) << family.toStdString() << " not offered";
  QTest::qWait(400);  // the dialog's opening
  QStringList reached;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(w.window, Qt::Key_Tab);
    if (!reached.contains(w.focused())) reached << w.focused();
  }
  // Every choice and "Annuleren", in whatever order the focus starts.
  reached.sort();
  EXPECT_EQ(reached, (QStringList{QStringLiteral("choice-builtin"), QStringLiteral("choice-same"),
                                  QStringLiteral("missingFontCancel")}));
  for (int i = 0; i < 6 && w.focused() != QStringLiteral("missingFontCancel"); ++i) QTest::keyClick(w.window, Qt::Key_Tab);
  QTest::keyClick(w.window, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return !dialogShown(); })) << "Enter did not press \"Annuleren\"";
  QTest::qWait(300);
  field = shownItem(w.window, "inlineTextField");
  ASSERT_NE(field, nullptr) << "the edit ended";
  EXPECT_EQ(field->property("text").toString(), typed);

  QTest::keyClick(w.window, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil(dialogShown, kCoreTimeoutMs)) << "no dialog";
  QTest::qWait(400);
  for (int i = 0; i < 6 && w.focused() != QStringLiteral("choice-builtin"); ++i) QTest::keyClick(w.window, Qt::Key_Tab);
  ASSERT_EQ(w.focused(), QStringLiteral("choice-builtin"));
  QTest::keyClick(w.window, Qt::Key_Return);
  EXPECT_TRUE(spinUntil([&] { return !dialogShown(); })) << "Enter did not take the standard face";
}


// Code in CMTT10 (Debian's nettle manual): a click on a line of a code
// block opens that line alone, drawn on one line as wide as the page draws
// it, within a character (a cell, 0.525 em); a line typed into is as wide,
// while typing, as the saved page writes it.
TEST(EditorAsWrittenWindow, ATypewriterLineOpensAloneAsWideAsItIsWritten) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString pdf = nettlePage(home);
  ASSERT_FALSE(pdf.isEmpty());
  const auto [ascent, descent] = descriptorHeights(pdf, QStringLiteral("CMTT10"));
  const double cell = 0.525 * 10;
  struct Case {
    const char* word;  // the line's first word
    double x;          // where it is clicked, points from the page's left
    const char* line;  // what the editor opens on
  };
  const Case cases[] = {
      {"display_hex(unsigned", 121, "display_hex(unsigned length, uint8_t *data)"},  // the first of two lines
      {"{", 121, "{"},                                                                  // a short last line
      {"struct", 133, "struct sha1_ctx ctx;"},                                          // the first of three
      {"buffer[BUF_SIZE];", 180, "uint8_t buffer[BUF_SIZE];"},                           // the middle one
  };
  EditorWindow w;
  w.open(home, pdf, QSizeF(612, 792));
  if (HasFatalFailure()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const QString word = QString::fromUtf8(c.word);
    const double baseline = popplerBaseline(pdf, word, ascent, descent);
    const QList<std::pair<double, double>> own = popplerLine(pdf, popplerTop(pdf, word));
    ASSERT_FALSE(own.isEmpty());
    QQuickItem* field = w.edit(c.x, baseline);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QString::fromUtf8(c.line));
    const auto drawn = drawnLines(field, w.page, w.pagePt.width());
    ASSERT_EQ(drawn.size(), 1) << drawn.value(0).first.toStdString() << " | " << drawn.value(1).first.toStdString();
    EXPECT_EQ(drawn.first().first, QString::fromUtf8(c.line));
    EXPECT_NEAR(drawn.first().second, own.last().second - own.first().first, cell);
    EXPECT_NEAR(w.baselines(field).value(0), baseline, 1.0);
    QTest::keyClick(w.window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window, "inlineTextField") == nullptr; }));
    QTest::qWait(300);
  }

  // Typed into, then saved: the line the page holds is as wide as the
  // editor drew it.
  const double top = popplerTop(pdf, QStringLiteral("struct"));
  QQuickItem* field = w.edit(133, popplerBaseline(pdf, QStringLiteral("struct"), ascent, descent));
  ASSERT_NE(field, nullptr);
  typeAsKeys(w.window, QStringLiteral("struct sha1_ctx context;"));
  QTest::qWait(300);
  const auto typed = drawnLines(field, w.page, w.pagePt.width());
  ASSERT_EQ(typed.size(), 1);
  ASSERT_EQ(field->property("text").toString(), QStringLiteral("struct sha1_ctx context;"));
  const double stretch = shownItem(w.window, "textInlineEditor")->property("stretch").toDouble();
  EXPECT_LT(stretch, 0.95);  // CMTT's cell is narrower than the fixed-pitch face's
  QTest::keyClick(w.window, Qt::Key_Return, Qt::ControlModifier);
  // Until the page shows the edit, its text is drawn as wide as the editor
  // drew it.
  QQuickItem* pending = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (pending = shownItem(w.window, "pendingTextBox")) != nullptr; }, kCoreTimeoutMs));
  EXPECT_NEAR(pending->property("stretch").toDouble(), stretch, 1e-6);
  ASSERT_TRUE(spinUntil([&] { return shownItem(w.window, "inlineTextField") == nullptr; }, kCoreTimeoutMs))
      << shownText(w.window, "viewerNotice").toStdString() << (shownItem(w.window, "choice-builtin") ? " dialog" : "");
  w.save();
  if (HasFatalFailure()) return;
  const QList<std::pair<double, double>> saved = popplerLine(w.saved, top);
  ASSERT_EQ(saved.size(), 3);
  EXPECT_NEAR(typed.first().second, saved.last().second - saved.first().first, cell);
}

// A page by reportlab with three blocks of three Helvetica 11 pt lines
// 14 pt apart: one with every line at 72 pt, one with a hanging indent (its
// further lines at 90 pt), one with its first line indented (at 100 pt).
// The script prints texts to type: words measured in Helvetica so that
// "well-known" runs past the first block's first line's end (a break after
// its hyphen would keep "well-" on that line; an edit breaks at white space
// only), a text that starts with spaces, and one with double spaces.
std::pair<QString, QStringList> wrappingPage(const QTemporaryDir& dir) {
  static const char* script = R"(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase.pdfmetrics import stringWidth
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842), invariant=1)
c.setFont("Helvetica", 11)
w = lambda s: stringWidth(s, "Helvetica", 11)
plain = ["Dit is de eerste regel van een blok tekst in Helvetica,",
         "de tweede regel loopt bijna even ver door naar rechts,",
         "en de derde regel sluit het blok af."]
hanging = ["Een blok met een hangende inspringing: de eerste regel",
           "begint verder links dan de regels die erop volgen,",
           "zoals in een lijst met uitleg."]
indented = ["Een alinea met een ingesprongen eerste regel, zoals",
            "een boek die zet, en verdere regels die links beginnen",
            "waar de kantlijn van de pagina ligt."]
for i, line in enumerate(plain):
    c.drawString(72, 742 - 14 * i, line)
for i, line in enumerate(hanging):
    c.drawString(72 if i == 0 else 90, 600 - 14 * i, line)
for i, line in enumerate(indented):
    c.drawString(100 if i == 0 else 72, 460 - 14 * i, line)
c.save()
room = max(w(l) for l in plain) + 0.5
words, fillers = [], ["een", "regel", "vol", "met", "woorden", "die", "samen", "lopen", "tot", "aan"]
short = ["", "a", "en", "of", "de", "het", "over"]
found = None
while found is None and len(words) < 40:
    for extra in short:
        p = " ".join(words + ([extra] if extra else []))
        if w(p + " well-") <= room - 3 and w(p + " well-known") >= room + 3:
            found = p
            break
    words.append(fillers[len(words) % len(fillers)])
print(found + " well-known woorden die verder lopen op de volgende regel en nog een regel erna.")
print("   Drie spaties vooraf: een edit schrijft ze niet, de eerste regel begint waar hij begon, de andere regels op de kantlijn.")
print("Een blok met een hangende inspringing, nu  met  twee spaties tussen enkele woorden en een langere tekst die over drie regels loopt tot aan het einde van het blok.")
)";
  const QString pdf = dir.filePath(QStringLiteral("afbreken.pdf"));
  int code = -1;
  const QString said = toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), pdf}, &code);
  EXPECT_EQ(code, 0) << said.toStdString();
  return {pdf, said.trimmed().split(u'\n')};
}

// poppler's lines of the page whose tops lie in [from, to) points from the
// page's top: each line's words joined by spaces and its left end.
QList<std::pair<QString, double>> popplerLines(const QString& pdf, double from, double to) {
  static const QRegularExpression box(
      QStringLiteral(R"rx(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)rx"));
  struct Word {
    double top, left;
    QString text;
  };
  QList<Word> words;
  const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  for (auto it = box.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const double top = m.captured(2).toDouble();
    if (top >= from && top < to) words.append({top, m.captured(1).toDouble(), m.captured(3)});
  }
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return std::abs(a.top - b.top) > 1.0 ? a.top < b.top : a.left < b.left;
  });
  QList<std::pair<QString, double>> lines;
  double top = -1e9;
  for (const Word& word : words) {
    if (std::abs(word.top - top) > 1.0) {
      lines.append({word.text, word.left});
      top = word.top;
    } else {
      lines.back().first += u' ' + word.text;
    }
  }
  return lines;
}

// A block typed into so that it wraps: the editor shows, line by line,
// what the saved page holds (as poppler reads it): the same words on each
// line, a hyphenated word kept whole, and each line at its own left end
// (a hanging indent's further lines at theirs), within a point.
TEST(EditorAsWrittenWindow, ATypedBlockWrapsAsTheSavedPageHoldsIt) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const auto [pdf, typed] = wrappingPage(home);
  ASSERT_EQ(typed.size(), 3) << typed.join(u'|').toStdString();
  struct Case {
    const char* name;
    double x, baseline;  // where the block is clicked, points from the page's top-left
    double from, to;     // the tops of its lines on the saved page
    QString text;
  };
  const Case cases[] = {
      {"inner hyphen", 120, 100, 90, 230, typed[0]},
      {"hanging indent", 120, 242, 230, 370, typed[2]},
      {"indented first line, typed after spaces", 120, 382, 370, 520, typed[1]},
  };
  EditorWindow w;
  w.open(home, pdf, QSizeF(595, 842));
  if (HasFatalFailure()) return;
  QList<QList<std::pair<QString, double>>> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickItem* field = w.edit(c.x, c.baseline);
    ASSERT_NE(field, nullptr);
    typeAsKeys(w.window, c.text);
    ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == c.text; }));
    QTest::qWait(300);
    shown.append(drawnLefts(field, w.page, w.pagePt.width()));
    QTest::keyClick(w.window, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window, "inlineTextField") == nullptr; }, kCoreTimeoutMs))
        << shownText(w.window, "viewerNotice").toStdString();
    // The page drawn again with the edit, and its blocks read again.
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window, "pendingTextBox") == nullptr; }, kCoreTimeoutMs));
    QTest::qWait(1000);
  }
  w.save();
  if (HasFatalFailure()) return;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto saved = popplerLines(w.saved, c.from, c.to);
    ASSERT_GE(saved.size(), 3);
    ASSERT_EQ(shown[i].size(), saved.size()) << shown[i].value(0).first.toStdString() << " | " << shown[i].value(1).first.toStdString();
    for (qsizetype l = 0; l < saved.size(); ++l) {
      EXPECT_EQ(shown[i][l].first.toStdString(), saved[l].first.toStdString()) << "line " << l;
      EXPECT_NEAR(shown[i][l].second, saved[l].second, 1.0) << "line " << l;
    }
  }
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
