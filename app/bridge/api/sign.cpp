/*
 * Carries certificate lookups and a signing sequence that spans several calls. The chain from
 * certChainSystem has the type pdfSignPrepare takes, so it can be passed on as it is.
 * pdfSignPrepare takes the document's bytes and resolves to a PdfSignRequest; the signing is then
 * completed with pdfSignFinish or dropped with pdfSignCancel, both keyed by a session number. The
 * signature bytes are supplied by the caller, for example from certSignSystem.
 */
#include "bridge/api/sign.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

bool certSystemStoreAvailable() {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignCertSystemStoreAvailable(); });
}

QFuture<QList<PdfCertificate>> certListSystem() {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignCertListSystem(); });
}

QFuture<QList<QByteArray>> certChainSystem(const QString& certId) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignCertChainSystem(certId); });
}

// Works on a digest, not on the document, so the hashing has to be done before this call.
QFuture<QByteArray> certSignSystem(const QString& certId, const QByteArray& digest, bool isEc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignCertSignSystem(certId, digest, isEc); });
}

QFuture<PdfCertificate> certDescribe(const QByteArray& der) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignCertDescribe(der); });
}

QFuture<PdfCertificate> certImportPfx(const QByteArray& pfx, const QString& password) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignCertImportPfx(pfx, password); });
}

QFuture<PdfSignRequest> pdfSignPrepare(const QByteArray& pdf, const QList<QByteArray>& chain,
                                       const std::optional<QString>& reason,
                                       const std::optional<QString>& location,
                                       const std::optional<QString>& contact) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignPdfSignPrepare(pdf, chain, reason, location, contact); });
}

QFuture<QByteArray> pdfSignFinish(quint32 session, const QByteArray& signature) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignPdfSignFinish(session, signature); });
}

void pdfSignCancel(quint32 session) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSignPdfSignCancel(session); });
}

}  // namespace folvane::app::api
