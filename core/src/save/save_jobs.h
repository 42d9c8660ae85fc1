// The save jobs: each runs on the engine thread in command order, so a save
// sees every edit queued before it.
#pragma once

#include <string>

#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::save {

// The saved bytes with the given lock level.
engine::Result<bridge::Bytes> save_bytes_job(bridge::u32 doc, bridge::PdfLock level);

// Saved with the document's level as it stands when the job runs, then
// written to `path` atomically.
engine::Result<bridge::Unit> save_to_path_job(bridge::u32 doc, std::string path);

// Saved with the given level, then written to `path` atomically.
engine::Result<bridge::Unit> save_locked_job(bridge::u32 doc, std::string path, bridge::PdfLock level);

}  // namespace folvane::save
