// Typed calls of the core's pdf module. Opening, rendering, merging and closing documents.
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

// Starts the engine; pdfiumDir is a folder to look for PDFium in first.
QFuture<void> pdfInit(std::optional<QString> pdfiumDir = std::nullopt);
QFuture<PdfDocumentInfo> pdfOpenFile(const QString& path, const std::optional<QString>& password = std::nullopt);
QFuture<PdfDocumentInfo> pdfOpenBytes(const QByteArray& bytes, const std::optional<QString>& password = std::nullopt);
// A new document of the given documents' pages, in this order; they stay open.
QFuture<PdfDocumentInfo> pdfMerge(const QList<quint32>& docs);
// RGBA pixels, rows of width x 4 bytes, top row first.
QFuture<PdfRendered> pdfRenderPage(quint32 doc, quint32 page, quint32 width, quint32 height);
// The same call, completing on the core's thread that answers it rather than
// on the GUI thread, for a renderer that starts its next page from there;
// any thread.
QFuture<PdfRendered> pdfRenderPageAnsweredOnCoreThread(quint32 doc, quint32 page, quint32 width, quint32 height);
// Synchronous; never fails in the core.
void pdfClose(quint32 doc);

}  // namespace folvane::app::api
