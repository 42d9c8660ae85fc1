// Typed calls of the core's edit module. Writing new content into a document.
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

QFuture<void> pdfAddFormFields(quint32 doc, const QList<PdfNewField>& fields);
// color is 0xAARRGGBB; pdfFont is a font of the document by its key, builtin a standard font name.
QFuture<void> pdfAddText(quint32 doc, quint32 page, double left, double top, const QStringList& lines, double size,
                         double baseline, double lineHeight, quint32 color, bool bold, bool italic, bool underline,
                         const std::optional<QString>& fontFile = std::nullopt,
                         const std::optional<QString>& pdfFont = std::nullopt,
                         const std::optional<QString>& builtin = std::nullopt);
QFuture<void> pdfAddImage(quint32 doc, quint32 page, const QByteArray& rgba, quint32 width, quint32 height, const PdfNormRect& rect);
QFuture<void> pdfAddInk(quint32 doc, quint32 page, const PdfNormRect& rect, const QList<PdfInkStroke>& strokes, quint32 color,
                        double strokeWidth);
// order is a permutation of the page indices.
QFuture<void> pdfReorderPages(quint32 doc, const QList<quint32>& order);
// The whole document.
QFuture<QByteArray> pdfSaveBytes(quint32 doc);

}  // namespace folvane::app::api
