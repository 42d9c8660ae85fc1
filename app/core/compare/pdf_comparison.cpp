/*
 * Reads the words of two open PDFs one page at a time and builds a finished comparison from them.
 * read() starts a ComparisonRead whose next() requests one page and is called again from that
 * request's continuation, until both word lists are as long as their documents; compare() then
 * hands the texts to a worker thread. The continuations hold a shared pointer to the reading,
 * which keeps it alive between steps. The resulting PdfComparison closes both documents when it is
 * disposed or destroyed.
 */
#include "core/compare/pdf_comparison.h"

#include <QCoreApplication>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "bridge/api/search.h"
#include "core/async/user_error.h"
#include "core/async/when_finished.h"

namespace folvane::app {
namespace {

// Returns the one reader shared by all readings, by reference so that setWordsReader() can assign
// to it; a reading under way uses the new one from its next page.
PdfComparison::WordsReader& wordsReader() {
  static PdfComparison::WordsReader reader = [](quint32 doc, quint32 page) { return api::pdfPageWords(doc, page); };
  return reader;
}

// One reading: page after page of the old and then the new document, each
// awaited before the next, then the comparison on a worker.
class ComparisonRead : public std::enable_shared_from_this<ComparisonRead> {
 public:
  ComparisonRead(std::shared_ptr<PdfDocument> oldDocument, std::shared_ptr<PdfDocument> newDocument,
                 PdfComparison::IsClosed isClosed, PdfComparison::Progress progress)
      : old_(std::move(oldDocument)), new_(std::move(newDocument)), isClosed_(std::move(isClosed)),
        progress_(std::move(progress)) {
    done_.start();
    total_ = old_->pageCount() + new_->pageCount();
  }

  QFuture<std::shared_ptr<PdfComparison>> done() { return done_.future(); }

  void next() {
    // Tested before the comparison starts as well as before each page, but no longer once the
    // worker runs.
    if (isClosed_()) return fail(std::make_exception_ptr(UserError(PdfComparison::kClosed)));
    const bool onOld = oldWords_.size() < old_->pageCount();
    if (!onOld && newWords_.size() >= new_->pageCount()) return compare();
    const int read = int(oldWords_.size() + newWords_.size());
    progress_(QStringLiteral("Tekst lezen: %1 van %2 pagina’s").arg(read + 1).arg(total_));
    const PdfDocument& doc = onOld ? *old_ : *new_;
    // The list lengths are the only record of progress. With 3 old and 2 new pages, of which 3 and
    // 1 are read, the message says 5 of 5 and the page asked for is new page 1.
    const int page = int(onOld ? oldWords_.size() : newWords_.size());
    QFuture<QList<PdfSearchHit>> words;
    try {
      words = wordsReader()(doc.handle(), quint32(page));
    } catch (...) {
      return fail(std::current_exception());
    }
    whenFinished(words, qApp, [self = shared_from_this(), onOld](const QFuture<QList<PdfSearchHit>>& f) {
      if (auto failure = failureOf(f)) return self->fail(failure);
      (onOld ? self->oldWords_ : self->newWords_).append(f.result());
      self->next();
    });
  }

 private:
  void compare() {
    progress_(QStringLiteral("Verschillen bepalen…"));
    // Shared because the continuation needs the texts again to place the marks; the worker gets
    // its own copy of the page texts.
    auto oldText = std::make_shared<ComparedText>(comparedText(oldWords_));
    auto newText = std::make_shared<ComparedText>(comparedText(newWords_));
    QFuture<DocumentComparison> work = QtConcurrent::run(compareDocuments, CompareInput{oldText->pageTexts, newText->pageTexts});
    whenFinished(work, qApp, [self = shared_from_this(), oldText, newText](const QFuture<DocumentComparison>& f) {
      if (auto failure = failureOf(f)) return self->fail(failure);
      DocumentComparison comparison = f.result();
      // Both sets of marks read the comparison, so they are made before it is moved into the
      // result.
      HighlightMarks removed = comparisonMarks(comparison, CompareKind::removed, self->oldWords_, *oldText);
      HighlightMarks added = comparisonMarks(comparison, CompareKind::added, self->newWords_, *newText);
      auto result = std::make_shared<PdfComparison>(self->old_, self->new_, std::move(comparison),
                                                    std::move(removed), std::move(added));
      self->done_.addResult(std::move(result));
      self->done_.finish();
    });
  }

  // Ends the future with the failure and closes neither document.
  void fail(const std::exception_ptr& failure) {
    done_.setException(failure);
    done_.finish();
  }

  std::shared_ptr<PdfDocument> old_, new_;
  PdfComparison::IsClosed isClosed_;
  PdfComparison::Progress progress_;
  int total_ = 0;
  QList<PageWords> oldWords_, newWords_;
  QPromise<std::shared_ptr<PdfComparison>> done_;
};

}  // namespace

QFuture<std::shared_ptr<PdfComparison>> PdfComparison::read(std::shared_ptr<PdfDocument> oldDocument,
                                                            std::shared_ptr<PdfDocument> newDocument,
                                                            IsClosed isClosed, Progress progress) {
  // Must be owned by a shared_ptr, as next() calls shared_from_this(). A failure inside this first
  // next() still reaches the caller through the returned future.
  auto run = std::make_shared<ComparisonRead>(std::move(oldDocument), std::move(newDocument), std::move(isClosed),
                                              std::move(progress));
  run->next();
  return run->done();
}

void PdfComparison::setWordsReader(WordsReader reader) { wordsReader() = std::move(reader); }

// The counts are taken from comparison_, not from the moved-from parameter, which relies on
// comparison_ being declared before them.
PdfComparison::PdfComparison(std::shared_ptr<PdfDocument> oldDocument, std::shared_ptr<PdfDocument> newDocument,
                             DocumentComparison comparison, HighlightMarks removedMarks, HighlightMarks addedMarks)
    : old_(std::move(oldDocument)), new_(std::move(newDocument)), comparison_(std::move(comparison)),
      removedMarks_(std::move(removedMarks)), addedMarks_(std::move(addedMarks)),
      removed_(comparison_.removed()), added_(comparison_.added()) {}

PdfComparison::~PdfComparison() { dispose(); }

bool PdfComparison::hasBlankPages() const {
  return !comparison_.blankOldPages.isEmpty() || !comparison_.blankNewPages.isEmpty();
}

QVariantList PdfComparison::pagePairs() const {
  QVariantList out;
  for (const ComparePagePair& pair : comparison_.pagePairs)
    out.append(QVariantMap{{QStringLiteral("oldPage"), pair.oldPage.value_or(-1)},
                           {QStringLiteral("newPage"), pair.newPage.value_or(-1)}});
  return out;
}

QList<QRectF> PdfComparison::marks(bool oldSide, int page) const {
  return (oldSide ? removedMarks_ : addedMarks_).value(page);
}

void PdfComparison::dispose() {
  if (disposed_) return;
  // Set before closing and signalling, so a dispose() called from a handler returns at once.
  disposed_ = true;
  if (old_) old_->close();
  if (new_) new_->close();
  emit disposedChanged();
}

}  // namespace folvane::app
