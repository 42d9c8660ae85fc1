// Typed calls of the core's compress module. Compression of a whole document.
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

QFuture<PdfCompressed> pdfCompressBytes(const QByteArray& bytes, PdfCompressLevel level);

}  // namespace folvane::app::api
