/*
 * Links the comparison's tokens to the words they came from. The first function cuts each page's
 * words into tokens and records the word behind each one; the second follows that record back from
 * changed tokens to rectangles. Both must be given the same pages, or the indexes no longer match.
 */
#include "core/compare/comparison_marks.h"

#include <QSet>

namespace folvane::app {

ComparedText comparedText(const QList<PageWords>& pages) {
  ComparedText out;
  out.pageTexts.reserve(pages.size());
  out.tokenWords.reserve(pages.size());
  for (const PageWords& words : pages) {
    QStringList tokens;
    QList<int> tokenWords;
    for (int w = 0; w < words.size(); ++w) {
      const QString text = fromWire(words[w].match);
      for (const QStringView piece : compareTokenTexts(text)) {
        tokens << piece.toString();
        tokenWords << w;
      }
    }
    // The list runs parallel to the tokens: the words "a" and "b", U+FEFF, "c" give the text "a b
    // c" and the indexes 0, 1, 1.
    out.pageTexts << tokens.join(u' ');
    out.tokenWords << tokenWords;
  }
  return out;
}

HighlightMarks comparisonMarks(const DocumentComparison& comparison, CompareKind kind,
                               const QList<PageWords>& pages, const ComparedText& text) {
  HighlightMarks marks;
  QHash<int, QSet<int>> marked;  // page → words already marked
  for (const CompareRun& run : comparison.runs) {
    if (run.kind != kind) continue;
    for (const CompareToken& token : run.tokens) {
      if (token.page < 0 || token.page >= text.tokenWords.size() || token.page >= pages.size()) continue;
      const QList<int>& tokenWords = text.tokenWords[token.page];
      if (token.index < 0 || token.index >= tokenWords.size()) continue;
      const int word = tokenWords[token.index];
      const PageWords& words = pages[token.page];
      if (word >= words.size()) continue;
      QSet<int>& done = marked[token.page];
      // Tokens 1 and 2 of that example share word 1, whose rectangles are added for the first of
      // them only.
      if (done.contains(word)) continue;
      done.insert(word);
      QList<QRectF>& list = marks[token.page];
      for (const PdfNormRect& r : words[word].rects)
        list.append(QRectF(QPointF(r.x, r.y), QPointF(double(r.x) + r.w, double(r.y) + r.h)));
    }
  }
  // A word without rectangles still creates its page's entry, so empty lists are removed; a page
  // in the result then has at least one mark.
  for (auto it = marks.begin(); it != marks.end();) it = it->isEmpty() ? marks.erase(it) : std::next(it);
  return marks;
}

}  // namespace folvane::app
