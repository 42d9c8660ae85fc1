// Typed calls of the core's lock module. The document lock and its signatures.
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

// Synchronous.
PdfLock pdfLockLevel(quint32 doc);
// Synchronous.
PdfSignatureState pdfSignatureState(quint32 doc);
// Synchronous; the application sends sealed.
void pdfRaiseLock(quint32 doc, PdfLock lock);
// Synchronous; throws BridgeError with the core's text.
PdfLock pdfRemoveSignatures(quint32 doc);
// Synchronous; throws BridgeError with the core's text.
PdfLock pdfRestoreSignatures(quint32 doc);
QFuture<PdfLock> pdfAdoptSignatures(quint32 doc, const QByteArray& bytes);
QFuture<PdfLockInfo> pdfInspectLock(const QByteArray& bytes);
QFuture<void> pdfSaveLocked(quint32 doc, const QString& path, PdfLock lock);
QFuture<QByteArray> pdfSaveBytesLocked(quint32 doc, PdfLock lock);
QFuture<void> pdfWriteFile(const QString& path, const QByteArray& bytes);

}  // namespace folvane::app::api
