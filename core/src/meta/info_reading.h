// Reading a document's information and security state through PDFium, on
// the engine thread.
#pragma once

#include <optional>
#include <string>

#include "folvane/bridge/types.h"
#include "meta/info_record.h"
#include "pdfium/pdfium_api.h"

namespace folvane::meta {

// One /Info value (FPDF_GetMetaText with its tag), trimmed; empty or
// missing is absent.
std::optional<std::string> read_info_field(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, InfoField field);
InfoRecord read_info_record(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document);

// True exactly when PDFium reports no security handler (revision -1); any
// other answer, a failed query included, counts as protected.
bool has_no_security_handler(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document);

// The document's snapshot when it has one, else its information read through
// PDFium; PDFium's own name given as the product's. Stores nothing.
InfoRecord current_metadata(bridge::u32 handle, const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document);

}  // namespace folvane::meta
