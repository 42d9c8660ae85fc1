// In-place edits of several blocks of one page on the real core, in any
// order: each edit changes the block it was given and no other, and undo
// puts back the text of each, newest first.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/async/failure_text.h"
#include "core/edit_session/edit_session.h"
#include "support/qt_app.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/text_edit_checks.h"
#include "support/text_page_pdf.h"

namespace folvane::test {
namespace {

using app::EditSession;

// Four one-line blocks far apart, each its own text object, in Helvetica,
// Times and Courier, as a producer writes them line by line.
QByteArray fourBlockPage() {
  return textPagePdf("BT /F1 14 Tf 1 0 0 1 72 760 Tm (Eerste blok) Tj ET\n"
                     "BT /F2 14 Tf 1 0 0 1 72 680 Tm (Tweede blok) Tj ET\n"
                     "BT /F3 14 Tf 1 0 0 1 72 600 Tm (Derde blok) Tj ET\n"
                     "BT /F1 14 Tf 1 0 0 1 72 520 Tm (Vierde blok) Tj ET\n",
                     {{"F1", "Helvetica"}, {"F2", "Times-Roman"}, {"F3", "Courier"}});
}

const QStringList kOriginal{QStringLiteral("Eerste blok"), QStringLiteral("Tweede blok"), QStringLiteral("Derde blok"),
                            QStringLiteral("Vierde blok")};

// The page's lines from top to bottom, as pdftotext reads the saved file.
QStringList savedLines(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
  p.waitForFinished(60000);
  QStringList lines;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
    const QString t = line.trimmed().remove(u'\f');
    if (!t.isEmpty()) lines << t;
  }
  return lines;
}

QList<app::PdfTextBlock> blocksNow(EditSession& session) {
  auto blocks = session.textBlocks(0);
  EXPECT_EQ(failureTextOf(blocks), QString());
  return blocks.resultCount() == 0 ? QList<app::PdfTextBlock>() : blocks.result();
}

QStringList firstLines(const QList<app::PdfTextBlock>& blocks) {
  QStringList lines;
  for (const app::PdfTextBlock& b : blocks) lines << QString::fromStdString(b.lines.front());
  return lines;
}

std::optional<app::PdfTextBlock> blockReading(const QList<app::PdfTextBlock>& blocks, const QString& text) {
  for (const app::PdfTextBlock& b : blocks) {
    if (!b.lines.empty() && QString::fromStdString(b.lines.front()) == text) return b;
  }
  return std::nullopt;
}

// A block not edited yet is given as read before the first edit, as the
// text layer still offers it until the page is read again: an edit
// renumbers the page's objects, and the old numbers of a later block name
// the one after it.
TEST(TextEditOrder, EachEditChangesItsOwnBlockAndUndoPutsEachBack) {
  startEngine();
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  // Block numbers are lines of the original page, top first.
  const struct {
    const char* what;
    std::vector<int> order;
  } cases[] = {
      {"first, then a later one", {0, 2}},
      {"first, then each below it", {0, 1, 2, 3}},
      {"a later one, then the first", {3, 0}},
      {"a middle one, then one after it", {1, 3}},
      {"from the bottom up", {3, 2, 1, 0}},
      {"the same block twice", {1, 1}},
      {"the same block again after another", {2, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto doc = openWritten(dir, QStringLiteral("blokken.pdf"), fourBlockPage());
    ASSERT_TRUE(doc);
    EditSession session(doc.get(), false);
    const QList<app::PdfTextBlock> before = blocksNow(session);
    QStringList expected = kOriginal;
    std::vector<std::pair<int, QString>> undoneTo;  // line and its text before each step
    for (std::size_t step = 0; step < c.order.size(); ++step) {
      const int line = c.order[step];
      const bool edited = expected[line] != kOriginal[line];
      const auto block = blockReading(edited ? blocksNow(session) : before, expected[line]);
      ASSERT_TRUE(block) << "no block reads " << expected[line].toStdString();
      const QString text = QStringLiteral("Regel %1 bewerkt (stap %2)").arg(line + 1).arg(step + 1);
      ASSERT_EQ(failureTextOf(session.editText(0, *block, text)), QString());
      undoneTo.emplace_back(line, expected[line]);
      expected[line] = text;
      const QStringList read = firstLines(blocksNow(session));
      for (const QString& e : expected) EXPECT_TRUE(read.contains(e)) << "after step " << step + 1 << ": " << e.toStdString();
      EXPECT_EQ(read.size(), expected.size());
    }
    ASSERT_EQ(failureTextOf(session.save()), QString());
    EXPECT_EQ(savedLines(doc->path()), expected);

    // Undone newest first: each step's former text comes back in its own
    // block.
    while (!undoneTo.empty()) {
      ASSERT_EQ(failureTextOf(session.undo()), QString());
      expected[undoneTo.back().first] = undoneTo.back().second;
      undoneTo.pop_back();
      const QStringList read = firstLines(blocksNow(session));
      for (const QString& e : expected) EXPECT_TRUE(read.contains(e)) << "undone to " << e.toStdString();
    }
    EXPECT_TRUE(session.textChanges().isEmpty());
    ASSERT_EQ(failureTextOf(session.save()), QString());
    EXPECT_EQ(savedLines(doc->path()), kOriginal);
  }
}

// A block read before an edit that changed it: refused, nothing changed.
TEST(TextEditOrder, ABlockWhoseTextChangedSinceItWasReadIsRefused) {
  startEngine();
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto doc = openWritten(dir, QStringLiteral("blokken.pdf"), fourBlockPage());
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  const auto block = blockReading(blocksNow(session), QStringLiteral("Tweede blok"));
  ASSERT_TRUE(block);
  ASSERT_EQ(failureTextOf(session.editText(0, *block, QStringLiteral("Twee"))), QString());
  EXPECT_EQ(failureTextOf(session.editText(0, *block, QStringLiteral("Nog eens"))),
            QStringLiteral("de tekst is intussen gewijzigd"));
  EXPECT_EQ(session.textChanges().size(), 1);
  ASSERT_EQ(failureTextOf(session.save()), QString());
  EXPECT_EQ(savedLines(doc->path()), (QStringList{QStringLiteral("Eerste blok"), QStringLiteral("Twee"),
                                                  QStringLiteral("Derde blok"), QStringLiteral("Vierde blok")}));
}

}  // namespace
}  // namespace folvane::test
