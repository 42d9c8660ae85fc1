/*
 * Forwards text extraction, block editing and font lookup to the core. Editing, removing and
 * placing text name their target by page and a list of object numbers, so the same list type
 * serves all three.
 */
#include "bridge/api/text.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<QList<PdfTextItem>> pdfTextItems(quint32 doc, quint32 page) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfTextItems(doc, page); });
}

QFuture<QList<PdfTextBlock>> pdfTextBlocks(quint32 doc, quint32 page) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfTextBlocks(doc, page); });
}

// fallback has no default, so each caller must say whether a substitute font is offered, with
// std::nullopt for none. layout may be left out, in which case the core is told that it is absent.
QFuture<PdfBlockEditResult> pdfEditTextBlock(quint32 doc, quint32 page, const QList<quint32>& objects, const QString& text,
                                             const std::optional<PdfFallbackFont>& fallback, bool multiLine,
                                             const std::optional<PdfLineLayout>& layout) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfEditTextBlock(doc, page, objects, text, fallback, multiLine, layout); });
}

QFuture<void> pdfRemoveTextObjects(quint32 doc, quint32 page, const QList<quint32>& objects) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfRemoveTextObjects(doc, page, objects); });
}

QFuture<PdfBlockPlacement> pdfTextBlockPlacement(quint32 doc, quint32 page, const QList<quint32>& objects) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfTextBlockPlacement(doc, page, objects); });
}

// Finding no font is a successful result holding std::nullopt, not a BridgeError, so callers have
// to check for both.
QFuture<std::optional<PdfFontMatch>> pdfFindFont(const QString& name, const QString& family, bool bold, bool italic) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfFindFont(name, family, bold, italic); });
}

QFuture<void> pdfFontsSetUserDir(const QString& dir) {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfFontsSetUserDir(dir); });
}

QFuture<void> pdfFontsRescan() {
  return callCore([&](CoreLibApi& core) { return core.coreApiTextPdfFontsRescan(); });
}

}  // namespace folvane::app::api
