// Deleting the signed signature fields of a document whose signatures the
// user took off: the fields, their parents that carry the field type and
// their signature values, every array entry that points at them, the
// catalog's /Perms and the form's /SigFlags.
#pragma once

#include <optional>

#include "engine/engine_error.h"
#include "folvane/bridge/types.h"

namespace folvane::lock {

// Rewrites the bytes without the signed signature fields; leaves them
// untouched when there is none. Refuses an encrypted file. Errors are PDF
// errors.
std::optional<engine::EngineError> remove_signed_fields(bridge::Bytes& bytes);

}  // namespace folvane::lock
