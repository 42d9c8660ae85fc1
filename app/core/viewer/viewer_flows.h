// The viewer's flows on the whole document: the locks (PDF/A, signed and
// locked documents), saving over the file, saving as, the seal offer, the
// save-or-discard question, the update guard, printing and the document
// commands. Each flow catches its failures at the top and reports them as a
// notice; after every wait it goes on only while the viewer is shown (the
// viewer gone, the flow stops silently). The QML screen calls the commands
// in one line each: `viewerModel.flows.save()`.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "bridge/records.h"
#include "core/async/async_task.h"
#include "core/shell/recent_file.h"
#include "core/viewer/viewer_flow_dialogs.h"

namespace folvane::app {

class EditSession;
class QmlFlowDialogs;
class ViewerState;

class ViewerFlows : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
  Q_PROPERTY(folvane::app::QmlFlowDialogs* dialogs READ qmlDialogs CONSTANT)
  Q_PROPERTY(folvane::app::EditSession* viewerSession READ viewerSession NOTIFY locksChanged)
  // Lock facts for the banner, chip and dialogs.
  Q_PROPERTY(QVariantMap chip READ chip NOTIFY locksChanged)
  // The banner under the toolbar, for windows at least 600 wide and narrower.
  Q_PROPERTY(QVariantMap wideBanner READ wideBanner NOTIFY locksChanged)
  Q_PROPERTY(QVariantMap narrowBanner READ narrowBanner NOTIFY locksChanged)
  Q_PROPERTY(bool editableOrUnlockable READ editableOrUnlockable NOTIFY locksChanged)
  // Whether each command's dialog or service is there (absent: entry
  // disabled, key inert).
  Q_PROPERTY(bool canCompress READ canCompress NOTIFY availabilityChanged)
  Q_PROPERTY(bool canRecognizeText READ canRecognizeText NOTIFY availabilityChanged)
  Q_PROPERTY(bool canMerge READ canMerge NOTIFY availabilityChanged)
  Q_PROPERTY(bool canPrint READ canPrint NOTIFY availabilityChanged)
  Q_PROPERTY(bool canReorderPages READ canReorderPages NOTIFY availabilityChanged)
  Q_PROPERTY(bool canShowProperties READ canShowProperties NOTIFY availabilityChanged)
  Q_PROPERTY(bool canCompare READ canCompare NOTIFY availabilityChanged)
  Q_PROPERTY(bool canSignWithCertificate READ canSignWithCertificate NOTIFY availabilityChanged)
  Q_PROPERTY(bool canRequestSignatures READ canRequestSignatures NOTIFY availabilityChanged)
  Q_PROPERTY(bool canShowSigningStatus READ canShowSigningStatus NOTIFY availabilityChanged)

 public:
  // Where a print to a file went: the file chosen, and the file written
  // (where a link chosen led); both empty after a printer.
  struct PrintedFile {
    QString chosen;
    QString written;
  };
  // The services the flows call besides the session; replaceable by tests.
  struct Services {
    std::function<QFuture<void>(const QString& path, const QByteArray& bytes)> writeFile;
    std::function<QFuture<std::optional<quint32>>(EditSession& session)> print;
    // The file a finished print went to, or empty for a printer.
    std::function<PrintedFile()> printedFile;
    std::function<bool()> canPrint;
    std::function<bool()> ocrAvailable;
    std::function<bool()> certificateAvailable;
    std::function<QFuture<QByteArray>(const QByteArray& pdf, const CertificateChoice& choice)> certificateSign;
    std::function<QFuture<PdfLockInfo>(const QByteArray& bytes)> inspectLock;
    // The account may send documents for signing.
    std::function<bool()> maySendForSigning;
    std::function<void(const RecentFile& file)> addRecent;
    // The document search runs its query again.
    std::function<void()> refreshSearch;
    std::function<QDateTime()> now;
    // A font on this computer (or downloaded earlier) for a missing glyph.
    std::function<QFuture<std::optional<FoundFont>>(const QString& family, const QString& baseFont, bool bold,
                                                     bool italic)>
        findFont;
    static Services standard();
  };

  ViewerFlows(ViewerState* viewer, QObject* parent = nullptr);
  ~ViewerFlows() override;

  void setServices(Services services);
  EditSession* viewerSession() const { return session(); }
  void setDialogs(ViewerFlowDialogs dialogs);
  const ViewerFlowDialogs& dialogs() const { return dialogs_; }
  QmlFlowDialogs* qmlDialogs() const { return qmlDialogs_; }

  // The viewer is gone: every flow that waits stops at its next step.
  bool disposed() const;
  bool printing() const { return printing_; }
  bool overwriteConfirmed() const { return overwriteConfirmed_; }

  LockFacts lockFacts() const;
  Q_INVOKABLE QVariantMap banner(bool narrow) const;
  QVariantMap chip() const;
  QVariantMap wideBanner() const { return banner(false); }
  QVariantMap narrowBanner() const { return banner(true); }
  Q_INVOKABLE QVariantMap signatureDialogTexts(bool editing) const;
  Q_INVOKABLE QString pdfaQuestion() const;
  bool editableOrUnlockable() const;

  // --- locks
  QFuture<bool> ensureEditable();
  QFuture<bool> unlockSigned(bool editing = false);
  Q_INVOKABLE void unlock(bool editing = false) { unlockSigned(editing); }
  Q_INVOKABLE void restoreSigned();
  Q_INVOKABLE void enablePdfaEditing(bool quiet = false);

