// Typed calls of the core's sign module. Certificates and digital signing.
// Asynchronous calls complete on the GUI thread and fail with BridgeError;
// synchronous ones throw it. Every call fails with a state error before
// CoreLib::init has finished.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "bridge/records.h"

namespace folvane::app::api {

// Synchronous; always true.
bool certSystemStoreAvailable();
QFuture<QList<PdfCertificate>> certListSystem();
// DER certificates of the chain.
QFuture<QList<QByteArray>> certChainSystem(const QString& certId);
QFuture<QByteArray> certSignSystem(const QString& certId, const QByteArray& digest, bool isEc);
QFuture<PdfCertificate> certDescribe(const QByteArray& der);
QFuture<PdfCertificate> certImportPfx(const QByteArray& pfx, const QString& password);
QFuture<PdfSignRequest> pdfSignPrepare(const QByteArray& pdf, const QList<QByteArray>& chain,
                                       const std::optional<QString>& reason = std::nullopt,
                                       const std::optional<QString>& location = std::nullopt,
                                       const std::optional<QString>& contact = std::nullopt);
// The signed document.
QFuture<QByteArray> pdfSignFinish(quint32 session, const QByteArray& signature);
// Synchronous.
void pdfSignCancel(quint32 session);

}  // namespace folvane::app::api
