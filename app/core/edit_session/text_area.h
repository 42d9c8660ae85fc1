// Finding the text objects of an earlier edit, or a block read earlier,
// again on a page whose objects may have been renumbered since: by their
// recorded indices when each still holds its recorded text, else by text
// among the objects inside the area the edit covered, or by a block's lines
// at its place.
#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <optional>

#include "bridge/records.h"

namespace folvane::app {

// The rectangle (page fractions) covering the items whose index is in
// `objects`; empty when none is found.
QRectF areaOfObjects(const QList<PdfTextItem>& items, const QList<quint32>& objects);

// The indices, in page order, of the objects recorded as (objectIds[i],
// texts[i]); entries whose recorded text is empty were not found when
// recorded and are left out. Without the fast path every recorded text must
// be held by exactly as many items inside `area` (grown by 0.002) as it has
// entries; otherwise, or without an area, the answer is none.
std::optional<QList<quint32>> refindTextObjects(const QList<PdfTextItem>& items, const QList<quint32>& objectIds,
                                                const QStringList& texts, const QRectF& area);

// The block of `blocks` (a read of the page as it is now) that is `block`,
// read before an edit may have renumbered the page's objects: the one with
// its objects and lines, else `block` itself when it is one line of a block
// that still holds its objects and that line, else the only one with its lines whose first item
// lies where its first item lay (within 0.002); none when its text is gone
// or not told apart.
std::optional<PdfTextBlock> refindTextBlock(const QList<PdfTextBlock>& blocks, const PdfTextBlock& block);

}  // namespace folvane::app
