// Typed calls of the core's meta module. Document properties.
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

QFuture<PdfMetadata> pdfGetMetadata(quint32 doc);
QFuture<PdfMetadata> pdfSetMetadata(quint32 doc, const PdfMetadataEdit& edit);

}  // namespace folvane::app::api
