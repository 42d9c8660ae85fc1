// The signature objects PDFium reports for a document, read for the
// signature list.
#pragma once

#include <vector>

#include "lock/signature_list.h"
#include "pdfium/pdfium_api.h"

namespace folvane::engine {

// One RawSignature per signature object (FPDF_GetSignatureCount,
// FPDF_GetSignatureObject), in PDFium's order: /Contents octets, /M and
// /Reason texts without their terminating NUL, and the /ByteRange numbers.
std::vector<lock::RawSignature> raw_signatures(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document);

}  // namespace folvane::engine
