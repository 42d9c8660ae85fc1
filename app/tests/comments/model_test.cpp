// The comment model: threads, dates and their short display, bylines,
// avatars and whose comment is whose.
#include <gtest/gtest.h>

#include "core/comments/comment_dates.h"
#include "core/comments/comment_thread.h"
#include "core/comments/comment_visuals.h"
#include "core/shell/local_profile.h"
#include "support/settings_sandbox.h"

namespace folvane::app::test {
namespace {

// Builds a comment with just the fields that threading looks at. Without a value `id` is a comment
// nothing can answer, and without `inReplyTo` it is a root.
DocComment comment(quint32 index, std::optional<QString> id, std::optional<QString> inReplyTo = std::nullopt,
                   std::optional<QString> state = std::nullopt) {
  DocComment c;
  c.index = index;
  c.id = std::move(id);
  c.inReplyTo = std::move(inReplyTo);
  c.state = std::move(state);
  return c;
}

// Reduces comments to their indices, so that a failed comparison prints short lists of numbers.
QList<quint32> indices(const QList<DocComment>& comments) {
  QList<quint32> out;
  for (const DocComment& c : comments) out.append(c.index);
  return out;
}

// The expected form of one thread, given as comment indices. A state reply is kept apart from the
// replies and is not repeated among them.
struct ThreadShape {
  quint32 root;
  QList<quint32> replies;
  std::optional<quint32> stateReply;
  bool resolved;
};

TEST(CommentThreads, GroupsRootsRepliesAndStates) {
  const QString a = QStringLiteral("a");
  struct Case {
    const char* name;
    QList<DocComment> input;
    QList<ThreadShape> expected;
  };
  // In the first case comment 0 is the root, 1 and 3 are its replies and 2 sets the state. With a
  // later "None" at index 4 the state reply becomes 4 and the thread is open again. A comment
  // whose parent is missing becomes a root, and so does an answer to such an orphan; a "Completed"
  // orphan does not count as resolved.
  const QList<Case> cases = {
      {"root, reply, state, reply",
       {comment(0, a), comment(1, "r1", a), comment(2, "s1", a, "Completed"), comment(3, "r2", a)},
       {{0, {1, 3}, 2, true}}},
      {"a later None reopens and replaces the earlier state",
       {comment(0, a), comment(1, "r1", a), comment(2, "s1", a, "Completed"), comment(3, "r2", a),
        comment(4, "s2", a, "None")},
       {{0, {1, 3}, 4, false}}},
      {"an orphan, its state sibling and an answer to the orphan stand alone",
       {comment(0, "o", "gone"), comment(1, "os", "gone", "Completed"), comment(2, "x", "o")},
       {{0, {}, std::nullopt, false}, {1, {}, std::nullopt, false}, {2, {}, std::nullopt, false}}},
      {"a root without a name has no replies",
       {comment(0, std::nullopt), comment(1, "r", a)},
       {{0, {}, std::nullopt, false}, {1, {}, std::nullopt, false}}},
      {"threads keep the order of their roots",
       {comment(0, "b"), comment(1, a), comment(2, "rb", "b"), comment(3, "ra", a)},
       {{0, {2}, std::nullopt, false}, {1, {3}, std::nullopt, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<CommentThread> threads = CommentThread::from(c.input);
    // The sizes must agree first, since the loop below indexes both lists.
    ASSERT_EQ(threads.size(), c.expected.size());
    for (int i = 0; i < threads.size(); ++i) {
      EXPECT_EQ(threads[i].root.index, c.expected[i].root);
      EXPECT_EQ(indices(threads[i].replies), c.expected[i].replies);
      // The state reply may be absent, so it is turned into an optional index before the
      // comparison.
      EXPECT_EQ(threads[i].stateReply ? std::optional<quint32>(threads[i].stateReply->index) : std::nullopt,
                c.expected[i].stateReply);
      EXPECT_EQ(threads[i].resolved(), c.expected[i].resolved);
    }
  }
}

// Arguments run from year down to second, the order a date is read in.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

TEST(CommentDates, ReadsTheCoresDisplayForms) {
  // The zone is passed in, so the results do not depend on the zone of the machine.
  const QTimeZone amsterdam("Europe/Amsterdam");
  // Stops here when the system has no data for the zone; the expectations below would be
  // meaningless without it.
  ASSERT_TRUE(amsterdam.isValid());
  struct Case {
    const char* text;
    std::optional<QDateTime> expected;  // compared as an instant
  };
  // A stated offset is taken off: 14:30 at UTC+01:00 is 13:30 UTC, and 14:30 at UTC-02:30 is 17:00
  // UTC. A time without a zone is read in the given zone, and a date alone means its midnight.
  // Leading spaces and trailing text are ignored, while impossible dates and times such as 31-02
  // or 25:00 give nothing.
  const QList<Case> cases = {
      {"07-03-2024", QDateTime(QDate(2024, 3, 7), QTime(0, 0), amsterdam)},
      {"07-03-2024 14:30 UTC", utc(2024, 3, 7, 14, 30)},
      {"07-03-2024 14:30 (UTC+01:00)", utc(2024, 3, 7, 13, 30)},
      {"07-03-2024 14:30 (UTC-02:30)", utc(2024, 3, 7, 17, 0)},
      {"07-03-2024 14:30", QDateTime(QDate(2024, 3, 7), QTime(14, 30), amsterdam)},
      {"  07-03-2024 14:30 UTC en meer", utc(2024, 3, 7, 14, 30)},
      {"2024-03-07", std::nullopt},
      {"gisteren", std::nullopt},
      {"31-02-2024", std::nullopt},
      {"07-03-2024 25:00 UTC", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseCommentDate(QString::fromUtf8(c.text), amsterdam);
    // ASSERT is needed here because the expected value is dereferenced below.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
      // The zone is checked on its own, as comparing instants says nothing about it: a UTC text
      // must also come back in the given zone.
      EXPECT_EQ(parsed->timeZone(), amsterdam);
    }
  }
  EXPECT_FALSE(parseCommentDate(std::nullopt, amsterdam));
}

TEST(CommentDates, FriendlyDateAgainstAnInjectedClock) {
  const QTimeZone amsterdam("Europe/Amsterdam");
  // Builds a time on the Amsterdam wall clock; the captured zone is the one passed as part of
  // `now` as well.
  const auto local = [&](int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), amsterdam);
  };
  struct Case {
    const char* name;
    QDateTime t;
    QDateTime now;
    const char* expected;
  };
  // "zojuist" ends before 60 seconds, and after that the calendar day decides, not the hours gone
  // by. At 00:30 a time of 10:00 the day before is "gisteren" though it is 14.5 hours old, and
  // 23:59 is "gisteren" just two minutes later. 23:30 UTC on 31 December is 00:30 on 1 January in
  // Amsterdam, so it falls under "vandaag". The year is shown only when it differs from the
  // current one, and a day ahead gets its plain date.
  const QList<Case> cases = {
      {"30 s ago", local(2024, 6, 10, 12, 0, 0), local(2024, 6, 10, 12, 0, 30), "zojuist"},
      {"60 s ago is no longer now", local(2024, 6, 10, 11, 59), local(2024, 6, 10, 12, 0), "vandaag 11:59"},
      {"this morning", local(2024, 6, 10, 9, 5), local(2024, 6, 10, 12, 0), "vandaag 09:05"},
      {"later today", local(2024, 6, 10, 18, 45), local(2024, 6, 10, 12, 0), "vandaag 18:45"},
      {"yesterday", local(2024, 6, 9, 10, 0), local(2024, 6, 10, 0, 30), "gisteren 10:00"},
      {"this year", local(2024, 3, 7, 14, 30), local(2024, 6, 10, 12, 0), "7 mrt 14:30"},
      {"an earlier year", local(2021, 3, 7, 14, 30), local(2024, 6, 10, 12, 0), "7 mrt 2021 14:30"},
      {"tomorrow", local(2024, 6, 11, 8, 0), local(2024, 6, 10, 12, 0), "11 jun 08:00"},
      {"a universal time shown in local time", utc(2024, 12, 31, 23, 30), local(2025, 1, 1, 12, 0),
       "vandaag 00:30"},
      // The night of the spring clock change has 23 hours: days are calendar days.
      {"yesterday, across the clock change", local(2025, 3, 30, 9, 0), local(2025, 3, 31, 10, 0), "gisteren 09:00"},
      {"two days back, across the clock change", local(2025, 3, 30, 9, 0), local(2025, 4, 1, 10, 0), "30 mrt 09:00"},
      {"yesterday after the clock change", local(2025, 3, 31, 23, 59), local(2025, 4, 1, 0, 1), "gisteren 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(friendlyDate(c.t, c.now), QString::fromUtf8(c.expected));
  }
}

// Holds the clock still and starts each test without a local name, because both are process-wide
// state that one test could leave behind for the next.
class CommentClockFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // 10:00:30 UTC on 1 April is 12:00:30 in Amsterdam, which is on summer time by then.
    CommentClock::set([] { return QDateTime(QDate(2025, 4, 1), QTime(10, 0, 30), QTimeZone::utc()); },
                      QTimeZone("Europe/Amsterdam"));
    LocalProfile::setName(std::nullopt);
  }
  void TearDown() override {
    CommentClock::reset();
    LocalProfile::setName(std::nullopt);
  }
  // As a member it exists before `SetUp` and until after `TearDown`, so it is in place for the
  // `setName` calls in both.
  SettingsSandbox sandbox;
};

TEST_F(CommentClockFixture, BylineJoinsAuthorAndDate) {
  struct Case {
    std::optional<QString> author;
    std::optional<QString> date;
    const char* expected;
  };
  // 14:02 UTC on 31 March is 16:02 in Amsterdam, the day before the fixed clock. A date that
  // cannot be read is shown as it stands, and a missing date drops the separator too. 10:00 UTC is
  // 30 seconds before the clock, hence "zojuist".
  const QList<Case> cases = {
      {QStringLiteral("  Vode de Rivoz "), QStringLiteral("31-03-2025 14:02 UTC"), "Vode de Rivoz · gisteren 16:02"},
      {std::nullopt, QStringLiteral("gisteren"), "Onbekend · gisteren"},
      {QStringLiteral("   "), std::nullopt, "Onbekend"},
      {QStringLiteral("Anna"), QStringLiteral("01-04-2025 10:00 UTC"), "Anna · zojuist"},
      {QStringLiteral("Anna"), QStringLiteral("01-04-2025"), "Anna · vandaag 00:00"},
  };
  for (const Case& c : cases) {
    DocComment d;
    d.author = c.author;
    d.date = c.date;
    EXPECT_EQ(d.byline(), QString::fromUtf8(c.expected));
  }
}

TEST_F(CommentClockFixture, MineOnlyWithANameOfMyOwn) {
  DocComment anonymous;
  DocComment anna;
  anna.author = QStringLiteral("  ANNA ");
  // Neither side has a name here. Two missing names must not count as equal, or each anonymous
  // comment would seem to be the user's own.
  EXPECT_FALSE(anonymous.isMine());
  EXPECT_FALSE(anna.isMine());
  // "  ANNA " and "anna" match because spaces and case are ignored; ownership follows the current
  // local name, so renaming to "Bram" ends it.
  LocalProfile::setName(QStringLiteral("anna"));
  EXPECT_TRUE(anna.isMine());
  EXPECT_FALSE(anonymous.isMine());
  LocalProfile::setName(QStringLiteral("Bram"));
  EXPECT_FALSE(anna.isMine());
}

TEST(CommentAvatars, InitialsByTheRule) {
  // The first and the last word give the letters, so "jan de rivoz" skips "de". Spaces, dots,
  // hyphens and underscores divide words, and a run of them counts as one. A single word gives its
  // first two letters and a blank name a question mark. The script A in the last case takes two
  // UTF-16 units, so cutting by units would split it.
  const QList<std::pair<QString, QString>> cases = {
      {"jan de rivoz", "JR"}, {"vode.bakker", "VB"}, {"jan-willem", "JW"}, {"Jan", "JA"},
      {"q", "Q"},             {"   ", "?"},          {"", "?"},            {" _an__de.-vries ", "AV"},
      {"émile zola", "ÉZ"},   {"𝒜lice", "𝒜L"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(commentInitials(name), expected) << name.toStdString();
}

TEST(CommentAvatars, ColourIgnoresCaseAndSpaces) {
  // A blank name has nothing to hash and gets a fixed colour.
  EXPECT_EQ(commentAvatarColor(QString()).rgba(), 0xFF7A7F89u);
  EXPECT_EQ(commentAvatarColor(QStringLiteral("   ")).rgba(), 0xFF7A7F89u);
  // "a" hashes to 97: entry 97 mod 7 = 6; "ab" to 97 * 31 + 98 = 3105: entry 4.
  EXPECT_EQ(commentAvatarColor(QStringLiteral("a")).rgba(), 0xFF6E8B2Eu);
  EXPECT_EQ(commentAvatarColor(QStringLiteral(" AB ")).rgba(), 0xFFC2416Bu);
  // The name is trimmed and its case folded before hashing, so two spellings of one author share a
  // colour.
  EXPECT_EQ(commentAvatarColor(QStringLiteral("Anna de Vries")), commentAvatarColor(QStringLiteral("  anna DE vries")));
  // A long name keeps the hash within 31 bits.
  const QString longName(500, QChar(u'z'));
  // A default-built QColor is invalid, so this fails if a long name leads to no colour at all.
  EXPECT_TRUE(commentAvatarColor(longName).isValid());
}

}  // namespace
}  // namespace folvane::app::test
