// The comparison against outside tools: two documents written by Ghostscript,
// read back with pdftotext, compared by us and by `diff --minimal`.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "compare/ghostscript_pages.h"
#include "core/compare/document_comparison.h"

namespace folvane::app {
namespace {

using test::OracleDocuments;

// Takes a copy and sorts that. Comparing sorted lists ignores the order of the words but still
// counts duplicates.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

QStringList tokensOf(const DocumentComparison& c, CompareKind kind) {
  QStringList out;
  for (const CompareRun& run : c.runs)
    if (run.kind == kind)
      for (const CompareToken& t : run.tokens) out << t.text;
  return out;
}

// The words of the documents are all different, so there is one minimal set of removals and
// additions, and both programs must arrive at it.
TEST(CompareOracle, RemovedAndAddedWordsMatchDiffOfPdftotextWords) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const OracleDocuments docs = test::oracleDocuments();
  const QString oldPath = folder.filePath("oud.pdf"), newPath = folder.filePath("nieuw.pdf");
  ASSERT_TRUE(test::writeGhostscriptPdf(oldPath, docs.oldPages));
  ASSERT_TRUE(test::writeGhostscriptPdf(newPath, docs.newPages));
  // Both documents have twelve pages, as one page is removed and one is added.
  const auto oldWords = test::pdftotextWords(oldPath, 12);
  const auto newWords = test::pdftotextWords(newPath, 12);
  ASSERT_TRUE(oldWords && newWords);

  CompareInput input;
  QStringList oldList, newList;
  // The comparison gets the text per page, while diff gets one flat word list and knows nothing of
  // pages.
  for (const QStringList& page : *oldWords) input.oldPages << page.join(' '), oldList << page;
  for (const QStringList& page : *newWords) input.newPages << page.join(' '), newList << page;
  const DocumentComparison result = compareDocuments(input);

  const auto tool = test::diffMinimal(folder.path(), oldList, newList);
  ASSERT_TRUE(tool);
  EXPECT_EQ(sorted(tokensOf(result, CompareKind::removed)), sorted(tool->removed));
  EXPECT_EQ(sorted(tokensOf(result, CompareKind::added)), sorted(tool->added));
  // And what was built: the replaced words and old page 5 out, the
  // replacements, the sentence and the new page in.
  EXPECT_EQ(sorted(tokensOf(result, CompareKind::removed)), sorted(docs.replaced + docs.removedPageWords));
  EXPECT_EQ(sorted(tokensOf(result, CompareKind::added)), sorted(docs.replacements + docs.inserted + docs.newPageWords));

  // Old page 4 has no partner, so old pages 5 to 8 pair with new pages 4 to 7. The extra page at
  // new index 8 makes up the difference, and from page 9 on the numbers are equal again.
  QList<ComparePagePair> expected;
  for (int p = 0; p < 4; ++p) expected.append({p, p});
  expected.append({4, std::nullopt});
  for (int p = 5; p < 9; ++p) expected.append({p, p - 1});
  expected.append({std::nullopt, 8});
  for (int p = 9; p < 12; ++p) expected.append({p, p});
  EXPECT_EQ(result.pagePairs, expected);
  EXPECT_TRUE(result.blankOldPages.isEmpty());
  EXPECT_TRUE(result.blankNewPages.isEmpty());
}

}  // namespace
}  // namespace folvane::app
