// Per-document snapshots of the document information, kept so that a save
// can carry the information forward.
#pragma once

#include "folvane/bridge/types.h"

namespace folvane::meta {

// Drops the snapshot of a document; called on the engine thread when the
// document is closed, in command order.
void forget_snapshot(bridge::u32 doc);

}  // namespace folvane::meta
