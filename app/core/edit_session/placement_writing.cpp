// Writing pending placements into a document: text boxes as text objects,
// images, ink drawings and new form fields; and removing the existing text a
// converted text box replaces.
#include "bridge/api/edit.h"
#include "bridge/api/text.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_errors.h"
#include "core/edit_session/text_area.h"

namespace folvane::app {

namespace {

PdfNormRect normRect(const QRectF& rect) {
  return PdfNormRect{static_cast<float>(rect.left()), static_cast<float>(rect.top()),
                     static_cast<float>(rect.width()), static_cast<float>(rect.height())};
}

// One text call: the values of a style by the rules of the writer (bold and
// italic are made by the core only for faces that are no font file).
QFuture<void> writeText(quint32 handle, int page, double left, double top, const QStringList& lines, double size,
                        double baseline, double lineHeight, const RunStyle& style) {
  // With a font file, bold and italic go out as false whatever the style says; underline is passed
  // on in both cases.
  const bool fromFile = style.font.file.has_value();
  return api::pdfAddText(handle, static_cast<quint32>(page), left, top, lines, size, baseline, lineHeight,
                         style.color.rgba(), style.bold && !fromFile, style.italic && !fromFile, style.underline,
                         style.font.file, style.font.docFontKey, style.font.builtin);
}

}  // namespace

QFuture<void> EditSession::writePlacement(quint32 handle, PlacementPtr placement) {
  return writePlacementTask(handle, std::move(placement));
}

// The placement is held by value in the coroutine, so it outlives every co_await even if the
// session lets go of it. The references taken from it below depend on that.
Async<void> EditSession::writePlacementTask(quint32 handle, PlacementPtr placement) {
  const auto page = static_cast<quint32>(placement->page);
  const QRectF rect = placement->rect;
  switch (placement->kind()) {
    case PlacementKind::text: {
      auto box = std::static_pointer_cast<const TextPlacement>(placement);
      // Removal comes before the check for empty text, so a converted box that was cleared still
      // takes the old text off the page. If the removal throws, nothing new is written.
      if (box->replaces) co_await removeReplacedTask(handle, box);
      if (box->text.trimmed().isEmpty()) co_return;
      const TextMeasure measure = box->measured();
      const double lineHeight = box->lineFactor * box->sizePt;
      // One style and no wrap width: the whole text fits in one call. Anything else is written
      // segment by segment.
      if (!box->mixed() && !box->wrapWidthPt) {
        // Empty parts are kept, so "a", a blank line and "b" give three lines and the blank one
        // holds its place.
        const QStringList lines = box->text.split(u'\n');
        co_await writeText(handle, box->page, rect.left(), rect.top(), lines, box->sizePt, measure.baseline,
                         lineHeight, box->baseStyle());
        co_return;
      }
      // Converts measured widths to page fractions. A rectangle 0.5 wide with a measured width of
      // 250 gives 0.002, so a segment with dx 100 starts 0.2 to the right of the left edge. A
      // measured width of zero gives 0 instead of a division by zero.
      const double perPoint = measure.size.width() > 0 ? rect.width() / measure.size.width() : 0;
      const QList<PdfSegment> segments = box->pdfSegments();
      // The calls run one after another, and when one fails the earlier segments have already been
      // sent. All get the same top; only the baseline tells their vertical positions apart.
      for (const PdfSegment& segment : segments) {
        const QStringList lines(segment.text);
        co_await writeText(handle, box->page, rect.left() + segment.dx * perPoint, rect.top(), lines, box->sizePt,
                         segment.baseline, lineHeight, segment.style);
      }
      co_return;
    }
    case PlacementKind::image: {
      const auto& image = static_cast<const ImagePlacement&>(*placement).image;
      co_await api::pdfAddImage(handle, page, image.rgba, static_cast<quint32>(image.width),
                                static_cast<quint32>(image.height), normRect(rect));
      co_return;
    }
    case PlacementKind::ink: {
      const Signature& signature = static_cast<const InkPlacement&>(*placement).signature;
      QList<PdfInkStroke> strokes;
      // Points are flattened to x, y, x, y: (0.1, 0.2) and (0.3, 0.4) become four floats in that
      // order.
      for (const QList<QPointF>& points : signature.strokes) {
        PdfInkStroke stroke;
        for (const QPointF& p : points) {
          stroke.points.push_back(static_cast<float>(p.x()));
          stroke.points.push_back(static_cast<float>(p.y()));
        }
        strokes.append(stroke);
      }
      co_await api::pdfAddInk(handle, page, normRect(rect), strokes, signature.color.rgba(), signature.strokeWidth);
      co_return;
    }
    case PlacementKind::checkbox:
    case PlacementKind::textField:
      // A single field takes the same route as a batch, as a list of one.
      QList<PlacementPtr> fields;
      fields.append(placement);
      co_await writeFormFields(handle, fields);
      co_return;
  }
}

// Builds all requests first and sends them in one call. Any kind other than checkbox is written as
// a text field, so the list must hold form fields only.
QFuture<void> EditSession::writeFormFields(quint32 handle, QList<PlacementPtr> fields) {
  QList<PdfNewField> requests;
  for (const PlacementPtr& field : fields) {
    PdfNewField request;
    request.page = static_cast<quint32>(field->page);
    request.rect = normRect(field->rect);
    if (field->kind() == PlacementKind::checkbox) {
      request.kind = PdfFieldKind::checkbox;
      request.checked = static_cast<const CheckboxPlacement&>(*field).checked;
    } else {
      request.kind = PdfFieldKind::text;
      request.checked = false;
    }
    requests.append(request);
  }
  return api::pdfAddFormFields(handle, requests);
}

QFuture<void> EditSession::removeReplaced(quint32 handle, std::shared_ptr<const TextPlacement> box) {
  return removeReplacedTask(handle, std::move(box));
}

// The box must have its replaces set, as it is dereferenced without a test; writePlacementTask
// checks this before calling.
Async<void> EditSession::removeReplacedTask(quint32 handle, std::shared_ptr<const TextPlacement> box) {
  const ReplacedText& replaced = *box->replaces;
  // The page's text items are read afresh, and the recorded ids, texts and area serve to find the
  // objects among them.
  const QList<PdfTextItem> items = co_await api::pdfTextItems(handle, static_cast<quint32>(box->page));
  QList<quint32> recorded;
  for (int id : replaced.objectIds) recorded.append(static_cast<quint32>(id));
  const auto indices = refindTextObjects(items, recorded, replaced.texts, replaced.area);
  // No result is an error that stops the writing of the box, while an empty list means there is
  // nothing to remove and ends quietly.
  if (!indices) throw SessionStateError(QStringLiteral("de oorspronkelijke tekst is niet meer gevonden"));
  if (indices->isEmpty()) co_return;
  co_await api::pdfRemoveTextObjects(handle, static_cast<quint32>(box->page), *indices);
}

}  // namespace folvane::app
