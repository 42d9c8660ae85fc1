// Saving 200 mixed placements (text boxes, images, ink and a few form fields)
// spread over a generated 100-page document: the editing session's writing of
// the pending items plus its save, against the same items written by direct
// typed bridge calls plus pdfSaveLocked on a second copy (same run, same
// machine). Prints the median of a few rounds. Goal: 1.2 times the direct calls.
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app_bench.h"
#include "bench_wait.h"
#include "pdf_objects.h"
#include "report_pages.h"
#include "bridge/api/edit.h"
#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "bridge/core_lib.h"
#include "core/document/pdf_document.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/text_placement.h"

namespace folvane::app {
// Puts placements in a session as the viewer's placing does.
struct EditSessionProbe {
  // Returns the session's own list by reference, so whatever is appended becomes pending in the
  // session itself.
  static QList<PlacementPtr>& placements(EditSession& s) { return s.placements_; }
};
}  // namespace folvane::app

using namespace folvane::app;

namespace {

// Twice as many items as pages puts two on each page; the vertical placing in mixedItems counts on
// that.
constexpr int kPages = 100, kItems = 200, kRounds = 5;

using folvane::bench::median;
using folvane::bench::openCopy;
using folvane::bench::wait;

// A document of text pages, each with a line of text in Helvetica.
QByteArray textPages(int pages) { return folvane::bench::toBytes(folvane::bench::reportPages(pages, -1)); }

// Builds an opaque square as four bytes per pixel in the order red, green, blue, alpha; a side of
// 64 gives 16384 bytes.
PickedImage solid(int side, QRgb color) {
  PickedImage image;
  image.width = side;
  image.height = side;
  for (int i = 0; i < side * side; ++i) {
    image.rgba.append(char(qRed(color)));
    image.rgba.append(char(qGreen(color)));
    image.rgba.append(char(qBlue(color)));
    image.rgba.append(char(0xFF));
  }
  return image;
}

// 200 items over the pages: every 20th a form field (text field or check
// box), the others in turn a text box, an image and an ink drawing.
QList<PlacementPtr> mixedItems() {
  Signature drawn;
  drawn.id = QStringLiteral("sig-bench");
  // Four zigzag strokes of 21 points, x running from 0 to 1. The y of stroke s alternates between
  // 0.2 s and 0.2 s + 0.1, so the last one moves between 0.6 and 0.7.
  for (int s = 0; s < 4; ++s) {
    QList<QPointF> stroke;
    for (int p = 0; p <= 20; ++p) stroke.append(QPointF(p / 20.0, 0.2 * s + 0.1 * ((p % 2) ? 1 : 0)));
    drawn.strokes.append(stroke);
  }
  drawn.color = QColor(0, 0, 160);
  drawn.strokeWidth = 0.02;
  const PickedImage picture = solid(64, qRgb(200, 30, 30));
  QList<PlacementPtr> items;
  for (int i = 0; i < kItems; ++i) {
    const int page = i % kPages;
    // Integer division makes this 0.1 for items 0-99 and 0.45 for 100-199. Items 5 and 105 share
    // page 5 and the same x, but the first ends at 0.18, well above the second.
    const double y = 0.1 + 0.35 * (i / kPages);
    const QRectF rect(0.1 + 0.05 * (i % 5), y, 0.3, 0.08);
    // Tested before the division by three, so item 39 becomes a check box although 39 % 3 is 0.
    // Over 200 items this gives ten fields: text fields at 19, 59, 99, 139 and 179, check boxes at
    // 39, 79, 119, 159 and 199.
    if (i % 20 == 19) {
      if (i % 40 == 39) {
        auto box = std::make_shared<CheckboxPlacement>(page, QRectF(rect.topLeft(), QSizeF(0.04, 0.03)));
        box->checked = true;
        items.append(box);
      } else {
        items.append(std::make_shared<TextFieldPlacement>(page, rect));
      }
    } else if (i % 3 == 0) {
      items.append(std::make_shared<TextPlacement>(page, rect, QStringLiteral("Akkoord, getekend te Utrecht %1").arg(i),
                                                   11, QColor(Qt::black), false, false, TextFont::helvetica()));
    } else if (i % 3 == 1) {
      items.append(std::make_shared<ImagePlacement>(page, rect, picture));
    } else {
      items.append(std::make_shared<InkPlacement>(page, rect, drawn));
    }
  }
  return items;
}

// The rectangles are already fractions of the page, so only the type narrows from double to float.
PdfNormRect normRect(const QRectF& r) {
  return PdfNormRect{float(r.left()), float(r.top()), float(r.width()), float(r.height())};
}

// The same items by the typed bridge calls, one call at a time, the form
// fields in one call, then the save.
bool writeDirectly(PdfDocument& doc, const QList<PlacementPtr>& items) {
  const quint32 handle = doc.handle();
  // Fields are gathered here during the loop and written together after the other items.
  QList<PdfNewField> fields;
  for (const PlacementPtr& item : items) {
    const auto page = static_cast<quint32>(item->page);
    switch (item->kind()) {
      case PlacementKind::text: {
        const auto& box = static_cast<const TextPlacement&>(*item);
        // Measuring the text falls inside the timed part of the direct run.
        const double baseline = box.measured().baseline;
        // The whole text goes in as a single line, which holds because the generated texts have no
        // line breaks. Line height is passed in points, as the factor times the font size.
        if (!wait(api::pdfAddText(handle, page, box.rect.left(), box.rect.top(), QStringList(box.text), box.sizePt,
                                  baseline, box.lineFactor * box.sizePt, box.baseStyle().color.rgba(), false, false,
                                  false, std::nullopt, std::nullopt, box.baseStyle().font.builtin)))
          return false;
        break;
      }
      case PlacementKind::image: {
        const PickedImage& image = static_cast<const ImagePlacement&>(*item).image;
        if (!wait(api::pdfAddImage(handle, page, image.rgba, quint32(image.width), quint32(image.height),
                                   normRect(item->rect))))
          return false;
        break;
      }
      case PlacementKind::ink: {
        const Signature& signature = static_cast<const InkPlacement&>(*item).signature;
        QList<PdfInkStroke> strokes;
        for (const QList<QPointF>& points : signature.strokes) {
          PdfInkStroke stroke;
          // Points are flattened to x, y, x, y, so a stroke of 21 points becomes 42 floats.
          for (const QPointF& p : points) {
            stroke.points.push_back(float(p.x()));
            stroke.points.push_back(float(p.y()));
          }
          strokes.append(stroke);
        }
        if (!wait(api::pdfAddInk(handle, page, normRect(item->rect), strokes, signature.color.rgba(),
                                 signature.strokeWidth)))
          return false;
        break;
      }
      case PlacementKind::checkbox:
      case PlacementKind::textField: {
        PdfNewField field;
        field.page = page;
        field.rect = normRect(item->rect);
        field.kind = item->kind() == PlacementKind::checkbox ? PdfFieldKind::checkbox : PdfFieldKind::text;
        // The kind is tested first, so the cast is reached only for a real check box; a text field
        // gets false.
        field.checked = item->kind() == PlacementKind::checkbox && static_cast<const CheckboxPlacement&>(*item).checked;
        fields.append(field);
        break;
      }
    }
  }
  if (!wait(api::pdfAddFormFields(handle, fields))) return false;
  // Saves to the document's own path without a lock, and the outcome of this save is the
  // function's result.
  return wait(api::pdfSaveLocked(handle, doc.path(), PdfLock::none));
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, since Qt chooses its platform plugin when that is
  // constructed.
  folvane::bench::useOffscreen();
  QGuiApplication app(argc, argv);
  if (!folvane::bench::startCore()) return 1;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  // Generated once, so both copies in every round start from identical bytes.
  const QByteArray source = textPages(kPages);
  std::printf("%d placements on a %d-page document (%lld bytes), median of %d rounds\n", kItems, kPages,
              static_cast<long long>(source.size()), kRounds);

  std::vector<double> sessionTimes, directTimes;
  for (int round = 0; round < kRounds; ++round) {
    const QList<PlacementPtr> items = mixedItems();
    // The round number in the name gives every round fresh files, so no run opens a document that
    // an earlier one has already saved.
    auto viaSession = openCopy(dir, QStringLiteral("sessie-%1.pdf").arg(round), source);
    auto viaCalls = openCopy(dir, QStringLiteral("direct-%1.pdf").arg(round), source);
    if (!viaSession || !viaCalls) return 1;
    {
      // The session works on a raw pointer to the document; the enclosing block destroys it before
      // the document is closed below.
      EditSession session(viaSession.get(), false);
      // Filled before the timer starts, so building and adding the items is not counted.
      EditSessionProbe::placements(session).append(items);
      QElapsedTimer timer;
      timer.start();
      if (!wait(session.save())) return 1;
      sessionTimes.push_back(timer.nsecsElapsed() / 1e6);
      // Items still pending would mean less work was timed than in the direct run, so the
      // comparison stops here.
      if (!session.placements().isEmpty()) {
        std::fprintf(stderr, "the session left items pending\n");
        return 1;
      }
    }
    // Built anew with the same values, because the list holds shared pointers and the session has
    // already worked on the first set.
    const QList<PlacementPtr> same = mixedItems();
    QElapsedTimer timer;
    timer.start();
    if (!writeDirectly(*viaCalls, same)) return 1;
    directTimes.push_back(timer.nsecsElapsed() / 1e6);
    viaSession->close();
    viaCalls->close();
  }
  // The ratio divides the medians: 120 ms against 100 ms prints 1.20, exactly the goal.
  const double session = median(sessionTimes), direct = median(directTimes);
  std::printf("direct bridge calls + pdfSaveLocked: %8.1f ms\n", direct);
  std::printf("session _apply + save:               %8.1f ms  ratio %.2f (goal 1.2)\n", session, session / direct);
  return 0;
}
