// Word-by-word comparison of two documents from the plain text of their
// pages: the changed words grouped into runs, the pages without readable
// text, and a pairing of old and new pages for showing them side by side.
// Plain values in and out, no shared state: the whole call can run on a
// background worker.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace folvane::app {

enum class CompareKind { unchanged, added, removed };

// One maximal run of non-white-space characters of a page.
struct CompareToken {
  QString text;
  int page = 0;   // 0-based page in the token's own document
  int index = 0;  // 0-based position among the tokens of that page

  friend bool operator==(const CompareToken&, const CompareToken&) = default;
};

// 1 to 100 tokens of one kind, all from one page of their document, in
// document order. Removed tokens are the old document's; added and
// unchanged tokens are the new document's.
struct CompareRun {
  CompareKind kind = CompareKind::unchanged;
  QList<CompareToken> tokens;
};

// One row of the side-by-side view: an old page, a new page, or both.
struct ComparePagePair {
  std::optional<int> oldPage;
  std::optional<int> newPage;

  friend bool operator==(const ComparePagePair&, const ComparePagePair&) = default;
};

// The page texts of both documents, element i being page i.
struct CompareInput {
  QStringList oldPages;
  QStringList newPages;
};

struct DocumentComparison {
  QList<CompareRun> runs;
  QList<int> blankOldPages;
  QList<int> blankNewPages;
  QList<ComparePagePair> pagePairs;

  // Token counts of the removed and of the added runs.
  int removed() const;
  int added() const;
  bool hasChanges() const { return removed() > 0 || added() > 0; }
};

DocumentComparison compareDocuments(const CompareInput& input);

// The tokens of one text: its maximal runs of characters outside the
// comparison's white-space set (the ECMAScript set: tab, line feed, vertical
// tab, form feed, carriage return, space, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF), as views into `text`.
QList<QStringView> compareTokenTexts(QStringView text);

}  // namespace folvane::app
