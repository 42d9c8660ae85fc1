// Writing a lock level into a PDF file as encryption with the standard
// security handler, revision 6 (AES-256): an empty user password, so every
// reader opens the file, a random owner password that is never kept, and
// permissions that read back as the level.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine_error.h"
#include "folvane/bridge/records.h"

namespace folvane::lock {

// The permission word of a level before the reserved bits: 2836 for
// signOnly (print, copy, fill in forms and sign, accessibility, high-quality
// print), 2580 for sealed (the same without form filling). The file's /P is
// this word with bits 7, 8 and 13 to 32 also set: -1068 and -1324.
std::uint32_t permission_word(bridge::PdfLock level);
std::int32_t written_permissions(bridge::PdfLock level);

// Rewrites the bytes encrypted for signOnly or sealed; an earlier lock's
// encryption is replaced. Errors are PDF errors.
std::optional<engine::EngineError> encrypt_for_lock(bridge::Bytes& bytes, bridge::PdfLock level);

}  // namespace folvane::lock
