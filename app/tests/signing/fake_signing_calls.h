/*
 * Lets the signing service run without the core or a certificate store. A test sets the fields of
 * FakeSigningCalls, hands the result of calls() to the service, and afterwards reads the log and
 * the last values received. The calls share those fields through a pointer to the fake, so a
 * change made later counts from the next call on. Most answers go through answerOrFail, where a
 * set failure text wins over the prepared value.
 */
#pragma once
// The core's certificate and signing calls as a recording fake: every call is
// logged in order, and each answer (or failure text) can be set.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <optional>

#include "bridge/bridge_error.h"
#include "core/signing/certificate_signing.h"
#include "support/await.h"

namespace folvane::app::test {

inline PdfCertificate certificateInfo(const QString& id, const QString& name, const QDateTime& from,
                                      const QDateTime& until, bool canSign = true, bool isEc = false) {
  PdfCertificate info;
  info.id = id.toStdString();
  info.name = name.toStdString();
  info.issuer = "Folvane Test CA";
  // Whole seconds since the epoch: milliseconds and the time zone kind are lost here.
  info.validFrom = from.toSecsSinceEpoch();
  info.validUntil = until.toSecsSinceEpoch();
  info.isEc = isEc;
  info.canSign = canSign;
  return info;
}

// The failure becomes a core BridgeError that carries the text. The value is built by the caller
// in either case and is simply dropped on failure.
template <typename T>
QFuture<T> answerOrFail(const std::optional<QString>& failure, T value) {
  if (failure) return failedWith<T>(BridgeError::core(*failure));
  return succeeded(std::move(value));
}

struct FakeSigningCalls {
  QStringList log;
  bool storeAvailable = true;
  QList<PdfCertificate> list;
  std::optional<QString> listFailure, chainFailure, prepareFailure, signFailure, finishFailure, importFailure;
  PdfCertificate imported;
  // Starts as a text, not as absent, so a test can tell "prepare got nothing" from "prepare was
  // never called".
  std::optional<QString> lastReason = QStringLiteral("unset"), lastLocation = QStringLiteral("unset");
  QByteArray lastDigest, lastSignature, lastPdf;
  int cancels = 0;

  // The lambdas capture this, so the fake must stay in place and alive for as long as the calls
  // are used; a copy of the fake would not receive them.
  SigningCalls calls() {
    SigningCalls c;
    // Not logged, unlike the other calls, so a test can demand an empty log after asking only for
    // availability.
    c.storeAvailable = [this] { return storeAvailable; };
    c.listSystem = [this] {
      // Logged before the answer is chosen, here and in the calls below, so a call that fails
      // still shows up in the log.
      log << "list";
      return answerOrFail(listFailure, list);
    };
    c.chainSystem = [this](const QString& id) {
      log << "chain " + id;
      return answerOrFail(chainFailure, QList<QByteArray>{"leaf-der", "ca-der"});
    };
    c.signSystem = [this](const QString& id, const QByteArray& digest, bool isEc) {
      log << QStringLiteral("sign %1 ec=%2").arg(id).arg(isEc);
      lastDigest = digest;
      return answerOrFail(signFailure, QByteArray("signature-value"));
    };
    c.importPfx = [this](const QByteArray& bytes, const QString& password) {
      log << "import " + QString::fromLatin1(bytes) + " " + password;
      return answerOrFail(importFailure, imported);
    };
    // Has no failure text of its own and answers with the same certificate as importPfx.
    c.describe = [this](const QByteArray&) {
      log << "describe";
      return answerOrFail(std::nullopt, imported);
    };
    c.prepare = [this](const QByteArray& pdf, const QList<QByteArray>& chain, const std::optional<QString>& reason,
                       const std::optional<QString>& location) {
      log << "prepare " + QString::number(chain.size());
      lastPdf = pdf;
      lastReason = reason;
      lastLocation = location;
      PdfSignRequest request;
      request.session = 7;
      request.signedAttributes = {0x31, 0x00};
      // Differs from signedAttributes, so a test can see which of the two reached the signing key.
      request.toSign = bridge::Bytes(32, 0xAB);
      request.isEc = true;
      return answerOrFail(prepareFailure, request);
    };
    c.finish = [this](quint32 session, const QByteArray& signature) {
      log << "finish " + QString::number(session);
      lastSignature = signature;
      return answerOrFail(finishFailure, QByteArray("signed-pdf"));
    };
    // Has no answer and so cannot report a failure; the counter saves tests from searching the
    // log.
    c.cancel = [this](quint32 session) {
      log << "cancel " + QString::number(session);
      ++cancels;
    };
    return c;
  }
};

}  // namespace folvane::app::test
