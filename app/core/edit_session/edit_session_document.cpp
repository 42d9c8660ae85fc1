// Changes that reach the document at once: comments, metadata, the page
// order and text recognition. Each needs an editable document, keeps the
// session's caches in step with the changed document, and sets the change
// flag.
#include <QDebug>
#include <algorithm>

#include "bridge/api/comments.h"
#include "bridge/api/edit.h"
#include "bridge/api/meta.h"
#include "core/async/failure_text.h"
#include "core/comments/comment_author.h"
#include "core/edit_session/document_locked.h"
#include "bridge/future_util.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_errors.h"

namespace folvane::app {

namespace {

// Wrappers pass their arguments by value into coroutines, since references from the caller may be
// gone by the time a call resumes. The coroutines await the bridge first and change session state
// only afterwards, so a comment, metadata or reorder call that fails leaves the caches and pending
// work as they were. Comment reads go through a cache of one future per page, from which the list
// for the whole document and the threads are built. Reordering also renumbers the pending work,
// while recognition goes page by page and keeps what earlier pages gained.
quint32 u32(int value) { return static_cast<quint32>(value); }

}  // namespace

// --- comments

QFuture<QList<DocComment>> EditSession::comments(int page) {
  auto it = commentCache_.find(page);
  // The future itself is cached, not the finished list, so callers that ask for the same page
  // during a read share that read.
  if (it == commentCache_.end()) it = commentCache_.insert(page, commentsTask(page));
  return *it;
}

Async<QList<DocComment>> EditSession::commentsTask(int page) {
  QList<DocComment> found;
  std::exception_ptr failure;
  try {
    if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
    found = co_await commentApi_.list(doc_->handle(), page);
  } catch (...) {
    failure = std::current_exception();
  }
  // A failed read ends as a logged message and an empty list, so those awaiting the future get no
  // exception.
  if (failure) {
    commentCache_.remove(page);
    qDebug().noquote() << QStringLiteral("opmerkingen lezen mislukt: ") + failureText(failure);
  }
  co_return found;
}

QFuture<QList<DocComment>> EditSession::allComments() { return allCommentsTask(); }

Async<QList<DocComment>> EditSession::allCommentsTask() {
  QList<QFuture<QList<DocComment>>> pages;
  const int count = doc_ ? doc_->pageCount() : 0;
  // Every page is requested before the first is awaited, so no request waits for an earlier page
  // to finish. The results are still joined in page order. Without a document the count is 0 and
  // the list stays empty.
  for (int page = 0; page < count; ++page) pages.append(comments(page));
  QList<DocComment> all;
  for (const auto& page : pages) {
    const QList<DocComment> onPage = co_await page;
    all.append(onPage);
  }
  co_return all;
}

QFuture<QList<CommentThread>> EditSession::commentThreads() { return commentThreadsTask(); }

Async<QList<CommentThread>> EditSession::commentThreadsTask() {
  const QList<DocComment> all = co_await allComments();
  co_return CommentThread::from(all);
}

// The cached page is dropped and the revision raised before notify, so a listener that reads the
// comments in response starts a new read instead of getting the old list.
void EditSession::commentsChanged(int page) {
  commentCache_.remove(page);
  ++commentsRevision_;
  markCommitted();
  if (doc_) doc_->invalidatePage(page);
  notify();
}

QFuture<std::optional<DocComment>> EditSession::addComment(int page, QPointF point, const QString& text) {
  return addCommentTask(page, point, text);
}

Async<std::optional<DocComment>> EditSession::addCommentTask(int page, QPointF point, QString text) {
  requireEditableDocument();
  const QString trimmed = text.trimmed();
  // Blank text is no error: the result is empty and the document stays unchanged. The check for an
  // editable document has already run, so a refusal comes first even for blank text.
  if (trimmed.isEmpty()) co_return std::nullopt;
  const DocComment added = co_await commentApi_.add(doc_->handle(), page, point, trimmed, commentAuthor());
  commentsChanged(page);
  co_return added;
}

QFuture<void> EditSession::moveComment(const DocComment& comment, QPointF point) {
  return moveCommentTask(comment, point);
}

Async<void> EditSession::moveCommentTask(DocComment comment, QPointF point) {
  requireEditableDocument();
  co_await commentApi_.move(doc_->handle(), comment.page, comment.index, point);
  commentsChanged(comment.page);
}

QFuture<void> EditSession::setCommentText(const DocComment& comment, const QString& text) {
  return setCommentTextTask(comment, text);
}

Async<void> EditSession::setCommentTextTask(DocComment comment, QString text) {
  requireEditableDocument();
  const QString trimmed = text.trimmed();
  // Both sides are trimmed, so a difference in outer spaces alone does not count as a change.
  // Empty text is passed on if the old text was not empty.
  if (trimmed == comment.text.trimmed()) co_return;
  co_await api::pdfSetCommentText(doc_->handle(), u32(comment.page), comment.index, trimmed);
  commentsChanged(comment.page);
}

QFuture<void> EditSession::replyToComment(const DocComment& comment, const QString& text) {
  if (text.trimmed().isEmpty()) {
    // This method is no coroutine, so an exception from requireEdit would reach the caller
    // directly. Catching it here reports a locked document through the future, as a reply with
    // text would.
    try {
      requireEdit();
    } catch (const DocumentLockedException& e) {
      return refusedWith<void>(e);
    }
    return finishedFuture();
  }
  return replyTask(comment, text.trimmed(), std::nullopt);
}

// The state travels as a reply with empty text. It calls replyTask directly because replyToComment
// would drop a blank reply.
QFuture<void> EditSession::setCommentResolved(const DocComment& comment, bool resolved) {
  return replyTask(comment, QString(), resolved ? QStringLiteral("Completed") : QStringLiteral("None"));
}

Async<void> EditSession::replyTask(DocComment comment, QString text, std::optional<QString> state) {
  requireEditableDocument();
  co_await api::pdfReplyComment(doc_->handle(), u32(comment.page), comment.index, text, commentAuthor(), state);
  commentsChanged(comment.page);
}

QFuture<void> EditSession::deleteComment(const DocComment& comment) { return deleteCommentTask(comment); }

Async<void> EditSession::deleteCommentTask(DocComment comment) {
  requireEditableDocument();
  co_await api::pdfDeleteComment(doc_->handle(), u32(comment.page), comment.index);
  // Cleared before commentsChanged notifies, so listeners do not find the deleted comment still
  // selected.
  if (selectedCommentKey_ == comment.key()) selectedCommentKey_.reset();
  commentsChanged(comment.page);
}

// --- metadata

QFuture<PdfMetadata> EditSession::loadMetadata() {
  if (!doc_) return refusedWith<PdfMetadata>(SessionStateError(QStringLiteral("geen document")));
  return api::pdfGetMetadata(doc_->handle());
}

QFuture<void> EditSession::setMetadata(const PdfMetadataEdit& edit) { return setMetadataTask(edit); }

Async<void> EditSession::setMetadataTask(PdfMetadataEdit edit) {
  requireEditableDocument();
  const PdfMetadata metadata = co_await api::pdfSetMetadata(doc_->handle(), edit);
  // The document is tested again because it may have been closed during the await. The title comes
  // from the metadata returned by the call, not from the edit.
  if (doc_) doc_->setMetaTitle(fromWire(metadata.title));
  markCommitted();
  notify();
}

// --- page order

QFuture<void> EditSession::reorderPages(const QList<int>& order) { return reorderTask(order); }

// Entry i of the order is the old index of the page that ends up at position i.
Async<void> EditSession::reorderTask(QList<int> order) {
  requireEditableDocument();
  const int count = pageCount();
  QList<int> sorted = order;
  // A valid order, once sorted, reads 0, 1, 2 and so on. {0, 0, 2} fails at i = 1, where the
  // sorted value is 0. The size is compared first, which keeps the index within the list.
  std::sort(sorted.begin(), sorted.end());
  bool permutation = order.size() == count;
  for (int i = 0; permutation && i < count; ++i) permutation = sorted[i] == i;
  if (!permutation) throw SessionArgumentError(QStringLiteral("volgorde past niet bij het document"));
  bool identity = true;
  for (int i = 0; i < count; ++i) identity = identity && order[i] == i;
  // An unchanged order returns before the bridge call, so the change flag is not set.
  if (identity) co_return;

  QList<quint32> wire;
  for (int old : order) wire.append(u32(old));
  co_await api::pdfReorderPages(doc_->handle(), wire);

  // This inverts the order, from old index to new. For {2, 0, 1} it gives {1, 2, 0}: old page 0 is
  // now page 1.
  QList<int> newIndex(count);
  for (int i = 0; i < count; ++i) newIndex[order[i]] = i;
  const auto moved = [&newIndex](int page) { return page >= 0 && page < newIndex.size() ? newIndex[page] : page; };
  for (const PlacementPtr& p : placements_) p->page = moved(p->page);
  for (PlacementStep& step : placementSteps_) {
    // Steps share their placement objects with the list. Only removed ones that are out of the
    // list still need renumbering; moving the others again would send page 0 to 1 and then to 2 in
    // that example.
    if (step.removed && !placements_.contains(step.placement)) step.placement->page = moved(step.placement->page);
  }
  for (TextChange& change : textChanges_) change.page = moved(change.page);
  for (RedactionMark& mark : redactions_) mark.page = moved(mark.page);
  forgetText(std::nullopt);
  forgetComments();
  pendingTexts_.clear();
  textTarget_.reset();
  markCommitted();
  if (doc_) doc_->applyPageOrder(order);
  notify();
}

// --- text recognition

QFuture<int> EditSession::recognizeText(const QList<int>& pages, std::function<QFuture<int>(int)> recognize,
                                        std::function<bool()> isCancelled, std::function<void(int)> onProgress) {
  return recognizeTask(pages, std::move(recognize), std::move(isCancelled), std::move(onProgress));
}

Async<int> EditSession::recognizeTask(QList<int> pages, std::function<QFuture<int>(int)> recognize,
                                      std::function<bool()> isCancelled, std::function<void(int)> onProgress) {
  requireEditableDocument();
  int total = 0;
  int done = 0;
  std::exception_ptr failure;
  try {
    for (int page : pages) {
      // Cancelling takes effect between pages; a page already being recognized is finished first.
      if (isCancelled && isCancelled()) break;
      const int words = co_await recognize(page);
      if (words > 0) {
        total += words;
        forgetText(page);
        markCommitted();
      }
      // Pages on which no words were found count as progress too.
      ++done;
      if (onProgress) onProgress(done);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after a cancel or failure as well, since earlier pages may have gained words. The held
  // exception is rethrown only after listeners have been told.
  if (total > 0 && doc_) doc_->invalidateRenders();
  notify();
  if (failure) std::rethrow_exception(failure);
  co_return total;
}

}  // namespace folvane::app
