// The signature objects of a file read in one pass over its form's fields:
// asking PDFium for signature i walks every field again, which makes a file
// with thousands of fields slow to open.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "lock/distinct_signatures.h"
#include "lock/signature_list.h"

class QPDF;

namespace folvane::lock {

class FieldKeys;

// One RawSignature per entry of the catalog's /AcroForm /Fields whose own
// /FT is /Sig, in the list's order, read from its /V dictionary (empty when
// it has none): the fields PDFium lists as signatures, as PDFium reports
// them. Nothing when qpdf cannot read the file or the file is encrypted
// (its strings would need the password the document was opened with).
std::optional<std::vector<RawSignature>> signature_fields(std::span<const std::uint8_t> file);
// The same from a file qpdf has read.
std::optional<std::vector<RawSignature>> signature_fields(QPDF& pdf);
// The same with each distinct value held once (a form may repeat one
// signature value on thousands of fields): each value object is read once
// and not copied per field, and objects of equal content are one value.
// `met`, when given, is handed each value object as it is first read, so
// that its check can start while the other fields are read.
// `keys`, when given, reads the fields' keys (field_keys.h).
using SignatureValueMet = std::function<void(const RawSignature&)>;
std::optional<DistinctSignatures> signature_values(QPDF& pdf, const SignatureValueMet& met = {},
                                                   FieldKeys* keys = nullptr);
// The same from the bytes of a file.
std::optional<DistinctSignatures> signature_values(std::span<const std::uint8_t> file);

}  // namespace folvane::lock
