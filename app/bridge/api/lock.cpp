/*
 * Mixes plain and future results. Reading or raising the lock and removing or restoring signatures
 * return directly, while the calls that take or produce file bytes, or write to a path, return a
 * QFuture. The return type declared here has to agree with what callCore yields for the CoreLibApi
 * member, so changing it alone does not turn one style into the other.
 */
#include "bridge/api/lock.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

PdfLock pdfLockLevel(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfLockLevel(doc); });
}

PdfSignatureState pdfSignatureState(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfSignatureState(doc); });
}

// C++ allows a void function to return a void expression, so the one-line form of the other calls
// works here too.
void pdfRaiseLock(quint32 doc, PdfLock lock) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfRaiseLock(doc, lock); });
}

PdfLock pdfRemoveSignatures(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfRemoveSignatures(doc); });
}

PdfLock pdfRestoreSignatures(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfRestoreSignatures(doc); });
}

QFuture<PdfLock> pdfAdoptSignatures(quint32 doc, const QByteArray& bytes) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfAdoptSignatures(doc, bytes); });
}

// Takes bytes instead of a document number, so the caller needs no open document to ask.
QFuture<PdfLockInfo> pdfInspectLock(const QByteArray& bytes) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfInspectLock(bytes); });
}

QFuture<void> pdfSaveLocked(quint32 doc, const QString& path, PdfLock lock) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfSaveLocked(doc, path, lock); });
}

QFuture<QByteArray> pdfSaveBytesLocked(quint32 doc, PdfLock lock) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfSaveBytesLocked(doc, lock); });
}

QFuture<void> pdfWriteFile(const QString& path, const QByteArray& bytes) {
  return callCore([&](CoreLibApi& core) { return core.coreApiLockPdfWriteFile(path, bytes); });
}

}  // namespace folvane::app::api
