// Short lines of code in a pdfTeX manual (CMTT10, page 32 of Debian's
// nettle manual), clicked with the text tool as a user clicks them: a line
// of one word, a continuation line standing far right of its block's left
// end, a line that runs past the text's right margin, a line inside a block
// of several, a line whose next line at its left end lies two lines down
// (its line distance is two lines). Each opens in the editor on that line's
// text alone, drawn as one line where the page draws it and as wide, within
// a character (a cell of 0.525 em), with no empty line before it: the
// editor's box starts no higher than a line of text above the baseline. The
// same in a narrower window, where the page is drawn smaller.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "editor_as_written_window/editor_window.h"
#include "support/text_edit_checks.h"

namespace folvane::test {
namespace {

struct TypewriterLine {
  const char* word;  // a word of the line (the first of its kind on the page), clicked at its middle
  const char* line;  // the line's text, as the editor opens on it
  double above = 3;  // points over the baseline the click lands (dots lie on it)
};

// CMTT10 as the manual sets its code, in points.
constexpr double kCodeSize = 10.9091;

constexpr TypewriterLine kLines[] = {
    {"...", "...", 1},                                                        // one word, the block's first line
    {"hash[BLOWFISH_BCRYPT_HASH_SIZE];", "char hash[BLOWFISH_BCRYPT_HASH_SIZE];"},  // inside a block
    {"password,", "sizeof(password) - 1, password,"},                           // far right of the block's left end
    {"salt);", "sizeof(scheme) - 1, scheme, 10, salt);"},                       // past the right margin
    {"(result)", "if (result)"},                                                // short, after a longer line
    {"hash);", "printf(\"%s\\n\", hash);"},                                     // indented under "if"
    {"else", "else"},                                                           // one word inside a block
    {"hash))", "sizeof(hash) - 1, hash))"},                                     // a continuation near the middle
    {"correct.\");", "printf(\"Password is correct.\");"},                     // "else" between it and the next at its left
};

// Where a word stands on the page: its box's left and right, in points.
std::pair<double, double> wordSpan(const QString& pdf, const QString& word) {
  const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  const QRegularExpression box(QStringLiteral(R"rx(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">%1</word>)rx")
                                   .arg(QRegularExpression::escape(word.toHtmlEscaped())));
  const auto m = box.match(html);
  if (!m.hasMatch()) {
    ADD_FAILURE() << "no word " << word.toStdString();
    return {0, 0};
  }
  return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

void clickEachLine(int windowWidth) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString pdf = manualPage(home, QStringLiteral("/usr/share/doc/nettle-dev/nettle.pdf.gz"), 32);
  ASSERT_FALSE(pdf.isEmpty());
  const auto [ascent, descent] = descriptorHeights(pdf, QStringLiteral("CMTT10"));
  const double cell = 0.525 * 10;
  EditorWindow w;
  w.open(home, pdf, QSizeF(612, 792), windowWidth);
  if (::testing::Test::HasFatalFailure()) return;
  for (const TypewriterLine& c : kLines) {
    SCOPED_TRACE(c.line);
    const QString word = QString::fromUtf8(c.word);
    const auto [from, to] = wordSpan(pdf, word);
    const QList<std::pair<double, double>> written = popplerLine(pdf, popplerTop(pdf, word));
    ASSERT_FALSE(written.isEmpty());
    const double baseline = popplerBaseline(pdf, word, ascent, descent);
    QQuickItem* field = w.edit((from + to) / 2, baseline, c.above);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QString::fromUtf8(c.line));
    const auto drawn = drawnLines(field, w.page, w.pagePt.width());
    const auto lefts = drawnLefts(field, w.page, w.pagePt.width());
    QStringList shown;
    for (const auto& [text, width] : drawn) shown << u'"' + text + u'"';
    ASSERT_EQ(drawn.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(drawn.first().first, QString::fromUtf8(c.line));
    EXPECT_NEAR(lefts.first().second, written.first().first, cell);
    EXPECT_NEAR(drawn.first().second, written.last().second - written.first().first, cell);
    EXPECT_NEAR(w.baselines(field).value(0), baseline, 1.0);
    // Over the baseline the box holds a line of text (1.2 em) and its
    // 3 pixels of margin, no more.
    const double margin = 3.0 / w.page->height() * w.pagePt.height();
    EXPECT_LE(baseline - w.boxTop(field), 1.2 * kCodeSize + margin) << "room above the line's baseline";
    QTest::keyClick(w.window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window, "inlineTextField") == nullptr; }));
    QTest::qWait(300);
  }
}

// The page drawn large (a wide window) and small (a narrow one): the
// editor's face is laid out at other whole pixel sizes.
TEST(TypewriterLinesWindow, EachShortCodeLineOpensAsOneLineWhereAndAsWideAsWritten) { clickEachLine(1360); }
TEST(TypewriterLinesWindow, EachShortCodeLineOpensAsWrittenInANarrowWindow) { clickEachLine(900); }

}  // namespace
}  // namespace folvane::test
