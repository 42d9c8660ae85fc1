// A finished comparison of two open documents: both documents (it owns
// them), the word comparison and the rectangles of the changed words per
// page. Reading goes page by page through the core; the comparison itself
// runs on a background worker.
#pragma once

#include <QFuture>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/compare/comparison_marks.h"
#include "core/compare/document_comparison.h"
#include "core/document/pdf_document.h"

namespace folvane::app {

class PdfComparison : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::PdfDocument* oldDocument READ oldDocumentItem CONSTANT)
  Q_PROPERTY(folvane::app::PdfDocument* newDocument READ newDocumentItem CONSTANT)
  Q_PROPERTY(int removed READ removed CONSTANT)
  Q_PROPERTY(int added READ added CONSTANT)
  Q_PROPERTY(bool hasChanges READ hasChanges CONSTANT)
  Q_PROPERTY(bool hasBlankPages READ hasBlankPages CONSTANT)
  // One {oldPage, newPage} per row; -1 for a missing side.
  Q_PROPERTY(QVariantList pagePairs READ pagePairs CONSTANT)
  Q_PROPERTY(bool disposed READ disposed NOTIFY disposedChanged)

 public:
  using IsClosed = std::function<bool()>;
  using Progress = std::function<void(const QString&)>;
  // A page's words through the core (the bridge call unless a test sets another).
  using WordsReader = std::function<QFuture<QList<PdfSearchHit>>(quint32 doc, quint32 page)>;

  static inline const QString kClosed = QStringLiteral("Vergelijking gesloten");

  // Reads both documents' words and compares them. Fails with kClosed when
  // `isClosed` answers true between pages; on any failure the caller still
  // owns both documents.
  static QFuture<std::shared_ptr<PdfComparison>> read(std::shared_ptr<PdfDocument> oldDocument,
                                                      std::shared_ptr<PdfDocument> newDocument, IsClosed isClosed,
                                                      Progress progress);
  static void setWordsReader(WordsReader reader);

  PdfComparison(std::shared_ptr<PdfDocument> oldDocument, std::shared_ptr<PdfDocument> newDocument,
                DocumentComparison comparison, HighlightMarks removedMarks, HighlightMarks addedMarks);
  ~PdfComparison() override;

  const std::shared_ptr<PdfDocument>& oldDocument() const { return old_; }
  const std::shared_ptr<PdfDocument>& newDocument() const { return new_; }
  PdfDocument* oldDocumentItem() const { return old_.get(); }
  PdfDocument* newDocumentItem() const { return new_.get(); }
  const DocumentComparison& comparison() const { return comparison_; }
  const HighlightMarks& removedMarks() const { return removedMarks_; }
  const HighlightMarks& addedMarks() const { return addedMarks_; }

  int removed() const { return removed_; }
  int added() const { return added_; }
  bool hasChanges() const { return removed_ > 0 || added_ > 0; }
  bool hasBlankPages() const;
  QVariantList pagePairs() const;
  // The marks of a page: the removed words on an old page, the added words
  // on a new one; empty when the page has none.
  Q_INVOKABLE QList<QRectF> marks(bool oldSide, int page) const;

  bool disposed() const { return disposed_; }
  // Closes both documents; later calls do nothing.
  Q_INVOKABLE void dispose();

 signals:
  void disposedChanged();

 private:
  std::shared_ptr<PdfDocument> old_, new_;
  DocumentComparison comparison_;
  HighlightMarks removedMarks_, addedMarks_;
  int removed_ = 0, added_ = 0;
  bool disposed_ = false;
};

}  // namespace folvane::app
