// Typed calls of the core's ocr module. Text recognition.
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

QFuture<bool> pdfPageNeedsOcr(quint32 doc, quint32 page);
// The application sends language "nl".
QFuture<quint32> pdfOcrPage(quint32 doc, quint32 page, const std::optional<QString>& language = std::nullopt);
// Synchronous; always true.
bool pdfOcrBuiltIn();

}  // namespace folvane::app::api
