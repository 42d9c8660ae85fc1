#pragma once
// Stand-in for the viewer's document search model until the search part
// exists: the same interface (query, clear, matches, next, previous,
// refresh, dispose, currentPage, onReveal); the hits of a query are set by
// whoever drives it (tests) instead of being looked up in the document.
#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

#include "core/document_search/search_match.h"

namespace folvane::app {

class DocumentSearchStandin : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString query READ query NOTIFY changed)
  Q_PROPERTY(int matchCount READ matchCount NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

 public:
  static DocumentSearchStandin* forDocument(quint32 handle, int pageCount, QObject* parent = nullptr);

  // The viewer's current page; a fresh search makes its first hit on or
  // after it current.
  std::function<int()> currentPage;
  // Called with the hit that becomes current.
  std::function<void(const SearchMatch&)> onReveal;

  QString query() const { return query_; }
  QList<SearchMatch> matches() const { return matches_; }
  int matchCount() const { return static_cast<int>(matches_.size()); }
  int currentIndex() const { return current_.value_or(-1); }
  // Runs a search for the text at once.
  Q_INVOKABLE void search(const QString& text);
  Q_INVOKABLE void clear();
  Q_INVOKABLE void next();
  Q_INVOKABLE void previous();
  Q_INVOKABLE void refresh();
  void dispose() { disposed_ = true; }
  bool disposed() const { return disposed_; }

  // What a query finds (matched case-insensitively), in document order.
  void setHits(const QString& query, QList<SearchMatch> hits);

 signals:
  void changed();

 private:
  using QObject::QObject;
  void reveal();

  quint32 handle_ = 0;
  int pageCount_ = 0;
  QString query_;
  QList<SearchMatch> matches_;
  std::optional<int> current_;
  QHash<QString, QList<SearchMatch>> hits_;
  bool disposed_ = false;
};

}  // namespace folvane::app
