// The real installer start and exit path: a small program checks the fake
// update server, downloads a recording stub as the installer and starts it;
// the stub gets exactly the installer's arguments and runs in a session of
// its own, and the program ends with exit code 0.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "update_server.h"

namespace folvane::test {
namespace {

TEST(InstallerStart, TheStubGetsTheArgumentsInItsOwnSessionAndTheProgramEnds) {
  UpdateServer server;
  QTemporaryDir records;
  const QString record = records.filePath("stub.json");
  server.installer = QByteArray(
      "#!/usr/bin/python3\n"
      "import json, os, sys\n"
      "data = {'args': sys.argv[1:], 'pid': os.getpid(), 'sid': os.getsid(0),\n"
      "        'fds': sorted(int(f) for f in os.listdir('/proc/self/fd'))}\n"
      "with open(sys.argv[0] + '.tmp', 'w') as f: pass\n"
      "os.remove(sys.argv[0] + '.tmp')\n"
      "with open('" + record.toUtf8() + ".part', 'w') as f: json.dump(data, f)\n"
      "os.rename('" + record.toUtf8() + ".part', '" + record.toUtf8() + "')\n");
  server.offer("0.1.7", 1);

  QProcess probe;
  probe.start(QStringLiteral(FOLVANE_UPDATE_EXIT_PROBE),
              {server.server.origin() + "/releases/latest.json", TestCertificates::shared().caPath(),
               updateSigner().publicKey(), server.temp.path()});
  ASSERT_TRUE(probe.waitForStarted());
  const qint64 probePid = probe.processId();
  ASSERT_TRUE(spinUntil([&] { return probe.state() == QProcess::NotRunning; }, 30000))
      << probe.readAllStandardError().toStdString();
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(record); }, 30000));

  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
  QStringList args;
  for (const QJsonValue& v : data["args"].toArray()) args << v.toString();
  const QString folder = QFileInfo(QStringLiteral(FOLVANE_UPDATE_EXIT_PROBE)).absolutePath();
  EXPECT_EQ(args, (QStringList{"/SILENT", "/NORESTART", "/NOCLOSEAPPLICATIONS",
                               "/FOLVANEUPDATE=" + QString::number(probePid), "/DIR=" + folder}));
  EXPECT_EQ(data["sid"].toInteger(), data["pid"].toInteger());
  // Only the standard streams (and the listing's own) are open.
  QList<int> fds;
  for (const QJsonValue& v : data["fds"].toArray()) fds << v.toInt();
  EXPECT_LE(fds.size(), 4) << QJsonDocument(data).toJson().toStdString();
  EXPECT_EQ(server.requestsFor("/downloads/update"), 1);
}

}  // namespace
}  // namespace folvane::test
