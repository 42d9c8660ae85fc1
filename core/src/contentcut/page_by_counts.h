// One page of a file qpdf has read, found by going down its page tree the
// way the tree's counts lead, so that a change to a few pages of a large
// file reads the nodes on the way and their kids, never every page.
#pragma once

#include <cstdint>
#include <optional>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace folvane::contentcut {

// Page `index` (from 0): at each node the kids before it are passed over,
// a page counting one and a node its /Count. Nothing when the tree does not
// lead there plainly: the root's /Count is not `pages`, a node on the way
// counts otherwise than its kids do together (or has a kid without a count
// or that is no dictionary), a node comes back on the way down or lies
// deeper than the deepest tree PDFium reads, or the page is not an object
// of its own. A caller that gets nothing lists the pages whole instead.
std::optional<QPDFPageObjectHelper> page_by_counts(QPDF& pdf, std::uint32_t index, std::uint32_t pages);

}  // namespace folvane::contentcut
