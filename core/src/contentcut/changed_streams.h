// The streams a rewrite of the document made, compressed before it is
// written, so that the writer can copy every other stream as the file holds
// it: no stream the rewrite left alone is decoded and compressed again.
#pragma once

#include <qpdf/QPDF.hh>

namespace folvane::contentcut {

// Compresses (Flate) every stream made since `pdf` was read that has no
// filter; streams the file holds and streams given a filter stay as they
// are.
void compress_changed_streams(QPDF& pdf);

}  // namespace folvane::contentcut
