// One document that the core holds open: what the core reported when it was
// opened, its location and name, lock level and signature state, the page
// sizes in the current page order, and the two page image caches (viewer
// pages and thumbnails). The object that opened or received a document
// closes it exactly once; a document destroyed while open closes itself.
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <utility>

#include "bridge/records.h"
#include "core/document/page_renderer.h"
#include "core/files/file_fingerprint.h"
#include "core/files/local_file.h"

namespace folvane::app {

class PdfDocument : public QObject {
  Q_OBJECT
  Q_PROPERTY(quint32 handle READ handle NOTIFY handleChanged)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  Q_PROPERTY(QString name READ name NOTIFY locationChanged)
  Q_PROPERTY(QString path READ path NOTIFY locationChanged)
  Q_PROPERTY(QString pdfa READ pdfa CONSTANT)
  Q_PROPERTY(bool isPdfa READ isPdfa CONSTANT)
  Q_PROPERTY(int lockLevel READ lockLevelIndex NOTIFY lockChanged)
  Q_PROPERTY(folvane::app::PageRenderer* pages READ pages CONSTANT)
  Q_PROPERTY(folvane::app::PageRenderer* thumbs READ thumbs CONSTANT)
  Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

 public:
  // Open a file, named after its last path component. A missing or wrong
  // password fails with a text that holds "wachtwoord". The password is kept
  // in memory while the document is open (password()), for the copies the
  // editing session opens of it; close() wipes it.
  static QFuture<std::shared_ptr<PdfDocument>> openFile(const QString& path,
                                                        const std::optional<QString>& password = std::nullopt);
  // Open a chosen file: as openFile, or, for one reached through a held
  // descriptor, under its shown name, the descriptor held while the
  // document is open; its failures name it by its shown path.
  static QFuture<std::shared_ptr<PdfDocument>> openLocal(const LocalFile& file,
                                                         const std::optional<QString>& password = std::nullopt);
  // Open bytes under the caller's name, without a path.
  static QFuture<std::shared_ptr<PdfDocument>> openBytes(const QByteArray& bytes, const QString& name,
                                                         const std::optional<QString>& password = std::nullopt);
  // A new document of the pages of `handles`, in that order, without a path.
  // The merged documents stay open.
  static QFuture<std::shared_ptr<PdfDocument>> merge(const QList<quint32>& handles, const QString& name);

  ~PdfDocument() override;

  // What the core reported at opening; a reorder leaves it as it was.
  const PdfDocumentInfo& info() const { return info_; }
  quint32 handle() const { return info_.handle; }
  int pageCount() const { return static_cast<int>(info_.pageCount); }
  // Page sizes in points, in the current page order. Every page index of
  // the application indexes this list.
  const QList<QSizeF>& pageSizes() const { return pageSizes_; }
  Q_INVOKABLE QSizeF pageSize(int page) const { return pageSizes_.value(page); }

  // The metadata title when it is present and not empty, else the name.
  QString title() const;
  const std::optional<QString>& metaTitle() const { return metaTitle_; }
  void setMetaTitle(const std::optional<QString>& title);

  QString name() const { return name_; }
  // A path that reaches the document's file (for a name that is no UTF-8,
  // a held descriptor's); empty for a document opened from bytes and for a
  // merge result.
  QString path() const { return file_ ? file_->path() : QString(); }
  bool hasPath() const { return file_.has_value(); }
  // The document's file as the system named it: its path's bytes, kept
  // from opening to saving.
  const std::optional<LocalFile>& file() const { return file_; }
  // The folder the file lies in, as text; empty without a file or when
  // that folder's path is no UTF-8.
  QString folder() const { return file_ ? file_->folder() : QString(); }
  // A path in the document's folder for a chooser to start from: the path
  // as shown; empty when the folder's path is no UTF-8.
  QString pathInFolder() const { return folder().isEmpty() ? QString() : file_->shownPath(); }
  // After saving under a new location: the path and its last component.
  void setLocation(const QString& path);
  void setLocation(const LocalFile& file);
  // After writing the file in place: a file held by its descriptor is held
  // anew by its path's bytes (the written file is another one).
  void followFile();
  // What the file held when the document was read from it, taken before
  // the core read it; handed out once, to the session that edits it.
  std::optional<FileFingerprint> takeSeenAtOpening() { return std::exchange(seenAtOpening_, std::nullopt); }
  // After saving to a file reached through a held descriptor (a folder's
  // name that is no UTF-8): named after it, with no path to keep.
  void setNameWithoutPath(const QString& name);

