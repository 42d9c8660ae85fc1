// Certificate signing in the application, on the user's NSS database in a
// throw-away HOME filled by certutil with 200 self-signed P-256 signing
// certificates:
//  1. `CertificateSigning::sign` of a generated 100 MB document with one of
//     the store's certificates, against `sha256sum` of the same file in the
//     same run (goal: ratio at most 1.6);
//  2. the certificate dialog from `show` (which loads the list) until its
//     200 tiles are filled, against `certutil -L -d` of the same database
//     (goal: ratio at most 3).
// The quickest of a few rounds for both sides: the machine may be shared.
// Prints its figures; needs certutil (libnss3-tools) and sha256sum.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_wait.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "core/signing/certificate_sign_dialog.h"
#include "core/signing/certificate_signing.h"
#include "generated_pdf.h"

using namespace folvane::app;

namespace {

constexpr int kCertificates = 200, kRounds = 3;

using folvane::bench::wait;

// Seconds of one run of a shell command; negative when it failed.
double timedShell(const QString& command) {
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  process.waitForFinished(-1);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(command), process.readAllStandardError().constData());
    return -1;
  }
  return seconds;
}

double quickest(const std::function<double()>& run) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const double t = run();
    if (t < 0) return -1;
    best = std::min(best, t);
  }
  return best;
}

QString quoted(const QString& text) { return "'" + text + "'"; }

// The database with its certificates, made in one shell run of certutil.
bool fillDatabase(const QString& nss, const QString& noise) {
  const QString script = QStringLiteral(
                             "set -e; certutil -N -d %1 --empty-password; "
                             "for i in $(seq 1 %2); do "
                             "certutil -S -d %1 -z %3 -x -n \"bench-$i\" -s \"CN=Bench Ondertekenaar $i,O=Folvane Bench\" "
                             "-k ec -q nistp256 -m $i -v 24 -t u,u,u --keyUsage digitalSignature,nonRepudiation; "
                             "done")
                             .arg(quoted(nss))
                             .arg(kCertificates)
                             .arg(quoted(noise));
  return timedShell(script) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  // The store opens the NSS database of this HOME; no PIN prompt window.
  const QString home = dir.filePath("home");
  QDir().mkpath(home + "/.pki/nssdb");
  qputenv("HOME", home.toUtf8());
  qunsetenv("DISPLAY");
  const QString nss = "sql:" + home + "/.pki/nssdb";
  {
    QFile noise(dir.filePath("noise"));
    if (!noise.open(QIODevice::WriteOnly)) return 1;
    for (int i = 0; i < 64; ++i) noise.write(QByteArray::number(i * 7919 + 13));
  }
  QElapsedTimer making;
  making.start();
  if (!fillDatabase(nss, dir.filePath("noise"))) {
    std::fprintf(stderr, "certutil kon de database niet vullen\n");
    return 1;
  }
  std::printf("database with %d certificates made in %.1f s\n", kCertificates, making.nsecsElapsed() / 1e9);

  qputenv(kCoreDirVariable, FOLVANE_DIST_DIR);
  if (!wait(CoreLib::instance().init())) return 1;
  CertificateSigning& signing = CertificateSigning::instance();
  if (!signing.available()) {
    std::fprintf(stderr, "the certificate store is not available\n");
    return 1;
  }

  // 1. Signing 100 MB with a store certificate.
  auto listed = signing.systemCertificates();
  if (!wait(listed)) return 1;
  const QList<SigningCertificate> certificates = listed.result();
  const auto usable = std::find_if(certificates.begin(), certificates.end(),
                                   [](const SigningCertificate& c) { return c.usable(); });
  if (usable == certificates.end()) {
    std::fprintf(stderr, "no usable certificate among %lld\n", static_cast<long long>(certificates.size()));
    return 1;
  }
  const SigningCertificate certificate = *usable;
  const folvane::bridge::Bytes generated = folvane::bench::generated_pdf(100);
  const QByteArray pdf(reinterpret_cast<const char*>(generated.data()), static_cast<qsizetype>(generated.size()));
  const QString file = dir.filePath("input.pdf");
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) return 1;
  }
  qsizetype signedSize = 0;
  const double hash = quickest([&] { return timedShell("sha256sum " + quoted(file)); });
  const double sign = quickest([&] {
    QElapsedTimer timer;
    timer.start();
    auto signedPdf = signing.sign(pdf, certificate, QStringLiteral("akkoord"), std::nullopt);
    if (!wait(signedPdf)) return -1.0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    signedSize = signedPdf.result().size();
    return seconds;
  });
  if (hash < 0 || sign < 0) return 1;
  std::printf("sign 100 MB (%s): %.3f s  sha256sum: %.3f s  ratio %.2f (goal <= 1.6)  signed %lld bytes\n",
              qPrintable(certificate.displayName()), sign, hash, sign / hash, static_cast<long long>(signedSize));

  // 2. The dialog's list of 200 store certificates.
  const double certutil = quickest([&] { return timedShell("certutil -L -d " + quoted(nss)); });
  qsizetype tileCount = 0;
  const double dialogTime = quickest([&] {
    CertificateSignDialog dialog;
    QEventLoop loop;
    QObject::connect(&dialog, &CertificateSignDialog::stateChanged, &loop, [&] {
      if (!dialog.loading() || !dialog.errorText().isEmpty()) loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    dialog.show();
    if (dialog.loading() && dialog.errorText().isEmpty()) loop.exec();
    tileCount = dialog.tiles().size();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!dialog.errorText().isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(dialog.errorText()));
      return -1.0;
    }
    dialog.cancel();
    return seconds;
  });
  if (certutil < 0 || dialogTime < 0) return 1;
  std::printf("dialog list of %lld tiles: %.3f s  certutil -L: %.3f s  ratio %.2f (goal <= 3)\n",
              static_cast<long long>(tileCount), dialogTime, certutil, dialogTime / certutil);
  return 0;
}
