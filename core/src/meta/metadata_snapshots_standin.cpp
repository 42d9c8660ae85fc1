// Stand-in until the document-information module lands: there are no
// snapshots to forget.
#include "meta/metadata_snapshots.h"

namespace folvane::meta {

void forget_snapshot(bridge::u32) {}

}  // namespace folvane::meta
