#include "core/redaction/redaction_mark.h"

#include <QPromise>
#include <atomic>

#include "bridge/api/redact.h"

namespace folvane::app {

QString nextRedactionId() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("r") + QString::number(++counter);
}

RedactionMark::RedactionMark(int page_, const QRectF& rect_)
    : id(nextRedactionId()), createdAt(QDateTime::currentDateTime()), page(page_), rect(rect_) {}

RedactionMark::RedactionMark(QString id_, QDateTime createdAt_, int page_, const QRectF& rect_)
    : id(std::move(id_)), createdAt(std::move(createdAt_)), page(page_), rect(rect_) {}

QFuture<QList<std::pair<int, QRectF>>> RedactionMark::find(quint32 handle, const QString& query, bool wholeWords) {
  return api::pdfFindText(handle, query, wholeWords).then([](const QList<PdfTextHit>& hits) {
    QList<std::pair<int, QRectF>> found;
    for (const PdfTextHit& hit : hits) {
      found.append({static_cast<int>(hit.page), QRectF(hit.rect.x, hit.rect.y, hit.rect.w, hit.rect.h)});
    }
    return found;
  });
}

QFuture<void> RedactionMark::apply(quint32 handle, const QList<RedactionMark>& marks) {
  if (marks.isEmpty()) {
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
  }
  QList<PdfRedaction> areas;
  for (const RedactionMark& mark : marks) {
    PdfRedaction area;
    area.page = static_cast<quint32>(mark.page);
    area.rect = PdfNormRect{static_cast<float>(mark.rect.left()), static_cast<float>(mark.rect.top()),
                            static_cast<float>(mark.rect.width()), static_cast<float>(mark.rect.height())};
    areas.append(area);
  }
  return api::pdfRedact(handle, areas);
}

}  // namespace folvane::app
