// The signature objects PDFium reports for a document, read for the
// signature list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "lock/distinct_signatures.h"
#include "lock/signature_list.h"
#include "pdfium/pdfium_api.h"

namespace folvane::engine {

// One RawSignature per signature object PDFium counts, in PDFium's order:
// /Contents octets, /M and /Reason texts without their terminating NUL, the
// /ByteRange numbers and the /SubFilter. Read in one pass over the form's
// fields from `file`, the bytes the document was loaded from, when they
// give as many signatures as PDFium counts; else PDFium is asked for each
// (FPDF_GetSignatureObject), which walks all the fields each time.
std::vector<lock::RawSignature> raw_signatures(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                               std::span<const std::uint8_t> file);
// The same with fields that share one value holding it once.
lock::DistinctSignatures distinct_raw_signatures(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                 std::span<const std::uint8_t> file);
// The same for a document whose signatures PDFium counts `count`, with the
// one-pass reading made elsewhere (nothing when it could not be made),
// asked for only when `count` is positive; fields that share one value
// hold it once.
using SignatureFieldsReading = std::function<std::optional<lock::DistinctSignatures>()>;
lock::DistinctSignatures signatures_read(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, int count,
                                         const SignatureFieldsReading& fields);

}  // namespace folvane::engine
