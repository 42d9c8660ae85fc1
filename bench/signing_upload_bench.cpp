// Sending a 50 MB PDF for signing: createEnvelope to a fake signing server on
// 127.0.0.1, against `curl -F` posting the same manifest and file to the same
// server in the same run. Prints the median times, their ratio (goal: at most
// 1.5) and the process's peak memory.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "core/signing/signing_api.h"
#include "support/fake_https_server.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace {

using namespace folvane::app;

// A PDF of `size` bytes: one page and an image stream of random bytes.
QByteArray generatedPdf(qint64 size) {
  const QByteArray head =
      "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n";
  const QByteArray tail = "\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
  // The 64 bytes set aside cover the opening line of object 4, whose length depends on the digits
  // of the number in it. For a size of 50,000,000 that line takes 38 bytes, so the result is
  // 49,999,974 bytes long. The size must exceed head, tail and these 64 bytes together, or the
  // length turns negative.
  const qint64 streamLength = size - head.size() - tail.size() - 64;
  QByteArray pdf = head + "4 0 obj << /Length " + QByteArray::number(streamLength) + " >> stream\n";
  // The fixed seed gives the same bytes, and so the same SHA-256, in each run.
  std::mt19937_64 random(29);
  const qsizetype start = pdf.size();
  pdf.resize(start + streamLength);
  for (qsizetype i = start; i + 8 <= pdf.size(); i += 8) {
    const quint64 word = random();
    // Copied with memcpy because the stream can start at an offset that is not a multiple of
    // eight.
    memcpy(pdf.data() + i, &word, 8);
  }
  pdf += tail;
  return pdf;
}

// Keeps the event loop turning while it waits, since the upload and the state of the curl process
// advance through events. Without pending events processEvents returns at once, so the loop polls
// without sleeping and adds little to a measured time. The condition is tested before the
// deadline: work that is done counts even when it came late.
bool waitFor(const std::function<bool()>& done, int ms = 300000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Takes a copy, so the caller's order stays. The list must not be empty; of three values it
// returns the one at index 1.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the application object, which picks its platform plugin when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  test::SettingsSandbox sandbox;
  if (!test::TestCertificates::shared().ok()) return 1;
  test::FakeHttpsServer server;
  if (!server.listen()) return 1;
  // Both clients get this same fixed answer, whatever they send.
  server.setHandler([](const test::RecordedRequest&) {
    return test::ScriptedResponse::json(201, R"({"id":"e1","title":"Groot","status":"sent"})");
  });
  test::TestServicesFile services({{QStringLiteral("signingServer"), server.origin()}});

  const QByteArray pdf = generatedPdf(50'000'000);
  QTemporaryDir dir;
  const QString pdfPath = dir.filePath(QStringLiteral("groot.pdf"));
  const QString manifestPath = dir.filePath(QStringLiteral("manifest.json"));
  SigningRequest request;
  request.title = QStringLiteral("Groot");
  request.signers = {{QStringLiteral("Anna"), QStringLiteral("anna@voorbeeld.nl"), SignerRole::signer}};
  {
    // The inner scope closes both files, so their contents are flushed before curl opens them by
    // path.
    QFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return 1;
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::WriteOnly)) return 1;
    // Same name, page count and request as createEnvelope gets below. The hash is computed here,
    // outside curl's time.
    manifest.write(request.toManifest(QStringLiteral("groot.pdf"), 1, SigningApi::sha256Hex(pdf)).compact());
  }

  std::vector<double> ours, curls;
  for (int round = 0; round < 3; ++round) {
    {
      SigningApi api(QUrl(server.origin()), QStringLiteral("tok"));
      QElapsedTimer timer;
      timer.start();
      QFuture<Envelope> sent = api.createEnvelope(QStringLiteral("groot.pdf"), 1, pdf, request);
      if (!waitFor([&] { return sent.isFinished(); })) return 1;
      try {
        // Already finished here, so this does not block; it rethrows an exception stored in the
        // future.
        sent.waitForFinished();
      } catch (const SigningApiException& e) {
        std::fprintf(stderr, "createEnvelope failed: %s\n", qPrintable(e.message()));
        return 1;
      }
      ours.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Dropped outside both timers, so recorded requests do not pile up in the peak memory printed
    // at the end.
    server.clearRequests();
    {
      QProcess curl;
      QElapsedTimer timer;
      timer.start();
      // The time includes starting the process and reading the files from disk. With `=<` curl
      // sends the file's content as a plain field, with `=@` as an attached file.
      curl.start(QStringLiteral("curl"),
                 {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--cacert"),
                  test::TestCertificates::shared().caPath(), QStringLiteral("-H"),
                  QStringLiteral("Idempotency-Key: 0123456789abcdef0123456789abcdef"), QStringLiteral("-F"),
                  QStringLiteral("manifest=<%1;type=application/json; charset=utf-8").arg(manifestPath),
                  QStringLiteral("-F"), QStringLiteral("document=@%1;type=application/pdf").arg(pdfPath),
                  server.origin() + QStringLiteral("/api/sign/v1/envelopes")});
      if (!waitFor([&] { return curl.state() == QProcess::NotRunning; }) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return 1;
      }
      curls.push_back(timer.nsecsElapsed() / 1e6);
    }
    server.clearRequests();
  }
  rusage usage{};
  // Counts this process alone, not curl; Linux reports ru_maxrss in kilobytes.
  getrusage(RUSAGE_SELF, &usage);
  const double ourMedian = median(ours);
  const double curlMedian = median(curls);
  std::printf("createEnvelope of %.1f MB to 127.0.0.1: median %.1f ms (3 rounds)\n", pdf.size() / 1e6, ourMedian);
  std::printf("curl -F of the same file to the same server: median %.1f ms\n", curlMedian);
  std::printf("ratio %.2f (goal <= 1.5)\n", ourMedian / curlMedian);
  std::printf("peak memory of this process (client and fake server): %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
