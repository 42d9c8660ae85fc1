// One comment or reply of a page as the application shows it, made from the
// core's record. `index` is the core's number of the comment on its page
// (valid until the page's comments change); `id` is its unique name.
#pragma once

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <optional>

#include "bridge/records.h"

namespace folvane::app {

struct DocComment {
  int page = 0;
  quint32 index = 0;
  QRectF rect;  // page fractions, origin top-left
  QString text;
  std::optional<QString> author;
  std::optional<QString> date;  // the core's display text
  bool isNote = false;
  std::optional<QString> id;
  std::optional<QString> inReplyTo;
  std::optional<QString> state;  // "Completed" or "None" on a review-state reply

  static DocComment fromCore(int page, const PdfComment& record);
  // Page and index joined by ":".
  QString key() const { return QString::number(page) + u':' + QString::number(index); }
  // Written by the current user (by name, ignoring case and surrounding spaces).
  bool isMine() const;
  // The date read from `date`, in the comment clock's zone.
  std::optional<QDateTime> when() const;
  // "author · short date" ("Onbekend" without author; the date text as it
  // is when it cannot be read; no date part without a date).
  QString byline() const;

  bool operator==(const DocComment&) const = default;
};

}  // namespace folvane::app
