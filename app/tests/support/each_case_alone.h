// The main of a window test program whose cases each need a process of their
// own (a second program window in one process does not get its first page
// drawn): without a filter it runs itself once per case.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <string>

namespace folvane::test {

inline int runEachCaseAlone(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string filter = GTEST_FLAG_GET(filter);
  if (filter != "*" || GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QCoreApplication app(argc, argv);
  int failed = 0;
  const ::testing::UnitTest* all = ::testing::UnitTest::GetInstance();
  for (int s = 0; s < all->total_test_suite_count(); ++s) {
    const ::testing::TestSuite* suite = all->GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); ++t) {
      const std::string name = std::string(suite->name()) + "." + suite->GetTestInfo(t)->name();
      QProcess one;
      one.setProcessChannelMode(QProcess::ForwardedChannels);
      one.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--gtest_filter=") + QString::fromStdString(name)});
      const bool ended = one.waitForFinished(300000);
      if (!ended) one.kill();
      if (!ended || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", name.c_str());
        ++failed;
      }
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace folvane::test
