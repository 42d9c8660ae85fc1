// Which annotations over a redaction mark stay. A link keeps its rectangle
// and target: a page or a named destination (renamed when it holds a word)
// tells nothing of what was blacked out. A link goes as any other
// annotation when what it carries may spell a redacted word: its address
// (a URI, the file of a launch or of a remote go-to), its own text
// (/Contents) or an appearance of its own that draws text or a form.
#pragma once

#include "pdfium/pdfium_api.h"
#include "redact/term_removal.h"

namespace folvane::redact {

// Whether the annotation, whose rectangle meets a mark, stays on the page.
bool stays_over_mark(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_ANNOTATION annot,
                     const TermRemoval& terms);

}  // namespace folvane::redact
