// Writes the document information into saved PDF bytes as one incremental
// update: a new information object, after the old information object and
// the catalog's XMP metadata stream have been blanked in place.
#pragma once

#include <optional>
#include <string_view>

#include "engine/engine_error.h"
#include "folvane/bridge/types.h"
#include "incremental/object_locate.h"
#include "incremental/trailer_scan.h"
#include "meta/info_record.h"

namespace folvane::meta {

// All or nothing: on failure the bytes are unchanged and the error is a PDF
// error whose text begins "metadata schrijven: ".
std::optional<engine::EngineError> info_writer(bridge::Bytes& file, const InfoRecord& record);

// The /Metadata reference in the first dictionary of the catalog's bytes.
std::optional<incremental::ObjectRef> catalog_metadata_ref(std::string_view file, incremental::ByteRange catalog);

}  // namespace folvane::meta
