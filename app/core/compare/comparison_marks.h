// From the words the core reads on each page to the comparison's page texts,
// and from the comparison's changed tokens back to rectangles on the pages.
//
// Every word is split by the comparison's own white-space rule and each
// piece becomes a token that points back at its word, so a word that holds a
// character the comparison treats as white space (U+FEFF) marks itself and
// no other word, and a token never points past its page's word list.
#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "bridge/records.h"
#include "core/compare/document_comparison.h"

namespace folvane::app {

// A page's words as the core reads them: the text and its rectangles in page
// fractions (x, y, w, h, origin top left).
using PageWords = QList<PdfSearchHit>;

// Left, top, right, bottom as fractions of the page, origin top left.
using HighlightMarks = QHash<int, QList<QRectF>>;

struct ComparedText {
  QStringList pageTexts;          // one per page: the tokens joined by a space
  QList<QList<int>> tokenWords;   // per page, per token: the index of its word
};

ComparedText comparedText(const QList<PageWords>& pages);

// The rectangles of the words behind the tokens of every run of `kind`, per
// page in run and token order; each word's rectangles once.
HighlightMarks comparisonMarks(const DocumentComparison& comparison, CompareKind kind,
                               const QList<PageWords>& pages, const ComparedText& text);

}  // namespace folvane::app
