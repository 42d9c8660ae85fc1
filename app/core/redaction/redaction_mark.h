// A pending redaction mark: an area of a page that is blacked out when the
// document is saved. Ids come from one process-wide counter ("r1", "r2",
// ...); the rectangle is in page fractions, origin top-left. A mark made
// from a search hit (`fromHit`) takes the hit's characters and nothing
// beside them; one drawn by hand, or a hit's mark the user moved or
// resized, takes everything it touches.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QRectF>
#include <QString>
#include <utility>

namespace folvane::app {

struct RedactionMark {
  QString id;
  QDateTime createdAt;
  int page = 0;
  QRectF rect;
  bool fromHit = false;

  // A new mark: the next id and the current time.
  RedactionMark(int page, const QRectF& rect);
  RedactionMark(QString id, QDateTime createdAt, int page, const QRectF& rect, bool fromHit = false);

  // Every box of every match of the query as (page, rectangle in page
  // fractions), in the core's order, and how many matches they are: a match
  // over two lines, or over words the page draws apart, is one match, as the
  // document search counts it.
  struct Found {
    QList<std::pair<int, QRectF>> boxes;
    int occurrences = 0;
  };
  static QFuture<Found> find(quint32 handle, const QString& query, bool wholeWords);
  // Sends the marks to the core's redaction in list order; an empty list
  // does nothing. Answers how many attached files went with the redacted
  // words.
  static QFuture<quint32> apply(quint32 handle, const QList<RedactionMark>& marks);
};

// The next redaction mark id of the process.
QString nextRedactionId();

// How many matches the boxes of one page are, given the boxes of each match
// the document search found there: a match that meets a box counts once,
// and a box that meets no match counts on its own.
int occurrencesOnPage(const QList<QRectF>& boxes, const QList<QList<QRectF>>& matches);

}  // namespace folvane::app
