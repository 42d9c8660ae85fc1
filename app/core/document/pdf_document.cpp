#include "core/document/pdf_document.h"

#include <QDebug>
#include <QQmlEngine>
#include <vector>

#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "bridge/bridge_error.h"

namespace folvane::app {

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openFile(const QString& path,
                                                            const std::optional<QString>& password) {
  return adoptWhenOpened(api::pdfOpenFile(path, password), path, basename(path));
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openHeldFile(const QString& path, const QString& name,
                                                                const std::optional<QString>& password) {
  return adoptWhenOpened(api::pdfOpenFile(path, password), std::nullopt, name);
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::openBytes(const QByteArray& bytes, const QString& name,
                                                             const std::optional<QString>& password) {
  return adoptWhenOpened(api::pdfOpenBytes(bytes, password), std::nullopt, name);
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::merge(const QList<quint32>& handles, const QString& name) {
  return adoptWhenOpened(api::pdfMerge(handles), std::nullopt, name);
}

QFuture<std::shared_ptr<PdfDocument>> PdfDocument::adoptWhenOpened(QFuture<PdfDocumentInfo> opened,
                                                                   std::optional<QString> path, QString name) {
  // The reply completes the future on the GUI thread, and the continuation
  // runs there too.
  return opened.then([path = std::move(path), name = std::move(name)](PdfDocumentInfo info) {
    return adopt(std::move(info), path, name);
  });
}

std::shared_ptr<PdfDocument> PdfDocument::adopt(PdfDocumentInfo info, std::optional<QString> path, QString name) {
  const quint32 handle = info.handle;
  try {
    return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(info), std::move(path), std::move(name)));
  } catch (...) {
    try {
      api::pdfClose(handle);
    } catch (const std::exception& e) {
      qDebug().noquote() << "sluiten na mislukt openen:" << e.what();
    }
    throw;
  }
}

PdfDocument::PdfDocument(PdfDocumentInfo info, std::optional<QString> path, QString name)
    : info_(std::move(info)), path_(std::move(path)), name_(std::move(name)) {
  // Owned by the C++ side; QML only borrows it.
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  pageSizes_.reserve(static_cast<qsizetype>(info_.pages.size()));
  for (const PdfPageSize& size : info_.pages) pageSizes_.append(QSizeF(size.width, size.height));
  metaTitle_ = fromWire(info_.title);
  lock_ = api::pdfLockLevel(info_.handle);
  signatureState_ = api::pdfSignatureState(info_.handle);
}

PdfDocument::~PdfDocument() {
  try {
    close();
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("document %1 sluiten mislukt: %2").arg(info_.handle).arg(failureText(e));
  }
}

QString PdfDocument::title() const {
  if (metaTitle_ && !metaTitle_->isEmpty()) return *metaTitle_;
  return name_;
}

void PdfDocument::setMetaTitle(const std::optional<QString>& title) {
  if (title == metaTitle_) return;
  metaTitle_ = title;
  emit titleChanged();
}

void PdfDocument::setLocation(const QString& path) {
  path_ = path;
  name_ = basename(path);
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
  emit signatureStateChanged();
}

PageRenderer* PdfDocument::pages() {
  if (!pagesRenderer_) {
    pagesRenderer_ = new PageRenderer(this, PageRenderer::kPagesBudget, PageRenderer::kPagesConcurrency, this);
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
  closed_ = true;
  if (pagesRenderer_) pagesRenderer_->dispose();
  if (thumbsRenderer_) thumbsRenderer_->dispose();
  emit closedChanged();
  api::pdfClose(info_.handle);
}

void PdfDocument::invalidatePage(int page) {
  if (pagesRenderer_) pagesRenderer_->invalidatePage(page);
  if (thumbsRenderer_) thumbsRenderer_->invalidatePage(page);
}

void PdfDocument::invalidateRenders() {
  if (pagesRenderer_) pagesRenderer_->invalidate();
  if (thumbsRenderer_) thumbsRenderer_->invalidate();
}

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
  const QList<QSizeF> before = pageSizes_;
  for (qsizetype i = 0; i < count; ++i) pageSizes_[i] = before[order[i]];
  if (pagesRenderer_) pagesRenderer_->reorder(order);
  if (thumbsRenderer_) thumbsRenderer_->reorder(order);
  emit pageOrderChanged();
  return true;
}

QString PdfDocument::basename(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace folvane::app
