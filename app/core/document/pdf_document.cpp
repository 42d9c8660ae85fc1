/*
 * Opens PDFs through the core and wraps each resulting handle in a shared document object that
 * closes it again. Each successful open ends in adopt, and the constructor there calls readInfo to
 * fill page sizes, lock level and signature state; takeHandle repeats that step when the document
 * moves to a new handle. While signature checks are unanswered, a timer polls the core and merges
 * the answers in. closed_ governs the end of life: once it is set, late handles are closed on
 * arrival, polling stops and renderers made afterwards start disposed.
 */
#include "core/document/pdf_document.h"

#include <QDebug>
#include <QPromise>
#include <QQmlEngine>
#include <vector>

#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "bridge/bridge_error.h"

namespace folvane::app {

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openFile(const QString& path,
                                                            const std::optional<QString>& password) {
  // The fingerprint is taken as the open is requested, not when it completes, so seenAtOpening_
  // describes the file as it was at the request.
  return openSeen(api::pdfOpenFile(path, password), LocalFile(path), basename(path), password, FileFingerprint::of(path));
}

// The fingerprint is attached only after adoption; a failed open skips the continuation and its
// exception reaches the caller's future.
QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openSeen(QFuture<PdfDocumentInfo> opened, LocalFile file,
                                                            QString name, std::optional<QString> password,
                                                            std::optional<FileFingerprint> seen) {
  return adoptWhenOpened(std::move(opened), std::move(file), std::move(name), std::move(password))
      .then([seen](std::shared_ptr<PdfDocument> doc) {
        doc->seenAtOpening_ = seen;
        return doc;
      });
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openLocal(const LocalFile& file,
                                                             const std::optional<QString>& password) {
  if (!file.held()) return openFile(file.path(), password);
  try {
    file.check();
  } catch (...) {
    // A failed check comes back as an already finished future carrying the exception, so callers
    // handle it like any failed open instead of catching a throw from this call.
    QPromise<std::shared_ptr<PdfDocument>> failed;
    failed.start();
    failed.setException(std::current_exception());
    failed.finish();
    return failed.future();
  }
  // The descriptor is held (`file` kept) while the document is open.
  std::optional<FileFingerprint> seen = FileFingerprint::of(file.path());
  // Only BridgeError is rewritten: its kind stays and its detail passes through file.shown. Other
  // exceptions travel on unchanged.
  auto opened = api::pdfOpenFile(file.path(), password).onFailed([file](const BridgeError& e) -> PdfDocumentInfo {
    throw BridgeError(e.kind(), file.shown(e.detail()));
  });
  return openSeen(std::move(opened), file, file.name(), password, std::move(seen));
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openBytes(const QByteArray& bytes, const QString& name,
                                                             const std::optional<QString>& password) {
  // Without a LocalFile, file_ stays empty, and followFile then does nothing.
  return adoptWhenOpened(api::pdfOpenBytes(bytes, password), std::nullopt, name, password);
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::merge(const QList<quint32>& handles, const QString& name) {
  return adoptWhenOpened(api::pdfMerge(handles), std::nullopt, name);
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::adoptWhenOpened(QFuture<PdfDocumentInfo> opened,
                                                                   std::optional<LocalFile> file, QString name,
                                                                   std::optional<QString> password) {
  // The reply completes the future on the GUI thread, and the continuation
  // runs there too.
  return opened.then([file = std::move(file), name = std::move(name),
                      password = std::move(password)](PdfDocumentInfo info) {
    return adopt(std::move(info), file, name, password);
  });
}

std::shared_ptr<PdfDocument> PdfDocument::adopt(PdfDocumentInfo info, std::optional<LocalFile> file, QString name,
                                                std::optional<QString> password) {
  // Copied out first because info is moved into the constructor, and the catch block still needs
  // the handle.
  const quint32 handle = info.handle;
  try {
    // The constructor asks the core for lock and signature state and may throw. The destructor
    // does not run for a half-built object, so the handle has to be closed in the catch below.
    std::shared_ptr<PdfDocument> doc(new PdfDocument(std::move(info), std::move(file), std::move(name)));
    doc->password_ = std::move(password);
    return doc;
  } catch (...) {
    try {
      api::pdfClose(handle);
    } catch (const std::exception& e) {
      // A failing close is only logged, so the exception rethrown below is the one that made the
      // opening fail.
      qDebug().noquote() << "sluiten na mislukt openen:" << e.what();
    }
    throw;
  }
}

PdfDocument::PdfDocument(PdfDocumentInfo info, std::optional<LocalFile> file, QString name)
    : info_(std::move(info)), file_(std::move(file)), name_(std::move(name)) {
  // Owned by the C++ side; QML only borrows it.
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  readInfo();
}

// Rebuilds from info_ what the object derives from it, which also replaces a title given through
// setMetaTitle. followTrustCheck comes last because it reads the new signatureState_.
void PdfDocument::readInfo() {
  pageSizes_.clear();
  pageSizes_.reserve(static_cast<qsizetype>(info_.pages.size()));
  for (const PdfPageSize& size : info_.pages) pageSizes_.append(QSizeF(size.width, size.height));
  metaTitle_ = fromWire(info_.title);
  lock_ = api::pdfLockLevel(info_.handle);
  signatureState_ = api::pdfSignatureState(info_.handle);
  followTrustCheck();
}

// Takes ownership of info.handle in either case: a closed document closes it at once, an open one
// swaps it in.
void PdfDocument::takeHandle(const PdfDocumentInfo& info) {
  if (closed_) {
    api::pdfClose(info.handle);
    return;
  }
  // The old handle is closed only after info_ holds the new one and the renderers are invalidated,
  // so renders started by the invalidation already use the new handle. The signals follow when the
  // whole state is consistent.
  const quint32 old = info_.handle;
  info_ = info;
  readInfo();
  invalidateRenders();
  api::pdfClose(old);
  emit handleChanged();
  emit titleChanged();
  emit lockChanged();
  emit signatureStateChanged();
}

void PdfDocument::wipePassword() {
  if (!password_) return;
  // Overwritten where this object holds it, then dropped.
  password_->fill(QChar(u'\0'));
  password_.reset();
}

PdfDocument::~PdfDocument() {
  try {
    // Does nothing if the document was closed earlier. An exception leaving a destructor would end
    // the program, hence the catch.
    close();
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("document %1 sluiten mislukt: %2").arg(info_.handle).arg(failureText(e));
  }
}

QString PdfDocument::title() const {
  // An empty metadata title counts as none, and the name is shown instead.
  if (metaTitle_ && !metaTitle_->isEmpty()) return *metaTitle_;
  return name_;
}

void PdfDocument::setMetaTitle(const std::optional<QString>& title) {
  if (title == metaTitle_) return;
  // Changes only the title held here; the core is not told.
  metaTitle_ = title;
  emit titleChanged();
}

void PdfDocument::setLocation(const QString& path) { setLocation(LocalFile(path)); }

void PdfDocument::setLocation(const LocalFile& file) {
  file_ = file;
  name_ = file.name();
  emit locationChanged();
  emit titleChanged();
}

void PdfDocument::followFile() {
  if (!file_ || !file_->held()) return;
  // Only the LocalFile is replaced, built anew from the held bytes. name_ stays, so no
  // titleChanged is needed.
  file_ = LocalFile::fromBytes(file_->bytes());
  emit locationChanged();
}

void PdfDocument::setNameWithoutPath(const QString& name) {
  file_.reset();
  name_ = name;
  emit locationChanged();
  emit titleChanged();
}

QString PdfDocument::pdfa() const { return info_.pdfa ? fromWire(*info_.pdfa) : QString(); }

void PdfDocument::setLockLevel(PdfLock lock) {
  if (lock == lock_) return;
  lock_ = lock;
  emit lockChanged();
}

void PdfDocument::setSignatureState(const PdfSignatureState& state) {
  signatureState_ = state;
  // The new state may bring unanswered checks or settle the last one, so the polling is started or
  // stopped to match.
  followTrustCheck();
  emit signatureStateChanged();
}

namespace {

// An answer still to come: the check is under way, or the database could
// not be read and is asked again.
bool awaitsAnswer(PdfSignerTrust trust) {
  return trust == PdfSignerTrust::checking || trust == PdfSignerTrust::unavailable;
}

bool trustPending(const PdfSignatureState& state) {
  for (const PdfSignatureInfo& s : state.signatures) {
    if (awaitsAnswer(s.trust)) return true;
  }
  return false;
}

}  // namespace

// Brings the timer in line with signatureState_ and may be called repeatedly; it has to run after
// each change to that state or polling may stall or run on.
void PdfDocument::followTrustCheck() {
  if (closed_ || !trustPending(signatureState_)) {
    if (trustPoll_) trustPoll_->stop();
    return;
  }
  if (!trustPoll_) {
    trustPoll_ = new QTimer(this);
    connect(trustPoll_, &QTimer::timeout, this, &PdfDocument::fetchTrustAnswers);
  }
  // A database asked again answers after seconds, a check under way sooner.
  bool checking = false;
  for (const PdfSignatureInfo& s : signatureState_.signatures) checking = checking || s.trust == PdfSignerTrust::checking;
  // One signature still checking is enough for the short interval: with one checking and one
  // unavailable it is 300 ms, and once the first is answered it becomes 1000 ms.
  trustPoll_->setInterval(checking ? 300 : 1000);
  if (!trustPoll_->isActive()) trustPoll_->start();
}

// Only the answers of the checks are taken over: the removed flag and the
// list are the session's own (it may have taken the signatures off
// meanwhile).
void PdfDocument::fetchTrustAnswers() {
  if (closed_) {
    trustPoll_->stop();
    return;
  }
  PdfSignatureState core;
  try {
    core = api::pdfSignatureState(info_.handle);
  } catch (const std::exception& e) {
    qDebug().noquote() << "handtekeningen opvragen mislukt:" << e.what();
    trustPoll_->stop();
    return;
  }
  // Answers are paired by index, so lists of different length cannot be matched. Polling stays off
  // until followTrustCheck runs again for a new state.
  if (core.signatures.size() != signatureState_.signatures.size()) {
    trustPoll_->stop();
    return;
  }
  bool changed = false;
  for (std::size_t i = 0; i < core.signatures.size(); ++i) {
    PdfSignatureInfo& mine = signatureState_.signatures[i];
    const PdfSignatureInfo& answer = core.signatures[i];
    // A settled signature is never overwritten. Going from checking to unavailable is taken over
    // and keeps the polling alive; going from unavailable back to checking is skipped, so the
    // slower interval remains.
    if (!awaitsAnswer(mine.trust) || answer.trust == PdfSignerTrust::checking || answer.trust == mine.trust) continue;
    mine.trust = answer.trust;
    mine.trusted = answer.trusted;
    // The comparison of the drawn pages, settled with the trust answers,
    // may find that a signature no longer holds for what is shown.
    mine.check = answer.check;
    mine.verified = answer.verified;
    changed = true;
  }
  // Run before the signal, so the timer already fits the merged answers when listeners react.
  followTrustCheck();
  if (changed) emit signatureStateChanged();
}

PageRenderer* PdfDocument::pages() {
  if (!pagesRenderer_) {
    pagesRenderer_ = new PageRenderer(this, PageRenderer::kPagesBudget, PageRenderer::kPagesConcurrency, this);
    // After close the caller still gets a valid renderer, but one that renders nothing.
    if (closed_) pagesRenderer_->dispose();
  }
  return pagesRenderer_;
}

PageRenderer* PdfDocument::thumbs() {
  if (!thumbsRenderer_) {
    thumbsRenderer_ = new PageRenderer(this, PageRenderer::kThumbsBudget, PageRenderer::kThumbsConcurrency, this);
    if (closed_) thumbsRenderer_->dispose();
  }
  return thumbsRenderer_;
}

void PdfDocument::close() {
  if (closed_) return;
  // Set before anything else, so a slot that calls close again returns at once. The trust timer is
  // not stopped here; its next tick sees the flag and stops itself.
  closed_ = true;
  wipePassword();
  if (pagesRenderer_) pagesRenderer_->dispose();
  if (thumbsRenderer_) thumbsRenderer_->dispose();
  emit closedChanged();
  api::pdfClose(info_.handle);
}

void PdfDocument::invalidatePage(int page) {
  // A renderer not made yet has no pictures to refresh, so it is not created for this.
  if (pagesRenderer_) pagesRenderer_->invalidatePage(page);
  if (thumbsRenderer_) thumbsRenderer_->invalidatePage(page);
}

void PdfDocument::invalidateRenders() {
  if (pagesRenderer_) pagesRenderer_->invalidate();
  if (thumbsRenderer_) thumbsRenderer_->invalidate();
}

// Entry i of order is the old index of the page now at position i. Anything but a full permutation
// is refused before any state changes: with three pages, [2, 0, 1] passes, [0, 0, 1] fails at the
// second 0 and [0, 1] fails on its length.
bool PdfDocument::applyPageOrder(const QList<int>& order) {
  const qsizetype count = pageSizes_.size();
  std::vector<bool> named(static_cast<std::size_t>(count), false);
  bool permutation = order.size() == count;
  for (const int old : order) {
    if (!permutation) break;
    permutation = old >= 0 && old < count && !named[static_cast<std::size_t>(old)];
    if (permutation) named[static_cast<std::size_t>(old)] = true;
  }
  if (!permutation) {
    qWarning().noquote() << "paginavolgorde geweigerd: geen volgorde van alle" << count << "pagina's";
    return false;
  }
  // Reading from a copy keeps sizes from being overwritten before they are used: sizes A, B, C
  // with order [2, 0, 1] become C, A, B. This precedes the renderers' reorder because they read
  // the sizes in the current page order.
  const QList<QSizeF> before = pageSizes_;
  for (qsizetype i = 0; i < count; ++i) pageSizes_[i] = before[order[i]];
  if (pagesRenderer_) pagesRenderer_->reorder(order);
  if (thumbsRenderer_) thumbsRenderer_->reorder(order);
  emit pageOrderChanged();
  return true;
}

QString PdfDocument::basename(const QString& path) {
  // "/a/b.pdf" gives "b.pdf", a path without a slash is returned whole, and one ending in a slash
  // gives an empty name.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace folvane::app
