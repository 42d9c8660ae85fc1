// The text of a PDF held in memory (an attached file), read through PDFium
// on the engine thread: what the find would search, page after page.
#pragma once

#include "pdfium/pdfium_api.h"
#include "redact/attachment_reading.h"

namespace folvane::redact {

// Reads with `api`, which must outlive the reader; a file that needs a
// password, or a page that cannot be loaded, gives nothing.
PdfPagesText pdf_pages_text(const pdfium::Pdfium& api);

}  // namespace folvane::redact
