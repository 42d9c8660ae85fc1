// The texts of a recent row: when, how many pages, which folder.
#include <gtest/gtest.h>

#include "core/shell/recent_texts.h"

namespace folvane::app {
namespace {

TEST(RecentTexts, OpenedAtIsToldRelativeToNow) {
  const QDateTime now(QDate(2024, 6, 10), QTime(9, 30, 0));
  struct Case {
    QDateTime openedAt;
    const char* expected;
  };
  const Case cases[] = {
      {now.addSecs(-30), "zojuist"},
      {now.addSecs(120), "zojuist"},  // a time in the future
      {now.addSecs(-90), "1 min geleden"},
      {now.addSecs(-59 * 60 - 59), "59 min geleden"},
      {now.addSecs(-60 * 60), "vandaag 08:30"},
      {QDateTime(QDate(2024, 6, 10), QTime(0, 5)), "vandaag 00:05"},
      {QDateTime(QDate(2024, 6, 9), QTime(23, 55)), "gisteren 23:55"},
      {QDateTime(QDate(2024, 6, 8), QTime(23, 55)), "8 jun"},
      {QDateTime(QDate(2024, 1, 1), QTime(12, 0)), "1 jan"},
      {QDateTime(QDate(2023, 3, 5), QTime(12, 0)), "5 mrt 2023"},
      {QDateTime(QDate(2023, 12, 31), QTime(12, 0)), "31 dec 2023"},
  };
  for (const Case& c : cases) EXPECT_EQ(openedAtText(c.openedAt, now), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(RecentTexts, PageCountsAndFolders) {
  EXPECT_EQ(pageCountText(1), "1 pagina");
  EXPECT_EQ(pageCountText(12), "12 pagina's");
  EXPECT_EQ(pageCountText(0), "0 pagina's");
  EXPECT_EQ(pageCountText(std::nullopt), "");
  EXPECT_EQ(folderOf("/home/an/docs/a.pdf"), "/home/an/docs");
  EXPECT_EQ(folderOf("/a.pdf"), "/");
  EXPECT_EQ(folderOf("a.pdf"), "");
}

}  // namespace
}  // namespace folvane::app
