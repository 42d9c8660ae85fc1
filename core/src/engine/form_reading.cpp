#include "engine/form_reading.h"

#include <qpdf/QPDF.hh>

#include <exception>

#include "engine/form_field_walk.h"
#include "lock/signature_fields.h"

namespace folvane::engine {

FormReading::FormReading(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("formulier", reinterpret_cast<const char*>(file.data()), file.size(),
                           password ? password->c_str() : nullptr);
    pdf_ = std::move(pdf);
  } catch (const std::exception&) {
  }
}

FormReading::~FormReading() = default;

bool FormReading::too_long() { return pdf_ && form_walk_too_long(*pdf_); }

std::optional<lock::DistinctSignatures> FormReading::signature_fields() {
  if (!pdf_) return std::nullopt;
  return lock::signature_values(*pdf_);
}

}  // namespace folvane::engine
