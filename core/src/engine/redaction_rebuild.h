// The rebuild after a redaction: the redacted pages carried into a new
// document that takes the old one's place under the same handle, so that
// nothing but what the pages use is carried over, with the catalog's
// navigation kept and the document information without the values that
// held a redacted word.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::engine {

// Each word trimmed of white space and of punctuation at both ends,
// lower-cased by the full Unicode mapping, kept when more than two
// characters are left. Repeats are kept.
std::vector<std::string> significant_terms(const std::vector<std::string>& words);

// Absent when the value's lower-case form contains a term; otherwise the
// value unchanged (also when there are no terms).
std::optional<std::string> metadata_value_without_terms(const std::optional<std::string>& value,
                                                        const std::vector<std::string>& terms);

// On the engine thread. `redacted` is the scratch copy of the handle's
// document `original` whose pages were redacted, giving `words`. Neither is
// changed; the result is the document to put under the handle.
Result<std::unique_ptr<EngineDoc>> rebuild_after_redaction(const Pdfium& api, bridge::u32 handle,
                                                           const EngineDoc& original, const EngineDoc& redacted,
                                                           const std::vector<std::string>& words);

}  // namespace folvane::engine
