// Typed calls of the core's redact module. Redaction of marked areas and the search that finds them.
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

// Answers how many attached files went with the redacted words.
QFuture<quint32> pdfRedact(quint32 doc, const QList<PdfRedaction>& areas);
QFuture<QList<PdfTextHit>> pdfFindText(quint32 doc, const QString& query, bool wholeWords);

}  // namespace folvane::app::api
