/*
 * Compares two documents at word level and returns plain values. Both texts are cut into tokens
 * numbered by one shared dictionary, the equal head and tail are set aside, and a bounded
 * shortest-edit search turns the middle into an edit script in document order. The runs and the
 * page pairing are both derived from that one script. An unchanged entry carries only the new
 * document's position, so the pairing recovers the old one by counting along.
 */
#include "core/compare/document_comparison.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace folvane::app {
namespace {

// Every character of the set is in the Basic Multilingual Plane, so a scan
// over UTF-16 code units never splits inside a surrogate pair.
bool isCompareSpace(char16_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Unicode White_Space (QChar::isSpace) and U+FEFF.
bool isBlankCharacter(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

// An empty text counts as blank, since all_of holds for no characters. isSpace() also accepts
// U+0085, which isCompareSpace() does not, so a page can be blank and still yield a token.
bool isBlankText(const QString& text) { return std::all_of(text.begin(), text.end(), isBlankCharacter); }

// The trace keeps 2d + 1 values for each distance d from 0 to 1024, at most 1025 * 1025 =
// 1,050,625 integers or about 4 MB; memory grows with the square of this limit.
constexpr int kMaxEditDistance = 1024;
constexpr int kMaxRunTokens = 100;
constexpr qint64 kMaxPairingCells = 1'000'000;

// A document's tokens with their texts replaced by numbers, equal numbers
// for equal texts across both documents, so the search compares integers.
// Equal texts also share one string.
struct Sequence {
  std::vector<CompareToken> tokens;
  std::vector<int> ids;
};

struct Dictionary {
  // The keys are views into the page strings, so those strings must outlive the dictionary and
  // stay unmodified.
  QHash<QStringView, int> ids;
  QList<QString> texts;  // by id
};

Sequence tokens(const QStringList& pages, Dictionary& dictionary) {
  QList<QList<QStringView>> pageTexts;
  pageTexts.reserve(pages.size());
  qsizetype total = 0;
  for (const QString& page : pages) {
    pageTexts.append(compareTokenTexts(page));
    total += pageTexts.last().size();
  }
  Sequence sequence;
  sequence.tokens.reserve(std::size_t(total));
  sequence.ids.reserve(std::size_t(total));
  dictionary.ids.reserve(dictionary.ids.size() + total);
  for (int page = 0; page < pageTexts.size(); ++page) {
    const QList<QStringView>& texts = pageTexts[page];
    for (int index = 0; index < texts.size(); ++index) {
      const auto found = dictionary.ids.constFind(texts[index]);
      int id;
      if (found != dictionary.ids.constEnd()) {
        id = *found;
      } else {
        id = int(dictionary.texts.size());
        dictionary.ids.insert(texts[index], id);
        dictionary.texts.append(texts[index].toString());
      }
      sequence.tokens.push_back(CompareToken{dictionary.texts[id], page, index});
      sequence.ids.push_back(id);
    }
  }
  return sequence;
}

// An entry of the edit script: the kind and the token's position in its own
// sequence (the old one for removed, the new one otherwise).
struct Entry {
  CompareKind kind;
  int position;
};

// A window [begin, end) of a sequence.
struct Span {
  const int* ids;
  int begin;
  int length;
  int at(int i) const { return ids[begin + i]; }
};

void appendAll(std::vector<Entry>& out, CompareKind kind, int begin, int length) {
  for (int i = 0; i < length; ++i) out.push_back({kind, begin + i});
}

// Walks the trace back from (n, m) and appends the script in document order.
void backtrack(const Span& x0, const Span& y0, const std::vector<std::vector<int32_t>>& trace,
               std::vector<Entry>& out) {
  std::vector<Entry> reversed;
  int x = x0.length;
  int y = y0.length;
  const int last = int(trace.size()) - 1;
  // trace[d - 1] holds the furthest x on each diagonal k = x - y after d - 1 edits, so each round
  // undoes one edit and the matches that followed it. For old "a b" and new "b c" the rounds yield
  // added c, then unchanged b and removed a; reversed, that is the script.
  for (int d = last; d >= 1; --d) {
    const std::vector<int32_t>& v = trace[d - 1];
    const int offset = d - 1;  // entry for diagonal k sits at k + offset
    const int k = x - y;
    // Must make the same choice as diff(), where a tie goes to removal. The tests for -d and d
    // come first because the neighbour beyond them has no slot in v.
    const bool down = k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset]);
    const int prevK = down ? k + 1 : k - 1;
    const int prevX = v[prevK + offset];
    const int prevY = prevX - prevK;
    while (x > prevX && y > prevY) {
      reversed.push_back({CompareKind::unchanged, y0.begin + y - 1});
      --x;
      --y;
    }
    if (down) {
      reversed.push_back({CompareKind::added, y0.begin + y - 1});
      --y;
    } else {
      reversed.push_back({CompareKind::removed, x0.begin + x - 1});
      --x;
    }
  }
  while (x > 0 && y > 0) {
    reversed.push_back({CompareKind::unchanged, y0.begin + y - 1});
    --x;
    --y;
  }
  out.insert(out.end(), reversed.rbegin(), reversed.rend());
}

// Greedy forward shortest-edit search, bounded to an edit distance of 1024;
// beyond it, every old token removed and then every new token added.
void diff(const Span& x, const Span& y, std::vector<Entry>& out) {
  const int n = x.length;
  const int m = y.length;
  if (n == 0) return appendAll(out, CompareKind::added, y.begin, m);
  if (m == 0) return appendAll(out, CompareKind::removed, x.begin, n);
  std::vector<std::vector<int32_t>> trace;
  const qint64 maxD = std::min<qint64>(qint64(n) + m, kMaxEditDistance);
  for (int d = 0; d <= maxD; ++d) {
    std::vector<int32_t> v(std::size_t(2 * d + 1));
    const std::vector<int32_t>* prev = d > 0 ? &trace.back() : nullptr;
    const int prevOffset = d - 1;
    // Each edit moves to a neighbouring diagonal, so after d edits k has the parity of d; the
    // slots in between stay zero and are not read.
    for (int k = -d; k <= d; k += 2) {
      int xi;
      if (d == 0) {
        xi = 0;
      } else if (k == -d) {
        xi = (*prev)[k + 1 + prevOffset];
      } else if (k == d) {
        xi = (*prev)[k - 1 + prevOffset] + 1;
      } else {
        const int32_t fromLeft = (*prev)[k - 1 + prevOffset];
        const int32_t fromAbove = (*prev)[k + 1 + prevOffset];
        xi = fromLeft < fromAbove ? fromAbove : fromLeft + 1;
      }
      int yi = xi - k;
      while (xi < n && yi < m && x.at(xi) == y.at(yi)) {
        ++xi;
        ++yi;
      }
      v[std::size_t(k + d)] = xi;
      if (xi >= n && yi >= m) {
        trace.push_back(std::move(v));
        return backtrack(x, y, trace, out);
      }
    }
    trace.push_back(std::move(v));
  }
  // No script within the limit: the middle is reported as fully replaced, while the head and tail
  // trimmed by entries() stay unchanged.
  appendAll(out, CompareKind::removed, x.begin, n);
  appendAll(out, CompareKind::added, y.begin, m);
}

std::vector<Entry> entries(const Sequence& a, const Sequence& b) {
  const int lengthA = int(a.ids.size());
  const int lengthB = int(b.ids.size());
  int k = 0;
  while (k < lengthA && k < lengthB && a.ids[k] == b.ids[k]) ++k;
  int i = lengthA;
  int j = lengthB;
  // The tail stops at k so that no token is counted in both head and tail: with old "x x" and new
  // "x" the head takes one x, the tail nothing, and the second old x is removed.
  while (k < i && k < j && a.ids[i - 1] == b.ids[j - 1]) {
    --i;
    --j;
  }
  std::vector<Entry> out;
  out.reserve(std::size_t(std::max(lengthA, lengthB)));
  appendAll(out, CompareKind::unchanged, 0, k);
  diff(Span{a.ids.data(), k, i - k}, Span{b.ids.data(), k, j - k}, out);
  appendAll(out, CompareKind::unchanged, j, lengthB - j);
  return out;
}

QList<CompareRun> runs(const std::vector<Entry>& list, const Sequence& a, const Sequence& b) {
  QList<CompareRun> out;
  for (const Entry& entry : list) {
    const CompareToken& token = entry.kind == CompareKind::removed ? a.tokens[entry.position] : b.tokens[entry.position];
    if (!out.isEmpty()) {
      CompareRun& last = out.last();
      // A change of kind or page starts a new run, and so does a full one: 250 unchanged tokens in
      // a row on one page become runs of 100, 100 and 50.
      if (last.kind == entry.kind && last.tokens.size() < kMaxRunTokens && last.tokens.last().page == token.page) {
        last.tokens.append(token);
        continue;
      }
    }
    out.append(CompareRun{entry.kind, {token}});
  }
  return out;
}

QList<int> blankPages(const QStringList& pages) {
  QList<int> out;
  for (int i = 0; i < pages.size(); ++i)
    if (isBlankText(pages[i])) out.append(i);
  return out;
}

QList<ComparePagePair> pairByPosition(int oldCount, int newCount) {
  QList<ComparePagePair> out;
  for (int l = 0; l < std::max(oldCount, newCount); ++l)
    out.append({l < oldCount ? std::optional<int>(l) : std::nullopt,
                l < newCount ? std::optional<int>(l) : std::nullopt});
  return out;
}

QList<ComparePagePair> pairPages(const std::vector<Entry>& list, const Sequence& a, const Sequence& b, int oldCount,
                                 int newCount) {
  // Bounds both tables below: 1000 by 1000 pages still fit, 1001 by 1000 are paired by position.
  // The product is taken in 64 bits because it can exceed an int.
  if (qint64(oldCount) * qint64(newCount) > kMaxPairingCells) return pairByPosition(oldCount, newCount);
  const std::size_t columns = std::size_t(newCount) + 1;
  // shared[o * newCount + n]: words page o of the old and page n of the new
  // document have in common.
  std::vector<int32_t> shared(std::size_t(oldCount) * std::size_t(newCount));
  std::size_t oldCursor = 0;
  std::size_t newCursor = 0;
  // Replays the script with a cursor per document, which works because it names each token of both
  // documents once and in order.
  for (const Entry& entry : list) {
    if (entry.kind == CompareKind::unchanged)
      ++shared[std::size_t(a.tokens[oldCursor].page) * std::size_t(newCount) + std::size_t(b.tokens[newCursor].page)];
    if (entry.kind != CompareKind::removed) ++newCursor;
    if (entry.kind != CompareKind::added) ++oldCursor;
  }
  const auto sharedAt = [&](int o, int n) { return shared[std::size_t(o) * std::size_t(newCount) + std::size_t(n)]; };
  std::vector<int32_t> score((std::size_t(oldCount) + 1) * columns);
  const auto s = [&](int o, int n) -> int32_t& { return score[std::size_t(o) * columns + std::size_t(n)]; };
  // s(o, n) is the best score for the old pages from o and the new pages from n, filled from the
  // end over a border of zeros. A pair earns twice its shared words plus one, so three shared
  // words give 7, and a pair without any still earns 1 and beats leaving both pages single.
  for (int o = oldCount - 1; o >= 0; --o)
    for (int n = newCount - 1; n >= 0; --n)
      s(o, n) = std::max({2 * sharedAt(o, n) + 1 + s(o + 1, n + 1), s(o + 1, n), s(o, n + 1)});
  QList<ComparePagePair> out;
  int o = 0;
  int n = 0;
  while (o < oldCount || n < newCount) {
    // Follows the recurrence forwards; on equal scores a pair comes first, then a new page alone,
    // then an old page alone.
    if (o < oldCount && n < newCount && s(o, n) == 2 * sharedAt(o, n) + 1 + s(o + 1, n + 1)) {
      out.append({o++, n++});
    } else if (o == oldCount || (n < newCount && s(o, n + 1) >= s(o + 1, n))) {
      out.append({std::nullopt, n++});
    } else {
      out.append({o++, std::nullopt});
    }
  }
  return out;
}

int countOf(const QList<CompareRun>& runs, CompareKind kind) {
  int total = 0;
  for (const CompareRun& run : runs)
    if (run.kind == kind) total += int(run.tokens.size());
  return total;
}

}  // namespace

QList<QStringView> compareTokenTexts(QStringView text) {
  QList<QStringView> out;
  // -1 means that no token is open; one still open at the end of the text is closed after the
  // loop, as no white space follows it.
  qsizetype start = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool space = isCompareSpace(text[i].unicode());
    if (space && start >= 0) {
      out.append(text.mid(start, i - start));
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  if (start >= 0) out.append(text.mid(start));
  return out;
}

int DocumentComparison::removed() const { return countOf(runs, CompareKind::removed); }
int DocumentComparison::added() const { return countOf(runs, CompareKind::added); }

DocumentComparison compareDocuments(const CompareInput& input) {
  Dictionary dictionary;
  const Sequence a = tokens(input.oldPages, dictionary);
  const Sequence b = tokens(input.newPages, dictionary);
  const std::vector<Entry> list = entries(a, b);
  DocumentComparison result;
  result.runs = runs(list, a, b);
  result.blankOldPages = blankPages(input.oldPages);
  result.blankNewPages = blankPages(input.newPages);
  result.pagePairs = pairPages(list, a, b, int(input.oldPages.size()), int(input.newPages.size()));
  return result;
}

}  // namespace folvane::app
