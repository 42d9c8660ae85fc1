/*
 * Creates marks with their ids, finds the boxes of a query and sends marks to the core to be
 * redacted. A search takes two steps: one call gives the boxes of the whole document, then each
 * page with boxes is searched again to learn which boxes form one match. The boxes become marks,
 * while the count of matches is what the user is told.
 */
#include "core/redaction/redaction_mark.h"

#include <QPromise>
#include <atomic>

#include <map>

#include "bridge/api/redact.h"
#include "bridge/api/search.h"
#include "core/async/async_task.h"

namespace folvane::app {

QString nextRedactionId() {
  // Atomic, so marks made on different threads get different ids; the increment comes first, which
  // makes the first id "r1".
  static std::atomic<quint64> counter{0};
  return QStringLiteral("r") + QString::number(++counter);
}

RedactionMark::RedactionMark(int page_, const QRectF& rect_)
    : id(nextRedactionId()), createdAt(QDateTime::currentDateTime()), page(page_), rect(rect_) {}

// Keeps the id and time it is given and leaves the counter alone.
RedactionMark::RedactionMark(QString id_, QDateTime createdAt_, int page_, const QRectF& rect_, bool fromHit_)
    : id(std::move(id_)), createdAt(std::move(createdAt_)), page(page_), rect(rect_), fromHit(fromHit_) {}

namespace {

QRectF toRect(const PdfNormRect& r) { return QRectF(r.x, r.y, r.w, r.h); }

// The query is taken by value: the coroutine outlives the call that started it, and a reference
// could dangle after the first co_await.
Async<RedactionMark::Found> findTask(quint32 handle, QString query, bool wholeWords) {
  const QList<PdfTextHit> hits = co_await api::pdfFindText(handle, query, wholeWords);
  RedactionMark::Found found;
  std::map<int, QList<QRectF>> byPage;
  for (const PdfTextHit& hit : hits) {
    const QRectF box = toRect(hit.rect);
    found.boxes.append({static_cast<int>(hit.page), box});
    byPage[static_cast<int>(hit.page)].append(box);
  }
  for (const auto& [page, boxes] : byPage) {
    QList<QList<QRectF>> matches;
    try {
      const QList<PdfSearchHit> searched =
          co_await api::pdfSearchPage(handle, static_cast<quint32>(page), query, wholeWords);
      for (const PdfSearchHit& hit : searched) {
        QList<QRectF> rects;
        for (const PdfNormRect& r : hit.rects) rects.append(toRect(r));
        matches.append(rects);
      }
    } catch (...) {
      // Without the page's matches each box counts on its own.
    }
    found.occurrences += occurrencesOnPage(boxes, matches);
  }
  co_return found;
}

}  // namespace

int occurrencesOnPage(const QList<QRectF>& boxes, const QList<QList<QRectF>>& matches) {
  // Boxes a match has met are ticked off, and those left over count singly. With boxes A, B and C
  // and one match covering A and B, the loop counts 1 and C adds 1, so the answer is 2.
  QList<bool> boxMet(boxes.size(), false);
  int count = 0;
  for (const QList<QRectF>& match : matches) {
    bool meets = false;
    for (qsizetype b = 0; b < boxes.size(); ++b) {
      for (const QRectF& r : match) {
        // Rectangles that merely share an edge do not intersect, so a box on the line directly
        // below is not drawn into the match.
        if (r.intersects(boxes[b])) {
          meets = true;
          boxMet[b] = true;
        }
      }
    }
    if (meets) ++count;
  }
  for (bool met : boxMet) {
    if (!met) ++count;
  }
  return count;
}

QFuture<RedactionMark::Found> RedactionMark::find(quint32 handle, const QString& query, bool wholeWords) {
  return findTask(handle, query, wholeWords);
}

QFuture<quint32> RedactionMark::apply(quint32 handle, const QList<RedactionMark>& marks) {
  // Answers a finished future holding 0 without calling the core.
  if (marks.isEmpty()) {
    QPromise<quint32> done;
    done.start();
    done.addResult(0);
    done.finish();
    return done.future();
  }
  QList<PdfRedaction> areas;
  for (const RedactionMark& mark : marks) {
    PdfRedaction area;
    area.page = static_cast<quint32>(mark.page);
    area.rect = PdfNormRect{static_cast<float>(mark.rect.left()), static_cast<float>(mark.rect.top()),
                            static_cast<float>(mark.rect.width()), static_cast<float>(mark.rect.height())};
    // Carries over whether the mark takes just the hit's characters or everything it touches.
    area.hit = mark.fromHit;
    areas.append(area);
  }
  return api::pdfRedact(handle, areas);
}

}  // namespace folvane::app
