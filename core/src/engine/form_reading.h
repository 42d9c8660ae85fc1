// What an open reads from a form's objects with qpdf: whether PDFium's walk
// of the field tree would take too long (form_field_walk.h) and the
// signature fields (lock/signature_fields.h). Both come from one qpdf
// reading: a file with thousands of fields has them parsed once, and a
// signature value that many fields share is read once, not copied per field.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "lock/distinct_signatures.h"
#include "lock/signature_fields.h"

class QPDF;

namespace folvane::lock {
class FieldKeys;
}

namespace folvane::engine {

class FormReading {
 public:
  // Reads `file` with `password`; `file` must stay where it is while this
  // reading lives (qpdf reads it in place, object by object).
  FormReading(std::span<const std::uint8_t> file, const std::optional<std::string>& password);
  FormReading(const FormReading&) = delete;
  FormReading& operator=(const FormReading&) = delete;
  ~FormReading();

  // Whether walking the field tree along every path meets too many fields;
  // false when qpdf cannot read the file (PDFium gets its form).
  bool too_long();
  // The signature fields in one pass, each distinct value held once;
  // nothing when qpdf cannot read the file or it is encrypted. `met` is
  // handed each value as it is first read (lock::signature_values).
  std::optional<lock::DistinctSignatures> signature_fields(const lock::SignatureValueMet& met = {});

 private:
  std::unique_ptr<QPDF> pdf_;
  std::unique_ptr<lock::FieldKeys> keys_;  // the fields' keys, read for both walks
};

}  // namespace folvane::engine
