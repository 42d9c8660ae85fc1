// Update manifests signed for one test run: an Ed25519 key made with the
// `openssl` command, the inner document as JSON, and the envelope of base64
// payload and signature that the update server serves.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace folvane::test {

class ManifestSigner {
 public:
  ManifestSigner() {
    run({"genpkey", "-algorithm", "ED25519", "-out", path("key.pem")});
    const QByteArray der = run({"pkey", "-in", path("key.pem"), "-pubout", "-outform", "DER"});
    publicKey_ = der.right(32).toBase64();
  }

  // The 44-character base64 text of the public key.
  QString publicKey() const { return QString::fromLatin1(publicKey_); }

  // The raw Ed25519 signature of `payload` (64 bytes).
  QByteArray sign(const QByteArray& payload) const {
    QFile file(path("payload.bin"));
    if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size()) {
      throw std::runtime_error("payload not written");
    }
    file.close();
    return run({"pkeyutl", "-sign", "-inkey", path("key.pem"), "-rawin", "-in", path("payload.bin")});
  }

  // The manifest: payload and signature as base64 in a JSON object.
  static QByteArray envelope(const QByteArray& payload, const QByteArray& signature) {
    return QJsonDocument(QJsonObject{{"payload", QString::fromLatin1(payload.toBase64())},
                                     {"signature", QString::fromLatin1(signature.toBase64())}})
        .toJson(QJsonDocument::Compact);
  }
  QByteArray signedManifest(const QByteArray& payload) const { return envelope(payload, sign(payload)); }

  // An inner document offering `version`+`build` for Linux.
  static QJsonObject release(const QString& version, qint64 build, const QString& url, const QString& sha256,
                             qint64 size, const QString& notes = {}) {
    QJsonObject inner{{"schema", 1},
                      {"product", "folvane"},
                      {"version", version},
                      {"build", build},
                      {"platforms", QJsonObject{{"linux", QJsonObject{{"url", url}, {"sha256", sha256}, {"size", size}}}}}};
    if (!notes.isEmpty()) inner.insert("notes", notes);
    return inner;
  }
  static QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

 private:
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  static QByteArray run(const QStringList& arguments) {
    QProcess openssl;
    openssl.start("openssl", arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
      throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + " failed: " +
                               openssl.readAllStandardError().toStdString());
    }
    return openssl.readAllStandardOutput();
  }

  QTemporaryDir dir_;
  QByteArray publicKey_;
};

}  // namespace folvane::test
