// Typed calls of the core's search module. Page search, word lists and text selection.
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

QFuture<QList<PdfSearchHit>> pdfSearchPage(quint32 doc, quint32 page, const QString& query, bool wholeWords);
// The same call, completing on the core's thread that answers it rather than
// on the GUI thread, for a search that asks for page after page; any thread.
QFuture<QList<PdfSearchHit>> pdfSearchPageAnsweredOnCoreThread(quint32 doc, quint32 page, const QString& query,
                                                               bool wholeWords);
QFuture<QList<PdfSearchHit>> pdfPageWords(quint32 doc, quint32 page);
// Coordinates are page fractions.
QFuture<PdfTextSelection> pdfSelectText(quint32 doc, quint32 page, double fromX, double fromY, double toX, double toY);
QFuture<PdfTextSelection> pdfSelectAllText(quint32 doc, quint32 page);

}  // namespace folvane::app::api
