// Per-document snapshots of the document information: once the user edits
// the information (or a redaction filters it), the snapshot stands for the
// document's /Info until the document is closed, and every save writes it.
// One process-wide map keyed by document handle, behind its own mutex, held
// only for one lookup, copy, insert or removal.
#pragma once

#include <optional>

#include "folvane/bridge/types.h"
#include "meta/info_record.h"

namespace folvane::meta {

// Stores the record as the document's snapshot, replacing an earlier one.
void store_snapshot(bridge::u32 doc, InfoRecord record);

// A copy of the document's snapshot, if it has one.
std::optional<InfoRecord> find_snapshot(bridge::u32 doc);

// Drops the snapshot of a document; called on the engine thread when the
// document is closed, in command order. Safe for any handle, from any thread.
void forget_snapshot(bridge::u32 doc);

}  // namespace folvane::meta