  // --- saving
  QFuture<void> saveFlow();
  QFuture<void> saveAsFlow(bool confirmed = false);
  Q_INVOKABLE void save() { saveFlow(); }
  Q_INVOKABLE void saveAs() { saveAsFlow(); }
  // The save-or-discard question; true when the caller may go on.
  QFuture<bool> confirmDiscard();
  // The update guard: whether the program may close for an update.
  QFuture<bool> prepareUpdate();
  // The proposed file name of a save-as.
  static QString proposedName(const QString& name, bool unsavedWithoutPath, bool marks);

  // --- document commands
  QFuture<void> printFlow();
  Q_INVOKABLE void print() { printFlow(); }
  QFuture<void> compressFlow();
  Q_INVOKABLE void compress() { compressFlow(); }
  QFuture<void> recognizeTextFlow();
  Q_INVOKABLE void recognizeText() { recognizeTextFlow(); }
  QFuture<void> mergeFlow();
  Q_INVOKABLE void merge() { mergeFlow(); }
  QFuture<void> reorderPagesFlow();
  Q_INVOKABLE void reorderPages() { reorderPagesFlow(); }
  QFuture<void> propertiesFlow();
  Q_INVOKABLE void properties() { propertiesFlow(); }
  QFuture<void> compareFlow();
  Q_INVOKABLE void compare() { compareFlow(); }
  QFuture<void> signWithCertificateFlow();
  Q_INVOKABLE void signWithCertificate() { signWithCertificateFlow(); }
  QFuture<void> requestSignaturesFlow();
  Q_INVOKABLE void requestSignatures() { requestSignaturesFlow(); }
  QFuture<void> signingStatusFlow();
  Q_INVOKABLE void signingStatus() { signingStatusFlow(); }

  // The text layer's commit of an in-place edit (for TextLayerModel::setCommit):
  // the font service and the missing-font question when the block's font lacks
  // glyphs, the outcome as the viewer's notice. Fails when the edit failed.
  QFuture<void> commitText(int page, const PdfTextBlock& block, const QString& text);
  // The comment layer's "show this thread": the comment tool with the
  // comment selected.
  Q_INVOKABLE void showThread(const QString& commentKey);

  bool canCompress() const;
  bool canRecognizeText() const;
  bool canMerge() const;
  bool canPrint() const;
  bool canReorderPages() const;
  bool canShowProperties() const;
  bool canCompare() const;
  bool canSignWithCertificate() const;
  bool canRequestSignatures() const;
  bool canShowSigningStatus() const;

  // A failure's text with a leading "Exception: ", "Bad state: " or
  // "PDF-fout: " taken off.
  static QString plain(const QString& text);

 signals:
  void printingChanged();
  void locksChanged();
  void availabilityChanged();
  // The current notice goes away at once.
  void hideNotice();
  // A merged document to show in a new viewer on top of this one, with
  // unsaved changes.
  void openMerged(QObject* document);
  // The text selection goes (the page text changed or the tool went back).
  void selectionDropped();

 private:
  struct SealOutcome {
    bool server = false;
    QByteArray value;
  };
  using Step = std::function<QFuture<QByteArray>()>;

  EditSession* session() const;
  bool guarded() const;  // busy or printing: commands refuse silently
  void toast(const QString& text);
  void stopEdits();
  void afterSeal();
  std::optional<QString> documentFolder() const;

  Async<bool> ensureEditableTask();
  Async<bool> unlockSignedTask(bool editing);
  Async<void> saveTask();
  // Another program changed the document's file: write it all the same,
  // save a copy, or nothing (cancelled).
  Async<std::optional<ChangedFileChoice>> askOverwriteChanged();
  Async<void> saveAsTask(bool confirmed);
  Async<std::optional<bool>> askSeal();
  Async<std::optional<SealOutcome>> sealing(Step server, Step fallback);
  // A file a copy was written to: its path, none when it has none to keep
  // (reached through a held descriptor, local_file.h), and its name as shown.
  struct WrittenCopy {
    std::optional<QString> path;
    QString name;
    // The name for the notice: a link's file named too.
    QString noticeName() const { return path ? writtenName(*path) : name; }
  };
  // The save dialog, then the bytes written to the chosen file; that file,
  // or nothing when cancelled. After a write that fails the dialog comes
  // back with the same name and the reason.
  Async<std::optional<WrittenCopy>> saveCopy(QString title, QString name, QByteArray bytes);
  // The path the core is to write for a save chooser's answer: the file
  // agreed to, or the chosen one where nothing was to be replaced. Fails
  // when what was agreed no longer holds.
  static QString pathToWrite(const ChosenFile& chosen, const LocalFile& target);
  // The open document takes the file it was written to, once the session
  // has taken the write.
  Async<void> savedAs(const WrittenCopy& written, bool sealed);
  // The name of a file saved as `path`, for the notice: its base name, and
  // the file written when `path` is a link.
  static QString writtenName(const QString& path);
  // `name` for a notice, followed by the file a link led to when one did.
  static QString linkedName(const QString& name, const std::optional<QString>& written);
  void addRecent(const std::optional<QString>& path);
  Async<bool> confirmDiscardTask();
  Async<void> printTask();
  Async<void> compressTask();
  QFuture<bool> storeCompressed(QString proposed, QByteArray bytes);
  Async<bool> storeCompressedTask(QString proposed, QByteArray bytes);
  Async<void> recognizeTextTask();
  Async<void> mergeTask();
  Async<void> reorderPagesTask();
  Async<void> propertiesTask();
  Async<void> compareTask();
  Async<void> signWithCertificateTask();
  Async<void> requestSignaturesTask();
  Async<void> signingStatusTask();

  QPointer<ViewerState> viewer_;
  Services services_;
  ViewerFlowDialogs dialogs_;
  QmlFlowDialogs* qmlDialogs_ = nullptr;
  bool printing_ = false;
  bool overwriteConfirmed_ = false;
  QMetaObject::Connection sessionWatch_;  // the offers follow the session's state
};

}  // namespace folvane::app
