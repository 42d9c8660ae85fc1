/*
 * Passes new content, a new page order and save requests for the document numbered doc to the
 * core. The calls that change the document resolve without a value, so a caller learns only
 * success or failure from them; pdfSaveBytes is the one that brings bytes back.
 */
#include "bridge/api/edit.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<void> pdfAddFormFields(quint32 doc, const QList<PdfNewField>& fields) {
  return callCore([&](CoreLibApi& core) { return core.coreApiEditPdfAddFormFields(doc, fields); });
}

// The three font arguments share one type, so swapping two of them in the call below would still
// compile; keep their order as the core member has it. No choice between them is made here.
QFuture<void> pdfAddText(quint32 doc, quint32 page, double left, double top, const QStringList& lines, double size,
                         double baseline, double lineHeight, quint32 color, bool bold, bool italic, bool underline,
                         const std::optional<QString>& fontFile,
                         const std::optional<QString>& pdfFont,
                         const std::optional<QString>& builtin) {
  return callCore([&](CoreLibApi& core) { return core.coreApiEditPdfAddText(doc, page, left, top, lines, size, baseline, lineHeight, color, bold, italic, underline, fontFile, pdfFont, builtin); });
}

QFuture<void> pdfAddImage(quint32 doc, quint32 page, const QByteArray& rgba, quint32 width, quint32 height, const PdfNormRect& rect) {
  return callCore([&](CoreLibApi& core) { return core.coreApiEditPdfAddImage(doc, page, rgba, width, height, rect); });
}

QFuture<void> pdfAddInk(quint32 doc, quint32 page, const PdfNormRect& rect, const QList<PdfInkStroke>& strokes, quint32 color,
                        double strokeWidth) {
  return callCore([&](CoreLibApi& core) { return core.coreApiEditPdfAddInk(doc, page, rect, strokes, color, strokeWidth); });
}

// Each page index must appear exactly once: for three pages {2, 0, 1} is a permutation, while {2,
// 0} and {2, 0, 0} are not.
QFuture<void> pdfReorderPages(quint32 doc, const QList<quint32>& order) {
  return callCore([&](CoreLibApi& core) { return core.coreApiEditPdfReorderPages(doc, order); });
}

QFuture<QByteArray> pdfSaveBytes(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiEditPdfSaveBytes(doc); });
}

}  // namespace folvane::app::api
