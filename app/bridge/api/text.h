// Typed calls of the core's text module. Text items and blocks of a page, in-place editing and fonts.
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

QFuture<QList<PdfTextItem>> pdfTextItems(quint32 doc, quint32 page);
QFuture<QList<PdfTextBlock>> pdfTextBlocks(quint32 doc, quint32 page);
// Fails with a text holding "MISSING_GLYPHS:" when the block's font lacks characters.
QFuture<PdfBlockEditResult> pdfEditTextBlock(quint32 doc, quint32 page, const QList<quint32>& objects, const QString& text,
                                             const std::optional<PdfFallbackFont>& fallback, bool multiLine,
                                             const std::optional<PdfLineLayout>& layout = std::nullopt);
QFuture<void> pdfRemoveTextObjects(quint32 doc, quint32 page, const QList<quint32>& objects);
// Fails with a text holding "ROTATED" for rotated text.
QFuture<PdfBlockPlacement> pdfTextBlockPlacement(quint32 doc, quint32 page, const QList<quint32>& objects);
QFuture<std::optional<PdfFontMatch>> pdfFindFont(const QString& name, const QString& family, bool bold, bool italic);
QFuture<void> pdfFontsSetUserDir(const QString& dir);
QFuture<void> pdfFontsRescan();

}  // namespace folvane::app::api
