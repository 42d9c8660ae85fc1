#pragma once
// The core's certificate and signing calls that the signing service makes,
// as replaceable functions: the bridge's typed calls in the program, fakes
// in tests.
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "bridge/records.h"

namespace folvane::app {

struct SigningCalls {
  std::function<bool()> storeAvailable;  // synchronous; may throw
  std::function<QFuture<QList<PdfCertificate>>()> listSystem;
  std::function<QFuture<QList<QByteArray>>(const QString&)> chainSystem;
  std::function<QFuture<QByteArray>(const QString&, const QByteArray&, bool)> signSystem;
  std::function<QFuture<PdfCertificate>(const QByteArray&, const QString&)> importPfx;
  std::function<QFuture<PdfCertificate>(const QByteArray&)> describe;
  std::function<QFuture<PdfSignRequest>(const QByteArray&, const QList<QByteArray>&, const std::optional<QString>&,
                                        const std::optional<QString>&)>
      prepare;
  std::function<QFuture<QByteArray>(quint32, const QByteArray&)> finish;
  std::function<void(quint32)> cancel;  // synchronous; may throw

  // The bridge's typed calls.
  static SigningCalls bridge();
};

}  // namespace folvane::app
