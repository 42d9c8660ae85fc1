// Word-by-word comparison: the documented cases as a table, the run and page
// pairing rules, and a seeded property test against a brute-force longest
// common subsequence.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "core/compare/document_comparison.h"

namespace folvane::app {
namespace {

using Kind = CompareKind;

// The entry list behind the runs, as (kind, text) pairs.
struct Flat {
  Kind kind;
  QString text;
  int page;
  int index;
  friend bool operator==(const Flat&, const Flat&) = default;
};

// Drops the run boundaries, so a table of expected words does not depend on where runs are split;
// the splitting has its own test below.
std::vector<Flat> flatten(const DocumentComparison& c) {
  std::vector<Flat> out;
  for (const CompareRun& run : c.runs)
    for (const CompareToken& t : run.tokens) out.push_back({run.kind, t.text, t.page, t.index});
  return out;
}

// Writes a sign before each word, so a replaced b becomes "-b +x". Passing both values to one
// arg() call keeps a "%1" inside a word from being filled in as a placeholder.
QString describe(const std::vector<Flat>& entries) {
  QStringList parts;
  for (const Flat& e : entries)
    parts << QStringLiteral("%1%2").arg(e.kind == Kind::added ? "+" : e.kind == Kind::removed ? "-" : "=", e.text);
  return parts.join(' ');
}

// Page numbers are 0-based and a missing side is written as "-": "(1,-)" is an old page 1 without
// a counterpart.
QString describe(const QList<ComparePagePair>& pairs) {
  QStringList parts;
  for (const ComparePagePair& p : pairs)
    parts << QStringLiteral("(%1,%2)").arg(p.oldPage ? QString::number(*p.oldPage) : "-",
                                            p.newPage ? QString::number(*p.newPage) : "-");
  return parts.join(' ');
}

// One row of the table. The expected values are in the notation of the two describe() functions,
// so a failure prints as a readable line.
struct Case {
  const char* name;
  QStringList oldPages;
  QStringList newPages;
  QString entries;  // "=a -b +x"
  QString pairs;
  // Indexes of the pages that yield no word, which includes pages holding only white space.
  QList<int> blankOld;
  QList<int> blankNew;
};

TEST(CompareDocuments, DocumentedCases) {
  // White space beyond ASCII. The byte order mark counts too: a page holding nothing else is
  // expected to be blank.
  const QChar nbsp(0x00A0), bom(0xFEFF), ideographic(0x3000), lineSep(0x2028), narrow(0x202F);
  const std::vector<Case> cases = {
      {"identical", {"een twee", "drie"}, {"een twee", "drie"}, "=een =twee =drie", "(0,0) (1,1)", {}, {}},
      {"old empty", {""}, {"a b"}, "+a +b", "(0,0)", {0}, {}},
      {"new empty", {"a b"}, {"  "}, "-a -b", "(0,0)", {}, {0}},
      {"no text at all, longer new", {"", " \n"}, {"", "\t", QString(bom)}, "", "(0,0) (1,1) (-,2)", {0, 1}, {0, 1, 2}},
      {"no text at all, longer old", {"", "", ""}, {""}, "", "(0,0) (1,-) (2,-)", {0, 1, 2}, {0}},
      {"white space only", {"a  b\n\nc"}, {" a b\r\nc\t"}, "=a =b =c", "(0,0)", {}, {}},
      {"ECMAScript white space splits",
       {QString("a%1b%2c%3d%4e%5f").arg(nbsp, bom, ideographic, lineSep, narrow)},
       {"a b c d e f"}, "=a =b =c =d =e =f", "(0,0)", {}, {}},
      {"U+0085 is part of a word", {QString("a%1b").arg(QChar(0x85))}, {"a b"},
       QString("-a%1b +a +b").arg(QChar(0x85)), "(0,0)", {}, {}},
      {"replacement: removal before addition", {"a b c"}, {"a x c"}, "=a -b +x =c", "(0,0)", {}, {}},
      {"case matters", {"Woord"}, {"woord"}, "-Woord +woord", "(0,0)", {}, {}},
      {"suffix never reaches into the prefix", {"a a"}, {"a a a"}, "=a =a +a", "(0,0)", {}, {}},
      {"insertion in the middle", {"a b c d"}, {"a b x y c d"}, "=a =b +x +y =c =d", "(0,0)", {}, {}},
      {"new pages equal old pages 1 and 3", {"een twee drie", "vier vijf", "zes zeven acht"},
       {"een twee drie", "zes zeven acht"}, "=een =twee =drie -vier -vijf =zes =zeven =acht", "(0,0) (1,-) (2,1)",
       {}, {}},
      {"page only in the new document", {"a b", "c d"}, {"a b", "x y", "c d"}, "=a =b +x +y =c =d",
       "(0,0) (-,1) (1,2)", {}, {}},
      {"blank page between texts", {"a", "", "b"}, {"a", "b"}, "=a =b", "(0,0) (1,-) (2,1)", {1}, {}},
      {"surrogate pairs stay whole", {QString::fromUtf8("x \U0001F600y z")}, {QString::fromUtf8("x \U0001F600y")},
       QString::fromUtf8("=x =\U0001F600y -z"), "(0,0)", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The older document comes first; swapping the two would turn every "+" into "-".
    const DocumentComparison result = compareDocuments({c.oldPages, c.newPages});
    EXPECT_EQ(describe(flatten(result)), c.entries);
    EXPECT_EQ(describe(result.pagePairs), c.pairs);
    EXPECT_EQ(result.blankOldPages, c.blankOld);
    EXPECT_EQ(result.blankNewPages, c.blankNew);
    // Derived from the signs in the expected entries, so no word in the table may itself contain a
    // plus or a minus.
    EXPECT_EQ(result.hasChanges(), c.entries.contains('+') || c.entries.contains('-'));
  }
}

TEST(CompareDocuments, UnchangedAndAddedCarryTheNewTokenRemovedTheOld) {
  // The old text has the common word on page 1, the new one on page 0.
  const DocumentComparison result = compareDocuments({{"oud", "gedeeld"}, {"gedeeld nieuw"}});
  EXPECT_EQ(describe(flatten(result)), "-oud =gedeeld +nieuw");
  const std::vector<Flat> flat = flatten(result);
  EXPECT_EQ(flat[0].page, 0);  // old page 0
  EXPECT_EQ(flat[1].page, 0);  // the new document's page and index
  EXPECT_EQ(flat[1].index, 0);
  // "nieuw" is the second word of its page, and the index counts from 0.
  EXPECT_EQ(flat[2].index, 1);
  EXPECT_EQ(result.removed(), 1);
  EXPECT_EQ(result.added(), 1);
}

// words("w", 3) gives "w0 w1 w2". The numbers make the words distinct, so an added block cannot
// match itself or its surroundings by accident.
QString words(const QString& prefix, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << prefix + QString::number(i);
  return out.join(' ');
}

// A run holds at most 100 tokens of one kind from one page. So 250 added words give 100, 100 and
// 50, while 30 words spread as 10 and 20 over two new pages give two runs although they would fit
// in one.
TEST(CompareDocuments, RunsSplitAtOneHundredTokensAndAtPageChanges) {
  struct RunCase {
    const char* name;
    QStringList oldPages, newPages;
    // The expected kind and token count of each run, in order; the words themselves are not
    // checked here.
    std::vector<std::pair<Kind, int>> runs;
  };
  const std::vector<RunCase> cases = {
      {"250 added words on one page", {"a"}, {"a " + words("w", 250)},
       {{Kind::unchanged, 1}, {Kind::added, 100}, {Kind::added, 100}, {Kind::added, 50}}},
      {"30 added words over two pages", {"a", "b"}, {"a " + words("w", 10), words("v", 20) + " b"},
       {{Kind::unchanged, 1}, {Kind::added, 10}, {Kind::added, 20}, {Kind::unchanged, 1}}},
      {"unchanged words split at the page too", {"a b", "c"}, {"a b", "c"},
       {{Kind::unchanged, 2}, {Kind::unchanged, 1}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentComparison result = compareDocuments({c.oldPages, c.newPages});
    std::vector<std::pair<Kind, int>> got;
    // The cast brings Qt's size type to the int of the expected pairs, so the two vectors can be
    // compared directly.
    for (const CompareRun& run : result.runs) got.emplace_back(run.kind, int(run.tokens.size()));
    EXPECT_EQ(got, c.runs);
  }
}

TEST(CompareDocuments, EditDistanceAboveTheBoundGivesOneBlockOfRemovalsThenAdditions) {
  // 513 + 513 differing middle words: distance 1026, past the bound; 512 and
  // 512 (distance 1024) still interleave as the search finds them.
  for (const int middle : {512, 513}) {
    SCOPED_TRACE(middle);
    QStringList oldMiddle, newMiddle;
    for (int i = 0; i < middle; ++i) {
      // Each differing word is followed by a shared "s". Those shared words are what a minimal
      // script keeps and the single block gives up, so they make the two outcomes distinguishable.
      oldMiddle << "o" + QString::number(i) << "s";
      newMiddle << "n" + QString::number(i) << "s";
    }
    // The last "s" has to go so that the texts differ right up to "eind". Otherwise it would
    // belong to the common ending and stand unchanged between the additions and "eind", and the
    // check for one block would fail.
    oldMiddle.removeLast();
    newMiddle.removeLast();
    const DocumentComparison result =
        compareDocuments({{"begin " + oldMiddle.join(' ') + " eind"}, {"begin " + newMiddle.join(' ') + " eind"}});
    const std::vector<Flat> flat = flatten(result);
    const auto firstAdded = std::find_if(flat.begin(), flat.end(), [](const Flat& f) { return f.kind == Kind::added; });
    // Everything from the first addition up to the closing "eind" is added.
    const bool blocked = std::all_of(firstAdded, flat.end() - 1, [](const Flat& f) { return f.kind == Kind::added; });
    // Past the bound the shared "s" words are no longer matched: all 513 + 512 = 1025 middle words
    // count as removed and again as added. Only the common beginning and ending stay unchanged.
    if (middle == 513) {
      EXPECT_TRUE(blocked) << "one block of additions at the end";
      EXPECT_EQ(result.removed(), 2 * middle - 1);
      EXPECT_EQ(result.added(), 2 * middle - 1);
      EXPECT_EQ(flat.front().text, "begin");
      EXPECT_EQ(flat.back().text, "eind");
      EXPECT_EQ(flat.back().kind, Kind::unchanged);
    } else {
      // At the bound the script is still minimal: the 511 shared words stay unchanged between the
      // edits, leaving 512 removals and 512 additions.
      EXPECT_FALSE(blocked);
      EXPECT_EQ(result.removed(), middle);
      EXPECT_EQ(result.added(), middle);
    }
  }
}

TEST(CompareDocuments, LargePageCountsArePairedByPosition) {
  struct PairCase {
    int oldCount, newCount;
    bool byPosition;
  };
  // 1,001 × 1,000 cells is past the bound; 1,000 × 1,000 still builds the
  // table, which pairs in order here as well (no shared words, empty pages).
  for (const PairCase& c : {PairCase{1001, 1000, true}, PairCase{1000, 1000, false}}) {
    SCOPED_TRACE(c.oldCount);
    // A list made with a count holds that many empty strings, so no page has a word that could
    // steer the pairing.
    QStringList oldPages(c.oldCount), newPages(c.newCount);
    const DocumentComparison result = compareDocuments({oldPages, newPages});
    // Stops the test on a wrong size, since the loop below indexes the list.
    ASSERT_EQ(result.pagePairs.size(), std::max(c.oldCount, c.newCount));
    for (int l = 0; l < c.newCount; ++l) EXPECT_EQ(result.pagePairs[l], (ComparePagePair{l, l}));
    // With 1001 against 1000 pages, old page 1000 is left over and must come last without a
    // partner.
    if (c.oldCount > c.newCount) {
      EXPECT_EQ(result.pagePairs.last(), (ComparePagePair{c.newCount, std::nullopt}));
    }
  }
}

// Length of a longest common subsequence, the textbook table.
int lcs(const QStringList& a, const QStringList& b) {
  // t[i][j] is the answer for a from i on and b from j on. The extra row and column stay 0 and
  // stand for an exhausted list, so empty input gives 0.
  std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1));
  // Filled from the end because each cell reads its neighbours at i + 1 and j + 1. For "a b"
  // against "b", t[1][0] becomes 1 through the match and t[0][0] takes it over.
  for (int i = int(a.size()) - 1; i >= 0; --i)
    for (int j = int(b.size()) - 1; j >= 0; --j)
      t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
  return t[0][0];
}

TEST(CompareDocuments, SeededRandomListsGiveMinimalScriptsThatCoverBothInputs) {
  // The fixed seed gives the same lists on each run, so a failing round can be repeated by its
  // number.
  QRandomGenerator random(20261215);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // Few distinct words so that matches are frequent; pages of 0 to 6 words.
    const auto makePages = [&]() {
      QStringList pages;
      // The upper limit of bounded() is exclusive: 0 to 4 pages here, and below 0 to 6 words from
      // the letters a to d. Documents without pages and pages without words therefore occur too.
      const int count = random.bounded(0, 5);
      for (int p = 0; p < count; ++p) {
        QStringList page;
        const int length = random.bounded(0, 7);
        for (int w = 0; w < length; ++w) page << QString(QChar('a' + random.bounded(0, 4)));
        // Either separator must split the words alike, so the choice must not influence the
        // result.
        pages << page.join(random.bounded(2) ? " " : "\n ");
      }
      return pages;
    };
    const QStringList oldPages = makePages();
    const QStringList newPages = makePages();
    // The expected tokens as (text, (page, index)), in reading order. They come from the same
    // tokenizer the comparison header offers, so this test judges the script and not the splitting
    // into words.
    QList<std::pair<QString, std::pair<int, int>>> a, b;
    QStringList aTexts, bTexts;
    for (int p = 0; p < oldPages.size(); ++p) {
      const auto t = compareTokenTexts(oldPages[p]);
      for (int i = 0; i < t.size(); ++i) a.append({t[i].toString(), {p, i}}), aTexts << t[i].toString();
    }
    for (int p = 0; p < newPages.size(); ++p) {
      const auto t = compareTokenTexts(newPages[p]);
      for (int i = 0; i < t.size(); ++i) b.append({t[i].toString(), {p, i}}), bTexts << t[i].toString();
    }

    const DocumentComparison result = compareDocuments({oldPages, newPages});

    // Minimal: the edits are a + b − 2 × LCS.
    EXPECT_EQ(result.removed() + result.added(), aTexts.size() + bTexts.size() - 2 * lcs(aTexts, bTexts));
    // Coverage in order: removed and unchanged walk the old list, added and
    // unchanged walk the new list, token by token.
    int oldCursor = 0, newCursor = 0;
    // A wrong, missing, repeated or reordered token shows up as a mismatch at a cursor.
    for (const CompareRun& run : result.runs) {
      // An empty run would also make the first() call below invalid.
      ASSERT_GE(run.tokens.size(), 1);
      ASSERT_LE(run.tokens.size(), 100);
      for (const CompareToken& t : run.tokens) {
        EXPECT_EQ(t.page, run.tokens.first().page);
        if (run.kind == Kind::removed) {
          // Guards the indexing on the next line, as the other two cursor checks do.
          ASSERT_LT(oldCursor, a.size());
          EXPECT_EQ(std::make_pair(t.text, std::make_pair(t.page, t.index)), a[oldCursor++]);
        } else {
          ASSERT_LT(newCursor, b.size());
          EXPECT_EQ(std::make_pair(t.text, std::make_pair(t.page, t.index)), b[newCursor++]);
          if (run.kind == Kind::unchanged) {
            ASSERT_LT(oldCursor, a.size());
            // Only the text can be compared on the old side, because an unchanged token carries
            // its page and index in the new document.
            EXPECT_EQ(t.text, a[oldCursor++].first);
          }
        }
      }
    }
    // Both cursors must end at the end of their list, or words were left out at the tail.
    EXPECT_EQ(oldCursor, a.size());
    EXPECT_EQ(newCursor, b.size());
    // Neighbouring runs are only apart for a reason: kind, page or size.
    for (int r = 1; r < result.runs.size(); ++r) {
      const CompareRun& prev = result.runs[r - 1];
      const CompareRun& next = result.runs[r];
      // A full run of 100 may be followed by one of the same kind on the same page; a shorter one
      // may not, as the two should have been joined.
      EXPECT_TRUE(prev.kind != next.kind || prev.tokens.size() == 100 || prev.tokens.last().page != next.tokens.first().page);
    }
    // Every page once, in order on both sides.
    int nextOld = 0, nextNew = 0;
    for (const ComparePagePair& pair : result.pagePairs) {
      EXPECT_TRUE(pair.oldPage || pair.newPage);
      if (pair.oldPage) {
        // Comparing with a counter checks order and completeness at once: a skipped or repeated
        // page breaks the sequence 0, 1, 2.
        EXPECT_EQ(*pair.oldPage, nextOld++);
      }
      if (pair.newPage) {
        EXPECT_EQ(*pair.newPage, nextNew++);
      }
    }
    // Catches pages missing at the end, which the counter in the loop cannot notice.
    EXPECT_EQ(nextOld, oldPages.size());
    EXPECT_EQ(nextNew, newPages.size());
  }
}

}  // namespace
}  // namespace folvane::app
