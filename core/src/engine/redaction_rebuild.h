// The rebuild after a redaction: the redacted pages carried into a new
// document that takes the old one's place under the same handle, so that
// nothing but what the pages use is carried over, with the catalog's
// navigation kept and the document information without the redacted words.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "redact/redacted_word.h"

namespace folvane::contentcut {
class ReadPdf;
}
namespace folvane::redact {
using contentcut::ReadPdf;
}

namespace folvane::engine {

// Each word trimmed of white space and of punctuation at both ends,
// lower-cased by the full Unicode mapping, kept when more than two
// characters are left; a whole word when no word character touches it on a
// side that kept its last character. Repeats are kept.
std::vector<redact::RedactedTerm> significant_terms(const std::vector<redact::RedactedWord>& words);

// The value without the occurrences of the terms (redact::TermRemoval);
// absent when the value is absent or nothing of it is left.
std::optional<std::string> metadata_value_without_terms(const std::optional<std::string>& value,
                                                        const std::vector<redact::RedactedTerm>& terms);

// On the engine thread. `redacted` is the scratch copy of the handle's
// document `original` whose pages were redacted, giving `words`. Neither is
// changed; the result is the document to put under the handle, and
// `attachments_gone` the number of attached files it no longer holds.
// `read`, when given, may hold qpdf's reading of the bytes `redacted` is
// read from (ReadPdf); it is cleaned in place of reading them again.
Result<std::unique_ptr<EngineDoc>> rebuild_after_redaction(const Pdfium& api, bridge::u32 handle,
                                                           const EngineDoc& original, const EngineDoc& redacted,
                                                           const std::vector<redact::RedactedWord>& words,
                                                           std::size_t& attachments_gone,
                                                           redact::ReadPdf* read = nullptr);

}  // namespace folvane::engine
