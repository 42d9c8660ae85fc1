/*
 * Parses the file in the constructor, where a failure is swallowed, so both queries test pdf_
 * before walking the fields.
 */
#include "engine/form_reading.h"

#include <qpdf/QPDF.hh>

#include <exception>

#include "engine/form_field_walk.h"
#include "lock/field_keys.h"
#include "lock/signature_fields.h"

namespace folvane::engine {

FormReading::FormReading(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("formulier", reinterpret_cast<const char*>(file.data()), file.size(),
                           password ? password->c_str() : nullptr);
    keys_ = std::make_unique<lock::FieldKeys>(*pdf, file);
    // Set last, so a throw above leaves pdf_ null; the move keeps the QPDF at the address keys_
    // was built on.
    pdf_ = std::move(pdf);
  } catch (const std::exception&) {
  }
}

// Defined here because unique_ptr needs QPDF and FieldKeys complete to delete them.
FormReading::~FormReading() = default;

bool FormReading::too_long() { return pdf_ && form_walk_too_long(*pdf_, kMaxFormFieldPaths, keys_.get()); }

std::optional<lock::DistinctSignatures> FormReading::signature_fields(const lock::SignatureValueMet& met) {
  if (!pdf_) return std::nullopt;
  return lock::signature_values(*pdf_, met, keys_.get());
}

}  // namespace folvane::engine
