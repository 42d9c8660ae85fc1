// Downloading a family's four styles from the tests' fake web font service:
// the font service's `download` (four style sheets, four font files, each
// file checked with FreeType before it is renamed into place) against one
// `curl --cacert` of the same eight addresses. Prints both times and their
// ratio (goal at most 1.5).
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_wait.h"
#include "core/async/async_task.h"
#include "core/fonts/font_service.h"
#include "core/fonts/web_font_client.h"
#include "support/fake_web_fonts.h"
#include "support/test_services.h"

using namespace folvane;

namespace {

// Runs curl while the event loop serves the fake server.
bool runCurl(const QStringList& args) {
  QProcess process;
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  process.start(QStringLiteral("curl"), args);
  if (!process.waitForStarted()) return false;
  if (process.state() != QProcess::NotRunning) loop.exec();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A core index that knows nothing: the download is what is measured.
app::FontService::Core emptyIndex() {
  return {
      .findFont = [](const QString&, const QString&, bool,
                     bool) { return app::readyFuture(std::optional<app::PdfFontMatch>()); },
      .rescan = [] { return QtFuture::makeReadyFuture(); },
      .setUserDir = [](const QString&) { return QtFuture::makeReadyFuture(); },
  };
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QString family = QStringLiteral("Folvane Proef");
  app::test::FakeHttpsServer server;
  app::test::FakeWebFonts webFonts(server);
  webFonts.offer(family);
  if (!server.listen()) return 1;
  app::test::TestServicesFile services(QMap<QString, QString>{{"webFonts", server.origin()}});
  // The font files are made before the clock starts.
  for (const auto& style : app::fonts::downloadStyles()) app::test::RenamedFonts::shared().bytes(family, style.bold, style.italic);

  const int rounds = 5;
  double ours = 0;
  double reference = 0;
  for (int round = 0; round < rounds; ++round) {
    QTemporaryDir dir;
    app::FontService fonts(emptyIndex(), dir.filePath(QStringLiteral("fonts")));
    if (!bench::wait(fonts.dir())) return 1;
    server.clearRequests();
    QElapsedTimer clock;
    clock.start();
    if (!bench::wait(fonts.download(family, false, false))) return 1;
    ours += clock.nsecsElapsed() / 1e9;
    if (QDir(dir.filePath(QStringLiteral("fonts"))).entryList(QDir::Files).size() != 4) {
      std::fprintf(stderr, "the download did not write four files\n");
      return 1;
    }
    // The same eight addresses with curl.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--cacert"),
                     app::test::TestCertificates::shared().caPath()};
    int n = 0;
    for (const auto& request : server.requests()) {
      QString target = server.origin() + request.path;
      if (!request.query.isEmpty()) target += u'?' + request.query.toString(QUrl::FullyEncoded);
      args << QStringLiteral("-o") << dir.filePath(QStringLiteral("curl-%1").arg(n++)) << target;
    }
    clock.restart();
    if (n != 8 || !runCurl(args)) {
      std::fprintf(stderr, "curl failed (%d addresses)\n", n);
      return 1;
    }
    reference += clock.nsecsElapsed() / 1e9;
  }
  std::printf("web font download of four styles (eight requests), mean of %d rounds\n", rounds);
  std::printf("  font service download:  %.4f s\n", ours / rounds);
  std::printf("  curl --cacert, 8 URLs:  %.4f s\n", reference / rounds);
  std::printf("  ratio: %.2f (goal <= 1.5)\n", ours / reference);
  return 0;
}
