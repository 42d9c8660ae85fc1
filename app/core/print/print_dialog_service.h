// The application's print dialog as the core asks for it. The core's print
// worker calls the runtime entry "print_dialog" and waits; the request is
// handed to the GUI thread, where the dialog over the main window shows it.
// Requests of several viewers wait their turn; quitting answers every
// waiting request "cancelled"; without a dialog in a main window the answer
// is failure code 0x3.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "core/files/local_file.h"
#include "folvane/bridge/records.h"

namespace folvane::app {

class PrintDialogService : public QObject {
  Q_OBJECT
  // A request is shown (or waiting to be).
  Q_PROPERTY(bool asking READ asking NOTIFY requestChanged)
  Q_PROPERTY(int maxPage READ maxPage NOTIFY requestChanged)
  Q_PROPERTY(QString title READ title NOTIFY requestChanged)
  Q_PROPERTY(QStringList printers READ printers NOTIFY requestChanged)
  // A run the user confirmed is rendering its sheets: `printedSheets` of
  // `totalSheets` are done; stop() ends it between two sheets.
  Q_PROPERTY(bool printing READ printing NOTIFY progressChanged)
  Q_PROPERTY(int printedSheets READ printedSheets NOTIFY progressChanged)
  Q_PROPERTY(int totalSheets READ totalSheets NOTIFY progressChanged)
  Q_PROPERTY(bool stopping READ stopping NOTIFY progressChanged)

 public:
  // Failure code when no main window holds the dialog.
  static constexpr std::uint32_t kNoMainWindow = 0x3;

  static PrintDialogService& instance();

  // The runtime entry handed to the core (any thread but the GUI's): decodes
  // the request, waits for the answer and returns it in a vector from the
  // core's allocator.
  static bool answerFromCore(const std::uint8_t* req, std::int32_t reqLen, std::uint8_t** ans, std::int32_t* ansLen);
  // The runtime entry "print_progress" (the core's print worker, after each
  // sheet): hands the count to the GUI thread; false once stop() was asked.
  static bool progressFromCore(std::uint32_t done, std::uint32_t total);
  // Where answers are allocated; by default the loaded core's core_vec_new.
  void setAllocator(std::function<std::uint8_t*(std::int32_t)> allocate);

  // Queues a request for the GUI thread; callable from any thread. The
  // future carries the answer (cancelled when the application goes away).
  std::future<bridge::PrintDialogAnswer> ask(bridge::PrintDialogRequest request);

  bool asking() const { return !waiting_.empty(); }
  int maxPage() const;
  QString title() const;
  QStringList printers() const;

  // The dialog in the main window registers itself; without one a request
  // fails with kNoMainWindow.
  Q_INVOKABLE void attachDialog(QObject* dialog);
  Q_INVOKABLE void detachDialog(QObject* dialog);
  // The user's answer to the request shown. `from`, `to` and `copies` are
  // taken as given; the core limits them. To a file, `target` is the file
  // written and `chosenFile` the one chosen (a link to it, say); without
  // one, the chosen file is the target.
  Q_INVOKABLE void answerPrint(bool toFile, const QString& target, bool pageNums, int from, int to, int copies,
                               bool collate, const QString& chosenFile = QString());
  Q_INVOKABLE void answerCancel();
  // The folder of the document a print about to start is for (the viewer
  // tells, under the title it hands the core), so that the file chooser of
  // the request shown starts there.
  void noteDocumentFolder(const QString& title, const QString& folder);
  // That folder for the request shown; empty when its document has none.
  Q_INVOKABLE QUrl documentFolder() const;
  // Whether the document of a print about to start has a password (its
  // PDF file will not), and that for the request shown.
  void noteDocumentProtected(const QString& title, bool isProtected);
  Q_INVOKABLE bool documentProtected() const;
  // The path that reaches a chosen file whose path is no UTF-8 (a held
  // descriptor's, local_file.h), held until the next answer; the target to
  // answer with.
  Q_INVOKABLE QString reachablePath(const QUrl& file);
  // The file written by the last confirmed answer and the file chosen for
  // it, or empty when it went to a printer.
  QString lastFileTarget() const { return lastFileTarget_; }
  QString lastFileChosen() const { return lastFileChosen_; }

  bool printing() const { return printing_; }
  int printedSheets() const { return printedSheets_; }
  int totalSheets() const { return totalSheets_; }
  bool stopping() const { return stopRequested_.load(); }
  // "Stop": the run ends before its next sheet.
  Q_INVOKABLE void stop();
  // The print run has ended, however (the viewer's print flow tells).
  void runEnded();
  // Answers every waiting request "cancelled" (the application quits).
  void cancelAll();

 signals:
  void requestChanged();
  void progressChanged();

 private:
  struct Pending {
    bridge::PrintDialogRequest request;
    std::promise<bridge::PrintDialogAnswer> answer;
  };

  PrintDialogService();
  void enqueue(std::shared_ptr<Pending> pending);
  void finishCurrent(bridge::PrintDialogAnswer answer);

  void setProgress(std::uint32_t done, std::uint32_t total);

  std::deque<std::shared_ptr<Pending>> waiting_;
  QHash<QString, QString> folderOfTitle_;
  QSet<QString> protectedTitles_;
  QString lastFileTarget_;
  QString lastFileChosen_;
  std::optional<LocalFile> heldTarget_;
  bool printing_ = false;
  int printedSheets_ = 0;
  int totalSheets_ = 0;
  std::atomic<bool> stopRequested_{false};
  QPointer<QObject> dialog_;
  std::function<std::uint8_t*(std::int32_t)> allocate_;
};

}  // namespace folvane::app
