// The recent-files list in the settings store: what survives reading, and
// how adding and removing keep the list.
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "core/async/user_error.h"
#include "core/settings/settings_store.h"
#include "core/shell/recent_files.h"
#include "support/settings_sandbox.h"

namespace folvane::app {
namespace {

// Tests the list from two sides: JSON text placed straight in the store shows what load() accepts,
// and calls to add() and remove() show what ends up stored. Entries built here share one fixed
// time, so their order in a list follows from the order of the calls and not from their dates. A
// test that touches the store creates its sandbox first, which gives it an empty store of its own.
RecentFile file(const QString& path, std::optional<int> pages = 3) {
  return {path, path.section(QLatin1Char('/'), -1), QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30, 250)), pages};
}

// A missing value and broken JSON both end as an empty array here, so a size of 0 does not tell
// them apart.
QJsonArray storedArray() {
  return QJsonDocument::fromJson(SettingsStore::read(RecentFiles::kKey).value_or(QString()).toUtf8()).array();
}

// A count is read only when written as a plain integer: 4 is taken, while 12.0, "12" and null keep
// the entry without a count. The rows with brackets, quotes or a pageCount inside a text or a
// nested object guard against picking up the wrong number: the name holding "pageCount":1 must
// still give 2.
TEST(RecentFilesReading, DamagedOrOddStoredValuesAreToleratedAsTheTableSays) {
  const QString good = R"({"path":"/d/a.pdf","name":"a.pdf","openedAt":"2024-03-05T10:15:30.250","pageCount":4})";
  struct Case {
    const char* what;
    QString stored;
    int entries;
    // Compared only when entries is above 0; an empty value then means the first entry has no page
    // count.
    std::optional<int> firstPages;
  };
  const Case cases[] = {
      {"a JSON object, not a list", R"({"path":"/d/a.pdf"})", 0, {}},
      {"not JSON at all", "[{oops", 0, {}},
      {"an empty list", "[]", 0, {}},
      {"a good entry", "[" + good + "]", 1, 4},
      {"pageCount 12.0", R"([{"path":"/a.pdf","name":"a","openedAt":"2024-03-05T10:15:30.250","pageCount":12.0}])", 1, {}},
      {"pageCount \"12\"", R"([{"path":"/a.pdf","name":"a","openedAt":"2024-03-05T10:15:30.250","pageCount":"12"}])", 1, {}},
      {"pageCount null", R"([{"path":"/a.pdf","name":"a","openedAt":"2024-03-05T10:15:30.250","pageCount":null}])", 1, {}},
      {"pageCount missing", R"([{"path":"/a.pdf","name":"a","openedAt":"2024-03-05T10:15:30.250"}])", 1, {}},
      {"openedAt no date stays", R"([{"path":"/a.pdf","name":"a","openedAt":"gisteren","pageCount":1}])", 1, 1},
      {"openedAt a number is dropped", R"([{"path":"/a.pdf","name":"a","openedAt":17,"pageCount":1}])", 0, {}},
      {"path missing is dropped", R"([{"name":"a","openedAt":"2024-03-05T10:15:30"}])", 0, {}},
      {"an element that is no object", "[7, \"x\", " + good + "]", 1, 4},
      {"duplicates are kept on reading", "[" + good + "," + good + "]", 2, 4},
      {"brackets and quotes inside texts",
       R"([{"path":"/a.pdf","name":"x\"]},{\"pageCount\":1","openedAt":"2024-03-05T10:15:30","pageCount":2}])", 1, 2},
      {"the count of a later element", "[{\"p\":[1,{\"pageCount\":9}]}, " + good + "]", 1, 4},
  };
  for (const Case& c : cases) {
    // A new sandbox per row, so no row can pass on the value of the one before.
    test::SettingsSandbox sandbox;
    ASSERT_TRUE(SettingsStore::write(RecentFiles::kKey, c.stored)) << c.what;
    const QList<RecentFile> files = RecentFiles::load();
    // Stops the test on a wrong size, because files[0] is read next.
    ASSERT_EQ(files.size(), c.entries) << c.what;
    if (c.entries > 0) EXPECT_EQ(files[0].pageCount, c.firstPages) << c.what;
  }
}

TEST(RecentFilesReading, NothingStoredIsAnEmptyList) {
  test::SettingsSandbox sandbox;
  EXPECT_TRUE(RecentFiles::load().isEmpty());
}

// Digits past the milliseconds are dropped, so .250123 equals .250. A zone is converted:
// 10:15:30+02:00 is 08:15:30 UTC. QDateTime compares moments, so the expectations hold in whatever
// zone the machine runs.
TEST(RecentFilesReading, StoredTimesWithAndWithoutZoneAreRead) {
  struct Case {
    QString text;
    QDateTime expected;
  };
  const QDateTime local(QDate(2024, 3, 5), QTime(10, 15, 30, 250));
  const Case cases[] = {
      {"2024-03-05T10:15:30.250", local},
      {"2024-03-05T10:15:30.250123", local},
      {"2024-03-05 10:15:30.250", local},
      {"2024-03-05T10:15:30.250Z", QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30, 250), Qt::UTC).toLocalTime()},
      {"2024-03-05T10:15:30+02:00", QDateTime(QDate(2024, 3, 5), QTime(8, 15, 30), Qt::UTC).toLocalTime()},
  };
  for (const Case& c : cases) EXPECT_EQ(parseStoredTime(c.text), c.expected) << c.text.toStdString();
  // Text that is no date gives an invalid time rather than a substitute such as the current one.
  EXPECT_FALSE(parseStoredTime(QStringLiteral("5 maart")).isValid());
}

