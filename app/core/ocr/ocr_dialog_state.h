// The state of the text recognition dialog: which pages need recognition
// (scanned one after another when the dialog opens), whether all pages are
// to be recognised, the run with its progress and stop request, and the
// error of a failed scan or run. The QML dialog only shows it.
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QQuickItem;

namespace folvane::app {

class EditSession;

// Recognizes one page: the number of words it added.
using PageRecognizer = std::function<QFuture<int>(int page)>;

class OcrDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(bool scanned READ scanned NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(bool offersAllPages READ offersAllPages NOTIFY changed)
  Q_PROPERTY(QString allPagesLabel READ allPagesLabel NOTIFY changed)
  Q_PROPERTY(bool allPages READ allPages WRITE setAllPages NOTIFY changed)
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(bool stopRequested READ stopRequested NOTIFY changed)
  Q_PROPERTY(int doneCount READ doneCount NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString runLabel READ runLabel NOTIFY changed)
  Q_PROPERTY(bool canRun READ canRun NOTIFY changed)

 public:
  // The page test (page → whether it needs recognition) and the recogniser
  // (page → words added), bound to the session.
  using PageTest = std::function<QFuture<bool>(int page)>;
  // Runs the recogniser over the pages as EditSession.recognizeText does.
  using RecognizeText = std::function<QFuture<int>(const QList<int>& pages, PageRecognizer recognizer,
                                                   std::function<bool()> stopRequested,
                                                   std::function<void(int)> progress)>;

  OcrDialogState(int pageCount, PageTest needs, PageRecognizer recognize, RecognizeText recognizeText,
                 QObject* parent = nullptr);
  // The state over a session: OcrService's page test and recogniser on its
  // document.
  static OcrDialogState* forSession(EditSession* session, QObject* parent = nullptr);

  int pageCount() const { return count_; }
  bool scanned() const { return needs_.has_value(); }
  const std::optional<QList<int>>& needsList() const { return needs_; }
  QString summary() const;
  bool offersAllPages() const;
  QString allPagesLabel() const;
  bool allPages() const { return allPages_; }
  void setAllPages(bool all);
  bool running() const { return running_; }
  bool stopRequested() const { return stopRequested_; }
  int doneCount() const { return done_; }
  double progress() const;
  bool progressIndeterminate() const { return running_ && pages().isEmpty(); }
  QString progressText() const;
  QString errorText() const { return error_; }
  QString runLabel() const;
  bool canRun() const { return !running_ && !pages().isEmpty(); }
  // The pages a run would handle.
  QList<int> pages() const;

  // Tests every page, one after another (started when the dialog opens).
  Q_INVOKABLE void scan();
  Q_INVOKABLE void run();
  // "Stoppen": no further page starts.
  Q_INVOKABLE void requestStop();
  // "Annuleren": closes without a result.
  Q_INVOKABLE void cancel();
  // The dialog is no longer shown: results that arrive later are dropped.
  Q_INVOKABLE void dispose();

 signals:
  void changed();
  // The dialog closes with the number of words added.
  void finished(int words);
  void cancelled();

 private:
  void scanFrom(int page, QList<int> found);

  int count_;
  PageTest needs_test_;
  PageRecognizer recognize_;
  RecognizeText recognizeText_;
  std::optional<QList<int>> needs_;
  bool allPages_ = false;
  bool running_ = false;
  bool stopRequested_ = false;
  int done_ = 0;
  QString error_;
  bool shown_ = true;
};

// Opens the recognition dialog over the window of `context` for the
// session's document. The future holds the number of words added, or nothing
// when the user cancelled.
QFuture<std::optional<int>> showOcrDialog(QQuickItem* context, EditSession* session);

}  // namespace folvane::app
