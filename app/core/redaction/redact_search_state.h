// The state of the search-and-mark dialog: the query, the whole-words flag,
// a running search, its hits (absent until a search finished) and an error.
// Typing or changing the flag drops the hits; marking hands every hit,
// with its margin, to the editing session and closes the dialog.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/edit_session/edit_session.h"
#include "core/redaction/redaction_mark.h"

namespace folvane::app {

class RedactSearchState : public QObject {
  Q_OBJECT
  Q_PROPERTY(EditSession* session READ session WRITE setSession NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  Q_PROPERTY(bool wholeWords READ wholeWords WRITE setWholeWords NOTIFY changed)
  Q_PROPERTY(bool searching READ searching NOTIFY changed)
  Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
  Q_PROPERTY(int hitCount READ hitCount NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString resultLine READ resultLine NOTIFY changed)
  // "Zoeken" until a search found hits, then "Markeren" or "Alle n markeren".
  Q_PROPERTY(QString mainButton READ mainButton NOTIFY changed)
  Q_PROPERTY(bool canMark READ canMark NOTIFY changed)

 public:
  using Hits = QList<std::pair<int, QRectF>>;
  using Find = std::function<QFuture<RedactionMark::Found>(quint32 handle, const QString& query, bool wholeWords)>;

  explicit RedactSearchState(QObject* parent = nullptr);
  // Tests give the search of their own.
  void setFind(Find find) { find_ = std::move(find); }

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  QString query() const { return query_; }
  void setQuery(const QString& query);
  bool wholeWords() const { return wholeWords_; }
  void setWholeWords(bool value);
  bool searching() const { return searching_; }
  bool hasResults() const { return results_.has_value(); }
  // Matches, not boxes: a match over two lines is one.
  int hitCount() const { return results_ ? results_->occurrences : 0; }
  int pageCount() const;
  QString error() const { return error_.value_or(QString()); }
  QString resultLine() const;
  QString mainButton() const;
  bool canMark() const { return hitCount() > 0; }

  // The main button and Enter: mark when hits are there, else search.
  Q_INVOKABLE void accept();
  Q_INVOKABLE void search();
  // Answers the number of marks added; asks the dialog to close and the
  // view to show the first of the marked places.
  Q_INVOKABLE int markAll();
  // The dialog went away: a late answer changes nothing.
  Q_INVOKABLE void closed();
  // The dialog opens again: an empty query, no results, no error.
  Q_INVOKABLE void reset();

 signals:
  void changed();
  void closeRequested();
  // A place of a page (page fractions) the view should bring into sight.
  void revealRequested(int page, const QRectF& area);

 private:
  QPointer<EditSession> session_;
  Find find_;
  QString query_;
  bool wholeWords_ = false;
  bool searching_ = false;
  bool shown_ = true;
  quint64 generation_ = 0;
  std::optional<RedactionMark::Found> results_;
  std::optional<QString> error_;
};

}  // namespace folvane::app