// The stored text is compared character by character. QJsonObject sorts its keys, which would put
// "name" first, so the order expected here needs more than serialising such an object. An absent
// count is written as null, not left out.
TEST(RecentFilesWriting, EntriesAreStoredWithKeysInOrderAndMilliseconds) {
  test::SettingsSandbox sandbox;
  RecentFiles::add(file(QStringLiteral("/docs/a \"b\".pdf"), std::nullopt));
  EXPECT_EQ(SettingsStore::read(RecentFiles::kKey).value(),
            QStringLiteral(R"([{"path":"/docs/a \"b\".pdf","name":"a \"b\".pdf","openedAt":"2024-03-05T10:15:30.250","pageCount":null}])"));
  EXPECT_EQ(RecentFiles::load().value(0), file(QStringLiteral("/docs/a \"b\".pdf"), std::nullopt));
}

// The list goes from x to y, x and then to x, y: the old x is removed and the new one, with 2
// pages, comes first.
TEST(RecentFilesWriting, ReopeningTheSamePathLeavesOneEntryInFront) {
  test::SettingsSandbox sandbox;
  RecentFiles::add(file("/d/x.pdf", 1));
  RecentFiles::add(file("/d/y.pdf"));
  const QList<RecentFile> files = RecentFiles::add(file("/d/x.pdf", 2));
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].path, "/d/x.pdf");
  EXPECT_EQ(files[0].pageCount, 2);
  EXPECT_EQ(RecentFiles::load(), files);
}

// Paths are compared exactly, so removing one spelling leaves the other in the list.
TEST(RecentFilesWriting, PathsThatDifferOnlyInCaseAreDifferentFiles) {
  test::SettingsSandbox sandbox;
  RecentFiles::add(file("/a/x.pdf"));
  const QList<RecentFile> files = RecentFiles::add(file("/A/X.PDF"));
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(RecentFiles::remove("/a/x.pdf").size(), 1);
}

// The list holds 12 entries. After 13 adds 1.pdf is gone and 2.pdf is last.
TEST(RecentFilesWriting, TheThirteenthFilePushesOutTheOldest) {
  test::SettingsSandbox sandbox;
  for (int i = 1; i <= 13; ++i) RecentFiles::add(file(QStringLiteral("/d/%1.pdf").arg(i)));
  const QList<RecentFile> files = RecentFiles::load();
  ASSERT_EQ(files.size(), 12);
  EXPECT_EQ(files.front().path, "/d/13.pdf");
  EXPECT_EQ(files.back().path, "/d/2.pdf");
  // The stored text itself is cut to 12, not just the list that load() returns.
  EXPECT_EQ(storedArray().size(), 12);
}

// remove() writes the list back even when the path is not in it, which turns the unreadable value
// into a valid empty list.
TEST(RecentFilesWriting, RemoveDropsEveryEntryOfThePathAndRepairsADamagedValue) {
  test::SettingsSandbox sandbox;
  SettingsStore::write(RecentFiles::kKey, QStringLiteral("{kapot"));
  EXPECT_TRUE(RecentFiles::remove("/d/x.pdf").isEmpty());
  EXPECT_EQ(SettingsStore::read(RecentFiles::kKey), QStringLiteral("[]"));
}

// Unlike a display name, a list that cannot be stored raises an error, also when the removed path
// was not in it.
TEST(RecentFilesWriting, AStoreThatRefusesTheWriteIsReportedToTheCaller) {
  test::SettingsSandbox sandbox;
  SettingsStore::setFolderForTesting(QStringLiteral("/proc/folvane-unwritable"));
  EXPECT_THROW(RecentFiles::add(file("/d/x.pdf")), UserError);
  EXPECT_THROW(RecentFiles::remove("/d/x.pdf"), UserError);
}

// The last line opens a section without closing it. That damage must not count as a failed write,
// and profile.name, which stands before it, must survive the change.
TEST(RecentFilesWriting, AWriteToASettingsFileWithABrokenLineIsNotReportedAsRefused) {
  for (const bool removing : {false, true}) {
    test::SettingsSandbox sandbox;
    QFile broken(QDir(sandbox.path()).filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("[General]\nprofile.name=Ans\nrecent_files_v1=[]\n[afgebroken\n");
    broken.close();
    // The store's first touch of the file is the write itself.
    if (removing) {
      EXPECT_TRUE(SettingsStore::remove(RecentFiles::kKey));
      EXPECT_FALSE(SettingsStore::read(RecentFiles::kKey));
    } else {
      EXPECT_TRUE(SettingsStore::write(RecentFiles::kKey, QStringLiteral("[]")));
      EXPECT_EQ(RecentFiles::load().size(), 0);
    }
    EXPECT_EQ(SettingsStore::read(QStringLiteral("profile.name")), QStringLiteral("Ans"));
  }
}

}  // namespace
}  // namespace folvane::app
