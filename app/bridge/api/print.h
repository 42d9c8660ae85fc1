// Typed calls of the core's print module. Printing.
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
bool pdfCanPrint();
// Pages printed; absent when the user cancels the print dialog.
QFuture<std::optional<quint32>> pdfPrint(quint32 doc, const QString& title);

}  // namespace folvane::app::api
