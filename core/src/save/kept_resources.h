// The resources a page's content names, kept through an edit. Whenever
// PDFium writes part of a page's content anew (the invisible text layer of
// text recognition, a new text box, an edit), it also drops from the page's
// /Font, /XObject and /ExtGState resources every name that none of its page
// objects uses, even names that the page's unchanged content streams still
// name: reportlab starts every page with "BT /F1 12 Tf 14.4 TL ET", which
// draws nothing, so a recognised scan lost /F1 and poppler reported
// "Unknown font tag 'F1'". The saved file gets such names back from the file
// the document was read from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "folvane/bridge/types.h"

namespace folvane::save {

// `saved` with every resource name restored that a page's content streams
// name, its resources (own or inherited) lack and the same page of
// `read_from` has; written anew by qpdf. Only pages of more than one
// content stream are read: PDFium drops names only where it wrote some of
// a page's streams and kept others. Nothing when no name is missing, when
// either file cannot be read, or when nothing could be restored.
std::optional<bridge::Bytes> with_page_resources_kept(const bridge::Bytes& saved,
                                                       std::span<const std::uint8_t> read_from);

}  // namespace folvane::save
