// A reading of a large file made small before a few of its pages are
// changed and appended as an update: qpdf reads every object of a file the
// first time an object is made in its reading, so the objects the change
// neither reads nor writes are let go first.
#pragma once

#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace folvane::contentcut {

// Every object of `pdf`'s reading that is none of these: the catalog, the
// pages and what they draw (objects_of_pages), the nodes above each page
// and what those nodes hold for their pages to inherit; each becomes null
// in the reading (the file itself is untouched). After it the reading may
// only be written as an update of these pages (appended_update): a whole
// write of it would lose the rest.
void let_go_of_unreached_objects(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages);

}  // namespace folvane::contentcut
