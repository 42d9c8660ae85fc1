// The redaction confirmation on Qt's software renderer: with a pending mark,
// Ctrl+S asks, Escape closes the question and Ctrl+S asks again at once,
// 60 times in each of 10 program processes. The reused dialog shows a
// symbol; drawn with QtQuick.Shapes, this crashed some of the processes
// (losing the pending marks). Each process is this test executable again,
// running only the one-process case.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "fixtures/pdf_fixtures.h"
#include "flow_questions_core/question_probe.h"
#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kProcesses = 10;
constexpr int kRounds = 60;
constexpr int kAtOnce = 3;
const char* const kRoundsVariable = "FOLVANE_REDACT_QUESTION_ROUNDS";

// One process: the program with a marked document, the question asked and
// closed `rounds` times.
TEST(RedactSaveReopen, OneProcessAsksAgainAndAgain) {
  const int rounds = qEnvironmentVariableIntValue(kRoundsVariable);
  if (rounds <= 0) GTEST_SKIP() << "run by RedactSaveReopen.TenProcessesOnTheSoftwareRenderer";
  ASSERT_EQ(qgetenv("QT_QUICK_BACKEND"), "software");
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("docs")));
  const QString path = home.filePath(QStringLiteral("docs/brief.pdf"));
  const bridge::Bytes bytes = make_pdf();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  file.close();

  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, home, {path}, 1360, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
  ASSERT_TRUE(spinUntil(
      [&] {
        QQuickItem* page = findItem(window, "pageImage-0");
        return page && page->property("hasImage").toBool();
      },
      30000));
  QObject* session = findItem(window, "viewer")->property("viewerState").value<QObject*>()->property("session")
                         .value<QObject*>();
  ASSERT_NE(session, nullptr);
  QQmlComponent component(&engine);
  component.setData("import Folvane\nRedactLayerModel { page: 0; active: true }", QUrl());
  std::unique_ptr<QObject> marks(component.create());
  ASSERT_NE(marks, nullptr) << component.errorString().toStdString();
  marks->setProperty("session", QVariant::fromValue(session));
  bool added = false;
  QMetaObject::invokeMethod(marks.get(), "beginDrag");
  QMetaObject::invokeMethod(marks.get(), "finishDrag", Q_RETURN_ARG(bool, added), Q_ARG(double, 1), Q_ARG(double, 1),
                            Q_ARG(double, 599), Q_ARG(double, 799), Q_ARG(double, 600), Q_ARG(double, 800));
  ASSERT_TRUE(added);
  QTest::qWait(350);  // the viewer's fade-in

  const auto question = [&] { return shownObject(window, "redactSaveDialog"); };
  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  for (int round = 0; round < rounds; ++round) {
    ASSERT_TRUE(spinUntil([&] { return question() && question()->property("opened").toBool(); }, 10000))
        << "round " << round << ": not asked";
    QTest::keyClick(window, Qt::Key_Escape);
    // Asked again in the same turn as the question is seen to have closed.
    ASSERT_TRUE(spinUntil([&] { return question() == nullptr; }, 10000)) << "round " << round << ": not closed";
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  }
  ASSERT_TRUE(spinUntil([&] { return question() != nullptr; }, 10000));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return question() == nullptr; }, 10000));
  EXPECT_EQ(session->property("redactionCount").toInt(), 1) << "the pending mark was lost";
  EXPECT_EQ(readAll(path), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  delete window.data();
}

TEST(RedactSaveReopen, TenProcessesOnTheSoftwareRenderer) {
  if (qEnvironmentVariableIntValue(kRoundsVariable) > 0) GTEST_SKIP() << "inside one of the processes";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QString::fromLatin1(kRoundsVariable), QString::number(kRounds));
  const QStringList arguments{QStringLiteral("--gtest_filter=RedactSaveReopen.OneProcessAsksAgainAndAgain")};
  // Each process writes to a file of its own, so that none waits on a full pipe.
  QTemporaryDir logs;
  int started = 0;
  std::vector<std::pair<std::unique_ptr<QProcess>, QString>> running;
  while (started < kProcesses || !running.empty()) {
    while (started < kProcesses && static_cast<int>(running.size()) < kAtOnce) {
      auto process = std::make_unique<QProcess>();
      const QString log = logs.filePath(QStringLiteral("process-%1.txt").arg(started));
      process->setProcessEnvironment(environment);
      process->setProcessChannelMode(QProcess::MergedChannels);
      process->setStandardOutputFile(log);
      process->start(QCoreApplication::applicationFilePath(), arguments);
      ASSERT_TRUE(process->waitForStarted(30000));
      running.emplace_back(std::move(process), log);
      ++started;
    }
    QProcess& first = *running.front().first;
    ASSERT_TRUE(first.waitForFinished(300000)) << "a process did not end within five minutes";
    EXPECT_TRUE(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0)
        << (first.exitStatus() == QProcess::CrashExit ? "crashed" : "failed") << ":\n"
        << readAll(running.front().second).right(4000).toStdString();
    running.erase(running.begin());
  }
}

}  // namespace
}  // namespace folvane::test
