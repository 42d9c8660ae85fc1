// The editing session of one viewer: everything done to its document and not
// yet saved. Pending items (placements and redaction marks) wait here until
// the document is saved; committed changes reach the document at once and
// only set the change flag. The lock rules decide what the user may do.
// Every mutating operation ends with one `changed` signal; after dispose()
// nothing acts or notifies any more.
#pragma once

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <optional>

#include "core/files/file_fingerprint.h"
#include "bridge/records.h"
#include "core/document/pdf_document.h"
#include "core/async/async_task.h"
#include "core/comments/comment_api.h"
#include "core/comments/comment_thread.h"
#include "core/edit_session/armed.h"
#include "core/edit_session/doc_snapshot.h"
#include "core/edit_session/placement.h"
#include "core/edit_session/text_edit_types.h"
#include "core/edit_session/text_placement.h"
#include "core/redaction/redaction_mark.h"
#include "core/edit_session/text_style.h"

namespace folvane::app {

class EditSession : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
  Q_PROPERTY(bool disposed READ disposed NOTIFY changed)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
  Q_PROPERTY(bool canSign READ canSign NOTIFY changed)
  Q_PROPERTY(bool pdfaReadOnly READ pdfaReadOnly NOTIFY changed)
  Q_PROPERTY(bool digitallySigned READ digitallySigned NOTIFY changed)
  Q_PROPERTY(bool signaturesRemoved READ signaturesRemoved NOTIFY changed)
  Q_PROPERTY(bool canRemoveSignatures READ canRemoveSignatures NOTIFY changed)
  Q_PROPERTY(bool canRestoreSignatures READ canRestoreSignatures NOTIFY changed)
  Q_PROPERTY(int toolLock READ toolLockIndex NOTIFY changed)
  Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY changed)
  Q_PROPERTY(QString selectedRedactionId READ selectedRedactionIdText NOTIFY changed)
  Q_PROPERTY(int redactionCount READ redactionCount NOTIFY changed)
  Q_PROPERTY(int markKind READ markKindIndex WRITE setMarkKindIndex NOTIFY changed)
  Q_PROPERTY(bool isArmed READ isArmed NOTIFY changed)
  // A text box being typed in or selected: the toolbar shows its style bar.
  Q_PROPERTY(bool hasTextStyleTarget READ hasTextStyleTarget NOTIFY changed)

 public:
  // The six services the session calls, replaceable by tests.
  struct Services {
    std::function<PdfLock(quint32)> removeSignatures;
    std::function<PdfLock(quint32)> restoreSignatures;
    std::function<QFuture<PdfLock>(quint32, const QByteArray&)> adoptSignatures;
    std::function<QFuture<std::optional<TextFont>>(const QString&, bool, bool)> textFontLookup;
    std::function<QFuture<TextFont>(const PdfTextItem&)> documentFontLookup;
    // An installed face for text a standard face cannot show: (text, built-in
    // name, bold, italic) -> that face, or nothing.
    std::function<QFuture<std::optional<TextFont>>(const QString&, const QString&, bool, bool)> wideFontLookup;
    std::function<QFuture<PdfLockInfo>(const QByteArray&)> inspectLock;
    // The signing server's seal: (bytes, document name, page count) -> sealed bytes.
    std::function<QFuture<QByteArray>(const QByteArray&, const QString&, int)> serverSeal;
    // The bridge calls and the font service.
    static Services standard();
  };

  // doc may be null: a viewer without a document yet (nothing can be
  // placed then).
  EditSession(PdfDocument* doc, bool changed, QObject* parent = nullptr, Services services = Services::standard());
  ~EditSession() override;

  PdfDocument* doc() const { return doc_; }
  Q_INVOKABLE void dispose();
  bool disposed() const { return disposed_; }

  // --- state
  const QList<PlacementPtr>& placements() const { return placements_; }
  const std::optional<QString>& selectedId() const { return selectedId_; }
  const std::optional<Armed>& armed() const { return armed_; }
  bool isArmed() const { return armed_.has_value(); }
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  // Committed changes not saved yet.
  bool isChanged() const { return changed_; }
  Q_INVOKABLE void setChanged(bool changed);
  bool pdfaEditing() const { return pdfaEditing_; }
  MarkKind markKind() const { return markKind_; }
  const QList<RedactionMark>& redactions() const { return redactions_; }
  const std::optional<QString>& selectedRedactionId() const { return selectedRedactionId_; }
  const std::optional<QString>& selectedCommentKey() const { return selectedCommentKey_; }
  int commentsRevision() const { return commentsRevision_; }
  const std::optional<QString>& editingId() const { return editingId_; }
  const std::optional<QDateTime>& lastEditStop() const { return lastEditStop_; }
  double newTextSize() const { return newTextSize_; }
  QColor newTextColor() const { return newTextColor_; }
  bool newTextBold() const { return newTextBold_; }
  bool newTextItalic() const { return newTextItalic_; }
  bool newTextUnderline() const { return newTextUnderline_; }
  const TextFont& newTextFont() const { return newTextFont_; }
  const std::optional<TypingSelection>& typingSelection() const { return typingSelection_; }
  const std::optional<RunStyle>& typingStyle() const { return typingStyle_; }
  bool styleChosen() const { return styleChosen_; }
  bool adoptStarted() const { return adoptStarted_; }
  bool adoptDone() const { return adoptDone_; }
  const std::optional<TextTarget>& textTarget() const { return textTarget_; }
  const QMap<int, QList<PendingText>>& pendingTexts() const { return pendingTexts_; }
  const QList<TextChange>& textChanges() const { return textChanges_; }
  // A removal, move or resize of a pending placement, newest last, for undo.
  struct PlacementStep {
    QDateTime at;
    PlacementPtr placement;  // the placement as it is now (a removed one stays alive here)
    bool removed = false;
    qsizetype index = 0;           // removed: its place in the list
    QRectF rect;                   // moved or resized: the rectangle before
    std::optional<double> sizePt;  // a resized text box: its size before
    std::optional<QString> selected;  // the selected placement before
  };
  const QList<PlacementStep>& placementSteps() const { return placementSteps_; }
  bool hasCachedText(int page) const { return textItemsCache_.contains(page) || textBlocksCache_.contains(page); }
  bool hasCachedComments(int page) const { return commentCache_.contains(page); }
  const Services& services() const { return services_; }
  // The page's text items and blocks: the first call per page asks the
  // core, later calls share that answer.
  QFuture<QList<PdfTextItem>> textItems(int page);
  QFuture<QList<PdfTextBlock>> textBlocks(int page);

  // Pending placements plus pending redaction marks.
  int pendingCount() const { return static_cast<int>(placements_.size() + redactions_.size()); }
  // A page's size in points as displayed; a side that is zero, negative or
  // not finite counts as 1 point, as in the viewer.
  QSizeF pageSize(int page) const;
  int pageCount() const;

  // --- lock rules
  PdfLock lock() const;
  bool pdfaReadOnly() const;
  bool canEdit() const;
  bool canSign() const;
  bool digitallySigned() const;
  bool signaturesRemoved() const;
  bool canRemoveSignatures() const;
  bool canRestoreSignatures() const;
  PdfLock toolLock() const;
  bool dirty() const;
  // Throws DocumentLockedException unless editing is allowed.
  void requireEdit() const;
  bool armAllowed(const Armed& armed) const;
  // requireEdit(), and a document to change.
  void requireEditableDocument() const;

  // --- arming and placing
  void arm(const Armed& armed);
  Q_INVOKABLE void armMark(int kind);
  Q_INVOKABLE void disarm();
  void setMarkKind(MarkKind kind);
  QSizeF defaultSize(int page, const Armed& armed) const;
  static PlacementPtr placementFor(const Armed& armed, int page, const QRectF& rect);
  PlacementPtr placeArmed(int page, QPointF point);
  // The same for QML: the new placement's id, or "" when nothing was placed.
  Q_INVOKABLE QString placeArmedAt(int page, double x, double y);

  // --- selection and editing of placements
  PlacementPtr selected() const;
  PlacementPtr placement(const QString& id) const;
  QList<PlacementPtr> onPage(int page) const;
  // Sets selectedId; notifies only when it changes. "" selects nothing.
  Q_INVOKABLE void select(const QString& id);
  void select(const std::optional<QString>& id);
  void move(const QString& id, const QRectF& rect);
  // A move or resize of the placement begins: its rectangle and size are
  // kept for undo. Each gesture notes its placement once.
  void noteChange(const QString& id);
  // Removes the placement; undo puts it back where it stood.
  Q_INVOKABLE void remove(const QString& id);
  void duplicate(const QString& id);
  void toggleCheckbox(const QString& id);
  Q_INVOKABLE void removeSelected();
  // Measures a text box again and fits its rectangle to its page.
  void remeasure(TextPlacement& box) const;

  // --- the clipboard of placements (shared by every session)
  std::optional<QString> copySelected();
  std::optional<QString> cutSelected();
  PlacementPtr pasteClip(int page);
  // A placement was copied or cut in this program run.
  static bool hasClip();

  // --- redaction marks
  bool hasRedactions() const { return !redactions_.isEmpty(); }
  int redactionCount() const { return static_cast<int>(redactions_.size()); }
  // The attached files the redaction of the last save (or print, or copy)
  // took out with the redacted words; 0 when it redacted nothing.
  int attachmentsGone() const { return attachmentsGone_; }
  QList<RedactionMark> redactionsOn(int page) const;
  std::optional<RedactionMark> addRedaction(int page, const QRectF& rect);
  // `fromHits`: the areas are search hits (RedactionMark::fromHit).
  int addRedactions(const QList<std::pair<int, QRectF>>& pairs, bool fromHits = false);
  void moveRedaction(const QString& id, const QRectF& rect);
  void removeRedaction(const QString& id);
  Q_INVOKABLE void clearRedactions();
  void selectRedaction(const std::optional<QString>& id);
  void selectComment(const std::optional<QString>& key);

  // --- digital signatures and PDF/A
  void removeSignatures();
  void restoreSignatures();
  QFuture<void> adoptSignatures(const QByteArray& bytes);
  Q_INVOKABLE void enablePdfaEditing();
  bool hasPendingSignatures() const;

  // --- applying, saving, snapshots and sealing
  // Each of save, saveBytes, sealedBytes, saveSealed and snapshot fails at
  // once while another save runs (busy).
  // With items pending, every save and export below works on a scratch copy
  // that holds them (a protected document's copy opens with its password),
  // and the open document takes them only once a file is written: a save
  // that fails or whose file is never written (a cancelled file dialog, a
  // seal given up) leaves the document and its pending items as they were.
  // Writes the pending items and the document to its own file; with seal
  // the file and the session are sealed. When the file still holds what the
  // open document holds, the items are written into the open document
  // itself, once; should the file not be written, the document is read back
  // from that file and the items stay pending.
  // Nothing is written over a file that another program changed or
  // replaced since the document read it (or last wrote it): the save fails
  // with FileChangedElsewhereError, unless `overwrite` says the user wants
  // it written all the same.
  QFuture<void> save(bool seal = false, bool overwrite = false);
  // Another program changed or replaced the document's file since the
  // document read it (or last wrote it).
  bool fileChangedOnDisk() const { return fileChangedElsewhere(); }
  // The document's bytes with the pending items (sealed with seal); the
  // items stay pending and the change flag stays set until savedAs reports
  // where the bytes went.
  QFuture<QByteArray> saveBytes(bool seal = false);
  // The caller wrote the bytes of saveBytes or sealedBytes to `path`; the
  // pending items the bytes were made with are now written into the open
  // document too.
  QFuture<void> savedAs(const std::optional<QString>& path, bool sealed = false);
  // The bytes with the pending items, sealed by the signing server.
  QFuture<QByteArray> sealedBytes();
  // sealedBytes() written over the document's file; the session then holds
  // the sealed document.
  QFuture<void> saveSealed(bool overwrite = false);
  // A handle holding the pending work (for print, merge and compare); the
  // pending items stay pending.
  QFuture<DocSnapshot> snapshot();
  // The pages printed, or none when the user cancelled the print dialog.
  QFuture<std::optional<quint32>> printDocument();
  bool canPrint() const;
  // Writes one placement that is no form field into the document `handle`.
  static QFuture<void> writePlacement(quint32 handle, PlacementPtr placement);
  // Writes new form fields in one call.
  static QFuture<void> writeFormFields(quint32 handle, QList<PlacementPtr> fields);
  // Removes the existing text that a converted text box replaces.
  static QFuture<void> removeReplaced(quint32 handle, std::shared_ptr<const TextPlacement> box);

  // --- new text boxes and typing
  // Throws DocumentLockedException unless editing is allowed.
  std::shared_ptr<TextPlacement> addText(int page, QPointF point);
  std::shared_ptr<TextPlacement> pasteText(int page, QPointF point, const QString& text);
  void startPlacementTextEdit(const QString& id);
  void stopPlacementTextEdit();
  std::shared_ptr<TextPlacement> editingTextPlacement() const;
  std::shared_ptr<TextPlacement> textStyleTarget() const;
  bool hasTextStyleTarget() const { return textStyleTarget() != nullptr; }
  void setTyping(const QString& id, const QString& text, const TypingSelection& selection);
  void setText(const QString& id, const QString& text);
  bool busyOrJustStoppedEditing() const;

  // --- text style
  RunStyle nextTextStyle() const;
  std::optional<std::pair<int, int>> styleRange(const TextPlacement& box) const;
  RunStyle toolbarTextStyle() const;
  void setTextStyle(const QString& id, std::optional<double> sizePt, std::optional<QColor> color,
                    std::optional<bool> bold);
  // False when a chosen family is not found (nothing restyled then).
  QFuture<bool> styleText(std::optional<bool> bold, std::optional<QColor> color, std::optional<QString> family,
                          std::optional<bool> italic, std::optional<bool> underline);

  // --- editing existing text in place
  bool hasTextBlocks(int page) const { return textBlocksCache_.contains(page); }
  void startTextEdit(int page, const PdfTextBlock& block);
  void stopTextEdit();
  void setExistingTyping(const QString& text, const TypingSelection& selection);
  bool isReplaced(int page, const PdfTextBlock& block) const;
  QList<PendingText> pendingText(int page) const { return pendingTexts_.value(page); }
  QFuture<PdfBlockEditResult> editText(int page, const PdfTextBlock& block, const QString& text,
                                       const std::optional<PdfFallbackFont>& fallback = std::nullopt);
  // The block edited in place becomes a pending text box that replaces it.
  QFuture<std::shared_ptr<TextPlacement>> convertEditingText();

  // --- the document's text style, and undo
  using DocumentFontLookup = std::function<QFuture<TextFont>(const PdfTextItem&)>;
  QFuture<void> adoptDocumentTextStyle(DocumentFontLookup documentFont);
  // Undoes the newest of the last mark, in-place edit, placement and change
  // of a placement (a removal, a move or a resize). A
  // failed revert still refreshes the page, then fails with
  // "Tekst terugzetten mislukt: " and the reason.
  QFuture<void> undo();

  // --- comments (every change needs canEdit; a refusal fails the future)
  // The page's comments; one core call per page until a change drops it. A
  // failed read answers an empty list and is tried again next time.
  QFuture<QList<DocComment>> comments(int page);
  bool hasComments(int page) const { return commentCache_.contains(page); }
  QFuture<QList<DocComment>> allComments();
  QFuture<QList<CommentThread>> commentThreads();
  // None for a text that is blank.
  QFuture<std::optional<DocComment>> addComment(int page, QPointF point, const QString& text);
  QFuture<void> moveComment(const DocComment& comment, QPointF point);
  QFuture<void> setCommentText(const DocComment& comment, const QString& text);
  QFuture<void> replyToComment(const DocComment& comment, const QString& text);
  QFuture<void> setCommentResolved(const DocComment& comment, bool resolved);
  QFuture<void> deleteComment(const DocComment& comment);

  // --- metadata, page order and text recognition
  QFuture<PdfMetadata> loadMetadata();
  QFuture<void> setMetadata(const PdfMetadataEdit& edit);
  // Entry i of `order` is the old index of the page now at position i.
  QFuture<void> reorderPages(const QList<int>& order);
  // Recognizes the pages in order until cancelled; the words added in all.
  QFuture<int> recognizeText(const QList<int>& pages, std::function<QFuture<int>(int)> recognize,
                             std::function<bool()> isCancelled, std::function<void(int)> onProgress);

 signals:
  void changed();

 private:
  // The box's text replaced as typing replaces it, without telling listeners;
  // false when it was the same.
  bool replaceText(TextPlacement& box, const QString& text);
  void notify();
  bool validPage(int page) const;
  int toolLockIndex() const { return static_cast<int>(toolLock()); }
  QString selectedIdText() const { return selectedId_.value_or(QString()); }
  QString selectedRedactionIdText() const { return selectedRedactionId_.value_or(QString()); }
  int markKindIndex() const { return static_cast<int>(markKind_); }
  void setMarkKindIndex(int kind);
  void forgetDocumentAnswers();
  // Drops the cached text answers of one page, or of all pages.
  void forgetText(std::optional<int> page);
  // Empties the comment cache (no notification).
  void forgetComments();
  void afterAdoption(quint32 handle, PdfLock level);
  // A committed change reached the native document.
  void markCommitted();
  // The running save: busy set before, cleared after; the change flag is
  // cleared only when `clearChangedIf` holds the commit count at the moment
  // the bytes or the file were requested and nothing was committed since.
  void beginRun();
  void endRun(std::optional<quint64> clearChangedIf);
  void sealedNow();
  // The failure of a save asked while one runs, or none.
  std::optional<QString> busyRefusal() const;
  Async<void> applyPending();
  // What a save writes: placements that write something (form fields
  // apart) and redaction marks, as they stand when the save begins.
  struct PendingWork {
    QList<PlacementPtr> items;
    QList<PlacementPtr> fields;
    QList<RedactionMark> marks;
  };
  PendingWork pendingWork() const;
  // The open document holds these now: they are no longer pending.
  void settleWork(const PendingWork& work);
  void settleItem(const PlacementPtr& item);
  void settleFields(const QList<PlacementPtr>& fields);
  void settleMarks(const QList<RedactionMark>& marks);
  // The document's file holds what the open document holds (nothing
  // committed since it was opened or saved, no signature taken off, and
  // the file is still the one it was: fileUnchanged), so that it can be
  // read back should a save fail.
  bool fileHoldsDocument() const;
  // The document's file is the one it was opened from or last saved to:
  // no other program wrote or replaced it since.
  bool fileUnchanged() const;
  // Another program wrote or replaced the document's file since: it is
  // there and it is not the one seen. A file that is gone (its folder
  // renamed, a stick pulled out) is not said to be changed.
  bool fileChangedElsewhere() const;
  // The document's file as it is now is the one the document was opened
  // from (after a save, a save as or an open).
  void noteFileSeen();
  // The document's file as the save is to write it: held from this check
  // on, so that the core writes it only while its name still bears that
  // very file. Throws FileChangedElsewhereError, unless `overwrite`, when
  // it is not the file seen.
  LocalFile checkedTarget(bool overwrite) const;
  // The file is written: the document follows it (a name held by its
  // descriptor is held anew) and remembers it as seen.
  void noteWritten();
  // Writes the pending items into the open document and saves it to its
  // file; on failure the document is read back from the file, and the
  // items stay pending. Should another program have changed the file
  // meanwhile, it is not read back: the open document stays as it is.
  Async<void> saveInPlace(PdfLock level, bool overwrite);
  // The open document's handle replaced by its file opened anew.
  Async<void> readBackFromFile();
  void commentsChanged(int page);
  void afterTextChange(int page, const std::optional<PdfTextBlock>& block, const QString& text, bool multiLine,
                       const std::optional<PdfFallbackFont>& fallback = std::nullopt);
  void clearPendingWhenRendered(int page);
  void recordEditArea(int page, quint64 serial);
  void styleBox(TextPlacement& box, const std::optional<std::pair<int, int>>& range,
                const QHash<RunStyle, RunStyle>& restyled);
  // Sets the box's characters that are in a standard face which cannot
  // show all of them in an installed face that can, so that the box is
  // drawn, named and written in one face.
  void widenStandardFaces(const TextPlacement& box);
  Async<void> widenTask(QString id);
  Async<PdfBlockEditResult> editTextTask(int page, PdfTextBlock block, QString text,
                                         std::optional<PdfFallbackFont> fallback);
  Async<std::shared_ptr<TextPlacement>> convertTask();
  Async<bool> styleTextTask(std::optional<bool> bold, std::optional<QColor> color, std::optional<QString> family,
                            std::optional<bool> italic, std::optional<bool> underline);
  Async<void> adoptTask(DocumentFontLookup documentFont);
  Async<void> undoTask();
  // Takes the placement out of the list; with `record` undo can put it back.
  void takePlacement(const QString& id, bool record);
  // Drops the newest placement steps that no longer apply (their placement
  // was written, or its addition undone).
  void dropStaleSteps();
  void undoPlacementStep();
  Async<void> revertTextChange(TextChange change);
  Async<QList<DocComment>> commentsTask(int page);
  Async<QList<DocComment>> allCommentsTask();
  Async<QList<CommentThread>> commentThreadsTask();
  Async<std::optional<DocComment>> addCommentTask(int page, QPointF point, QString text);
  Async<void> moveCommentTask(DocComment comment, QPointF point);
  Async<void> setCommentTextTask(DocComment comment, QString text);
  Async<void> replyTask(DocComment comment, QString text, std::optional<QString> state);
  Async<void> deleteCommentTask(DocComment comment);
  Async<void> setMetadataTask(PdfMetadataEdit edit);
  Async<void> reorderTask(QList<int> order);
  Async<int> recognizeTask(QList<int> pages, std::function<QFuture<int>(int)> recognize,
                           std::function<bool()> isCancelled, std::function<void(int)> onProgress);
  Async<void> saveTask(bool seal, bool overwrite);
  Async<QByteArray> saveBytesTask(bool seal);
  Async<QByteArray> sealedBytesTask();
  Async<QByteArray> sealedCopy(quint64& requestedAt);
  Async<void> saveSealedTask(bool overwrite);
  Async<DocSnapshot> snapshotTask();
  // Pending placements that write something, or redaction marks.
  bool hasPendingWork() const;
  // A version without the removed signatures reached a file: they are gone
  // from the document, and no longer offered to put back.
  void writtenWithoutSignatures();
  // A scratch copy of the document holding the pending items, or none when
  // nothing is pending.
  Async<std::optional<quint32>> pendingCopy();
  // Writes `work` into the document `handle`; it stays pending here.
  // Answers how many attached files its redaction took out.
  static Async<int> writePendingInto(quint32 handle, PendingWork work);
  Async<void> savedAsTask(std::optional<QString> path, bool sealed);
  // After a redaction: the title the rebuilt document's information gives.
  Async<void> refreshTitle(quint32 handle);
  Async<std::optional<quint32>> printTask();
  static Async<void> writePlacementTask(quint32 handle, PlacementPtr placement);
  static Async<void> removeReplacedTask(quint32 handle, std::shared_ptr<const TextPlacement> box);

  // In the order of the session's description.
  QPointer<PdfDocument> doc_;
  QList<PlacementPtr> placements_;
  std::optional<QString> selectedId_;
  std::optional<Armed> armed_;
  bool busy_ = false;
  bool changed_;
  bool pdfaEditing_ = false;
  Services services_;  // the signature calls here; the font and lock look-ups below
  MarkKind markKind_ = MarkKind::check;
  QList<RedactionMark> redactions_;
  int attachmentsGone_ = 0;
  std::optional<QString> selectedRedactionId_;
  CommentApi commentApi_;
  QMap<int, QFuture<QList<DocComment>>> commentCache_;
  std::optional<QString> selectedCommentKey_;
  int commentsRevision_ = 0;
  std::optional<QString> editingId_;
  std::optional<QDateTime> lastEditStop_;
  double newTextSize_ = 12;
  QColor newTextColor_ = QColor::fromRgba(0xFF000000);
  bool newTextBold_ = false;
  bool newTextItalic_ = false;
  bool newTextUnderline_ = false;
  TextFont newTextFont_ = TextFont::helvetica();
  std::optional<TypingSelection> typingSelection_;
  std::optional<RunStyle> typingStyle_;
  QHash<QString, bool> widening_;  // box id -> asked again while its look-up ran
  std::optional<std::pair<TypingSelection, QString>> existingTyping_;
  bool styleChosen_ = false;
  bool adoptStarted_ = false;
  bool adoptDone_ = false;
  QMap<int, QFuture<QList<PdfTextItem>>> textItemsCache_;
  QMap<int, QFuture<QList<PdfTextBlock>>> textBlocksCache_;
  QList<TextChange> textChanges_;
  QList<PlacementStep> placementSteps_;
  std::optional<TextTarget> textTarget_;
  QMap<int, QList<PendingText>> pendingTexts_;

  bool disposed_ = false;
  quint64 commits_ = 0;  // committed changes made so far
  std::optional<quint64> bytesRequestedAt_;  // commits_ when saveBytes asked for the bytes
  // The document's file when the document was opened from it or saved to it.
  std::optional<FileFingerprint> fileSeen_;
  bool pendingAwaitsWrite_ = false;          // saveBytes answered a scratch copy's bytes
  // A signature written into the document that has not reached a file yet
  // (a seal that failed and was cancelled, a copy that was not kept): it
  // still counts as pending, so the next save offers the seal again.
  bool signatureUnsaved_ = false;

  friend struct EditSessionProbe;  // tests
};

}  // namespace folvane::app
