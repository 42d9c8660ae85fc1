// Downloading and checking an update: a generated 200 MB installer served by
// the fake update server, fetched and verified by the update service (until
// the installer would start) against `curl --cacert` plus `sha256sum` of the
// same file from the same server. Prints the times, their ratio (goal at
// most 1.5), the change notifications and the read-back time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "core/updates/installer_file.h"
#include "updates/update_server.h"

using namespace folvane;

namespace {

template <class Pred>
bool spin(Pred done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs a program while the event loop serves the fake server.
bool runProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForStarted()) return false;
  spin([&] { return process.state() == QProcess::NotRunning; }, 600000);
  if (out) *out = process.readAllStandardOutput();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const qsizetype size = 200LL * 1024 * 1024;
  test::UpdateServer server;
  server.installer = QByteArray(size, Qt::Uninitialized);
  std::mt19937_64 random(35);
  auto* words = reinterpret_cast<quint64*>(server.installer.data());
  for (qsizetype i = 0; i < size / 8; ++i) words[i] = random();
  server.offer("0.1.7", 1);
  const QString url = server.server.origin() + QStringLiteral("/downloads/update");

  // The update service, from the request to the point where it would start the installer.
  auto updates = server.service();
  if (!test::waitFor(updates->check(), 60000) || !updates->hasOffer()) {
    std::fprintf(stderr, "no offer: %s\n", qPrintable(updates->error()));
    return 1;
  }
  int notifications = 0;
  QObject::connect(updates.get(), &app::AppUpdates::changed, [&] { ++notifications; });
  QElapsedTimer clock;
  clock.start();
  const QFuture<void> install = updates->install();
  spin([&] { return install.isFinished(); }, 600000);
  const double ours = clock.nsecsElapsed() / 1e9;
  if (server.launchedFiles.size() != 1) {
    std::fprintf(stderr, "install failed: %s\n", qPrintable(updates->error()));
    return 1;
  }
  clock.restart();
  const app::FileDigest digest = app::digestOfFile(server.launchedFiles[0]);
  const double readBack = clock.nsecsElapsed() / 1e9;
  const bool sameDigest = digest.sha256 == QString::fromLatin1(test::sha256Hex(server.installer));

  // curl and sha256sum of the same file from the same server.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("update"));
  clock.restart();
  QByteArray sum;
  const bool curlOk = runProgram(QStringLiteral("curl"), {"-s", "-f", "--cacert",
                                                          test::TestCertificates::shared().caPath(), "-o", file, url}) &&
                      runProgram(QStringLiteral("sha256sum"), {file}, &sum);
  const double reference = clock.nsecsElapsed() / 1e9;
  if (!curlOk) {
    std::fprintf(stderr, "curl or sha256sum failed\n");
    return 1;
  }

  std::printf("update download of %lld MB\n", static_cast<long long>(size >> 20));
  std::printf("  update service (download, checks, twice read back): %.3f s\n", ours);
  std::printf("  curl --cacert + sha256sum:                           %.3f s\n", reference);
  std::printf("  ratio: %.2f (goal <= 1.5)\n", ours / reference);
  std::printf("  change notifications: %d\n", notifications);
  std::printf("  read-back (length and SHA-256): %.3f s\n", readBack);
  std::printf("  digest matches the generated file: %s; sha256sum agrees: %s\n", sameDigest ? "yes" : "no",
              sum.startsWith(digest.sha256.toLatin1()) ? "yes" : "no");
  updates.reset();
  return 0;
}