  // The PDF/A identification ("PDF/A-" part and level); empty otherwise.
  QString pdfa() const;
  bool isPdfa() const { return info_.pdfa.has_value(); }
  // The core drew the pages without the form: its field tree has too many
  // paths to be loaded in reasonable time.
  bool formLeftOut() const { return info_.formLeftOut; }
  // The document has an interactive form (as the core opened it).
  bool hasForm() const { return info_.hasForm; }
  // The document is protected by a password: what is written from it
  // without one (a merge, a print to a file) is not.
  bool isProtected() const { return info_.encrypted || password_.has_value(); }

  PdfLock lockLevel() const { return lock_; }
  int lockLevelIndex() const { return static_cast<int>(lock_); }
  void setLockLevel(PdfLock lock);
  const PdfSignatureState& signatureState() const { return signatureState_; }
  // While a signer's trust is still being checked (the core answers once
  // the certificate database is free), the answer is fetched again until it
  // has come; each answer that comes changes the state.
  void setSignatureState(const PdfSignatureState& state);

  // The viewer's pages (256 MiB, 2 renders at a time) and the thumbnail
  // column (32 MiB, 1 render at a time).
  PageRenderer* pages();
  PageRenderer* thumbs();

  // The password the document was opened with; none for a document that
  // needed none. Never written anywhere, never logged.
  const std::optional<QString>& password() const { return password_; }

  // The core's document `info` (the same pages in the current order, opened
  // anew from the document's file) takes the place of the open handle,
  // which is closed. The caches render again from it.
  void takeHandle(const PdfDocumentInfo& info);

  bool isClosed() const { return closed_; }
  // Disposes both caches, closes the core's handle and wipes the password;
  // does nothing the second time.
  Q_INVOKABLE void close();
  // One page looks different now / any page may.
  Q_INVOKABLE void invalidatePage(int page);
  Q_INVOKABLE void invalidateRenders();
  // Follows a reorder the core has made: entry i of `order` is the old index
  // of the page now at position i. An order that is not a permutation of
  // the pages is refused and changes nothing.
  bool applyPageOrder(const QList<int>& order);

  // The part of `path` after its last "/"; the whole path without one.
  static QString basename(const QString& path);

 signals:
  void titleChanged();
  void locationChanged();
  void lockChanged();
  void signatureStateChanged();
  void pageOrderChanged();
  void closedChanged();
  void handleChanged();

 private:
  PdfDocument(PdfDocumentInfo info, std::optional<LocalFile> file, QString name);
  // Builds the document for a handle the core has just opened; closes the
  // handle again should that fail.
  static std::shared_ptr<PdfDocument> adopt(PdfDocumentInfo info, std::optional<LocalFile> file, QString name,
                                            std::optional<QString> password = std::nullopt);
  void followTrustCheck();
  void fetchTrustAnswers();
  static QFuture<std::shared_ptr<PdfDocument>> adoptWhenOpened(QFuture<PdfDocumentInfo> opened,
                                                               std::optional<LocalFile> file, QString name,
                                                               std::optional<QString> password = std::nullopt);
  // As adoptWhenOpened, remembering what the file held before it was read.
  static QFuture<std::shared_ptr<PdfDocument>> openSeen(QFuture<PdfDocumentInfo> opened, LocalFile file, QString name,
                                                        std::optional<QString> password,
                                                        std::optional<FileFingerprint> seen);
  // Reads what the core reports for the handle in info_.
  void readInfo();
  void wipePassword();

  PdfDocumentInfo info_;
  std::optional<LocalFile> file_;
  std::optional<FileFingerprint> seenAtOpening_;
  QString name_;
  PdfLock lock_ = PdfLock::none;
  PdfSignatureState signatureState_;
  QTimer* trustPoll_ = nullptr;
  QList<QSizeF> pageSizes_;
  std::optional<QString> metaTitle_;
  std::optional<QString> password_;
  PageRenderer* pagesRenderer_ = nullptr;
  PageRenderer* thumbsRenderer_ = nullptr;
  bool closed_ = false;
};

}  // namespace folvane::app
