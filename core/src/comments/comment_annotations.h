// Annotations as comments: which subtypes count, the text values PDFium
// reads and writes, and the lookup of one comment by its annotation index.
// Engine thread only.
#pragma once

#include <string>

#include "engine/result.h"
#include "folvane/bridge/types.h"
#include "pdfium/pdfium_api.h"

namespace folvane::comments {

using pdfium::Pdfium;

// Text (1), and Line (4) through Ink (15): notes and markup comments.
bool is_comment_subtype(int subtype);

// A text value of the annotation: present only when the key holds a PDF
// string of at least one character. Decoded strictly from PDFium's UTF-16LE,
// trailing NULs removed; an unpaired surrogate reads as the empty text.
// Absent values read as the empty text.
std::string annotation_text(const Pdfium& api, pdfium::FPDF_ANNOTATION annot, const char* key);

// Writes a text value; false when PDFium refuses.
bool set_annotation_text(const Pdfium& api, pdfium::FPDF_ANNOTATION annot, const char* key, const std::string& value);

// The annotation at `index` when it counts as a comment: "opmerking N
// bestaat niet" when there is none, "annotatie N is geen opmerking" for
// another subtype (both Pdf errors). Hidden flag and text play no part.
engine::Result<pdfium::ScopedAnnotation> comment_at(const Pdfium& api, pdfium::FPDF_PAGE page, bridge::u32 index);

}  // namespace folvane::comments
