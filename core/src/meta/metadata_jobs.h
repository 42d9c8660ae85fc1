// The engine jobs behind the properties dialog: reading the document
// information and changing its six editable values.
#pragma once

#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::meta {

// The properties, editable exactly when the document has no security
// handler. Unknown handle: UnknownDocument.
engine::Result<bridge::PdfMetadata> get_metadata_job(bridge::u32 doc);

// Applies the edit (each value trimmed; absent or blank clears); when
// anything changed, ModDate becomes the current time and the record is
// stored as the document's snapshot. Refuses a protected document.
engine::Result<bridge::PdfMetadata> set_metadata_job(bridge::u32 doc, bridge::PdfMetadataEdit edit);

}  // namespace folvane::meta
