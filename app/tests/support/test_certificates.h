/*
 * Builds a small certificate chain by running openssl, then hands out the results as file paths or
 * as Qt certificate and key objects. The first call to shared() runs the constructor, which writes
 * an extension file and then makes the CA, the server key with its request, and the signed
 * certificate in one folder. The accessors read those files anew on each call, so check ok()
 * before relying on them.
 */
#pragma once
// A throwaway CA and a server certificate for 127.0.0.1 (and "localhost"),
// made with the openssl command in a temporary folder that is removed when
// the test program ends. Made once per test program.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

namespace folvane::app::test {

class TestCertificates {
 public:
  static const TestCertificates& shared() {
    static const TestCertificates certificates;
    return certificates;
  }

  // False when any step failed; the shared object is never rebuilt, so it then stays false for the
  // whole run.
  bool ok() const { return _ok; }
  QString caPath() const { return _dir.filePath(QStringLiteral("ca.pem")); }
  QString certificatePath() const { return _dir.filePath(QStringLiteral("server.pem")); }
  QString keyPath() const { return _dir.filePath(QStringLiteral("server.key")); }
  // value(0) gives a null certificate when the file is missing or holds none.
  QSslCertificate certificate() const { return QSslCertificate::fromPath(certificatePath()).value(0); }
  QSslCertificate ca() const { return QSslCertificate::fromPath(caPath()).value(0); }
  QSslKey key() const {
    QFile file(keyPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The key loads without a passphrase because openssl wrote it with -nodes.
    return QSslKey(file.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
  }

  // Runs openssl with `arguments` in the folder; false (with the output in
  // the test log) when it fails.
  bool openssl(const QStringList& arguments) const {
    QProcess process;
    process.setWorkingDirectory(_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started, not only after 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
      ADD_FAILURE() << "openssl " << arguments.join(u' ').toStdString() << ": "
                    << process.readAll().toStdString();
      return false;
    }
    return true;
  }

 private:
  TestCertificates() {
    QFile extensions(_dir.filePath(QStringLiteral("server.ext")));
    _ok = extensions.open(QIODevice::WriteOnly) &&
          extensions.write("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
                           "basicConstraints=critical,CA:FALSE\n"
                           "keyUsage=critical,digitalSignature,keyEncipherment\n"
                           "extendedKeyUsage=serverAuth\n") > 0;
    // Closing flushes the buffered text to disk before openssl reads server.ext.
    extensions.close();
    const auto s = [](const char* text) { return QString::fromLatin1(text); };
    // Order matters: the last command signs server.csr with ca.pem and ca.key from the earlier
    // ones, and && stops at the first failure.
    _ok = _ok &&
          openssl({s("req"), s("-x509"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-keyout"), s("ca.key"),
                   s("-out"), s("ca.pem"), s("-days"), s("3"), s("-subj"), s("/CN=Folvane Test CA"), s("-addext"),
                   s("basicConstraints=critical,CA:TRUE"), s("-addext"), s("keyUsage=critical,keyCertSign,cRLSign")}) &&
          openssl({s("req"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-keyout"), s("server.key"), s("-out"),
                   s("server.csr"), s("-subj"), s("/CN=127.0.0.1")}) &&
          openssl({s("x509"), s("-req"), s("-in"), s("server.csr"), s("-CA"), s("ca.pem"), s("-CAkey"),
                   s("ca.key"), s("-CAcreateserial"), s("-out"), s("server.pem"), s("-days"), s("3"),
                   s("-extfile"), s("server.ext")});
  }

  QTemporaryDir _dir;
  bool _ok = false;
};

}  // namespace folvane::app::test
