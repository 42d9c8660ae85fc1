// The state of the merge dialog: the ordered list of documents to join (the
// open document, with its pending edits, first), additions by drop or file
// dialog (asking for passwords), removing and reordering entries, and the
// merge into a new document that exists only in memory.
//
// The dialog owns every document it opened and closes each exactly once:
// when its entry is removed or when the dialog goes, also a document whose
// opening ends after the dialog went. The open document belongs to the
// viewer and is never closed here. Work that ends after the dialog has
// closed never touches it.
#pragma once

#include <QAbstractListModel>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/document/pdf_document.h"
#include "core/merge/file_picker.h"
#include "core/shell/password_requests.h"

class QQuickItem;

namespace folvane::app {

class EditSession;

class MergeDialogState : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(folvane::app::QmlFilePicker* picker READ qmlPicker CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int openingCount READ openingCount NOTIFY changed)
  Q_PROPERTY(bool merging READ merging NOTIFY changed)
  Q_PROPERTY(bool dragOver READ dragOver WRITE setDragOver NOTIFY changed)
  Q_PROPERTY(bool canMerge READ canMerge NOTIFY changed)
  Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
  Q_PROPERTY(int totalPages READ totalPages NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool sessionDirty READ sessionDirty NOTIFY changed)
  Q_PROPERTY(bool anyProtected READ anyProtected NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    NameRole,
    PageCountRole,
    PagesTextRole,
    CurrentRole,
    HandleRole,
    PageWidthRole,
    PageHeightRole,
    ThumbHeightRole,
  };

  static inline const QString kPickTitle = QStringLiteral("PDF's toevoegen");

  // Opens one document with a password (none at first).
  using Opener = std::function<QFuture<std::shared_ptr<PdfDocument>>(const std::optional<QString>& password)>;
  // The password dialog: the typed text, or nothing when cancelled.
  using PasswordAsker = std::function<QFuture<std::optional<QString>>(bool retry)>;

  explicit MergeDialogState(EditSession* session, QObject* parent = nullptr);
  ~MergeDialogState() override;

  // Tests answer the file dialog and the password dialog themselves.
  void setPicker(std::shared_ptr<FilePicker> picker) { picker_ = std::move(picker); }
  void setPasswordAsker(PasswordAsker asker) { askPassword_ = std::move(asker); }
  QmlFilePicker* qmlPicker() const { return qmlPicker_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(sources_.size()); }
  int openingCount() const { return opening_; }
  bool merging() const { return merging_; }
  bool dragOver() const { return dragOver_; }
  void setDragOver(bool over);
  bool canMerge() const { return count() >= 2 && opening_ == 0 && !merging_; }
  bool canRemove() const { return count() > 1 && !merging_; }
  int totalPages() const;
  QString statusText() const;
  bool sessionDirty() const;
  // An entry is protected by a password: the merged document will not be.
  bool anyProtected() const;
  QString notice() const { return notice_; }
  bool closed() const { return *gone_; }
  // The documents of the entries, in list order.
  QList<PdfDocument*> documents() const;

  // Adds one document: opens it (asking for a password as often as the user
  // tries) and appends its entry. Completes when the attempt ends.
  QFuture<void> add(const QString& name, Opener opener);
  // Files dropped on the dialog: the PDFs among them, in drop order.
  Q_INVOKABLE void drop(const QList<QUrl>& urls) { dropAttempt(urls); }
  QFuture<void> dropAttempt(const QList<QUrl>& urls);
  // A click on the add zone: the file dialog for several PDFs.
  Q_INVOKABLE void browse() { browseAttempt(); }
  QFuture<void> browseAttempt();
  // Takes an entry (by key) out of the list; closes its document unless it
  // is the open one.
  Q_INVOKABLE void remove(int key);
  // Moves the entry at `from` to `to`, counted after it was taken out.
  Q_INVOKABLE void reorder(int from, int to);
  // "Samenvoegen".
  Q_INVOKABLE void merge() { mergeAttempt(); }
  QFuture<void> mergeAttempt();
  // "Annuleren" and the close button: closes without a result.
  Q_INVOKABLE void cancel();
  // The dialog is gone: every document it opened is closed.
  Q_INVOKABLE void close();

  // A floating notice for 4 seconds, in place of the one shown.
  void toast(const QString& text);

  // Answers of the QML password dialog to passwordRequested.
  Q_INVOKABLE void answerPassword(int ticket, const QString& password);
  Q_INVOKABLE void cancelPassword(int ticket);

  // The merged document's name: the first entry's name less a final ".pdf"
  // (any case), then " (samengevoegd).pdf".
  static QString mergedName(const QString& firstName);

 signals:
  void changed();
  void noticeChanged();
  void passwordRequested(int ticket, bool retry);
  // The dialog closes with the merged document (owned by the receiver).
  void merged(std::shared_ptr<folvane::app::PdfDocument> document);
  void cancelled();

 private:
  struct Source {
    PdfDocument* doc = nullptr;
    std::shared_ptr<PdfDocument> owned;  // null for the open document
    bool current = false;
    int key = 0;
  };
  void append(std::shared_ptr<PdfDocument> doc);
  void addFiles(std::shared_ptr<QList<PickedFile>> files, int next, std::shared_ptr<QPromise<void>> finished);
  QFuture<std::optional<QString>> askPasswordInQml(bool retry);

  QPointer<EditSession> session_;
  QmlFilePicker* qmlPicker_;
  std::shared_ptr<FilePicker> picker_;
  PasswordAsker askPassword_;
  QList<Source> sources_;
  int nextKey_ = 1;
  int opening_ = 0;
  bool merging_ = false;
  bool dragOver_ = false;
  QString notice_;
  QTimer noticeTimer_;
  PasswordRequests passwords_;
  std::shared_ptr<bool> gone_ = std::make_shared<bool>(false);
};

// Shows the merge dialog over the window of `context` for the session's
// document. The future holds the merged document, or null when the user
// cancelled.
QFuture<std::shared_ptr<PdfDocument>> showMergeDialog(QQuickItem* context, EditSession* session);

}  // namespace folvane::app
