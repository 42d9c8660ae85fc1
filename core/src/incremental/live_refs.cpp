/*
 * Filters an array in one pass, writing it back only when an element was dropped.
 */
#include "incremental/live_refs.h"

#include <vector>

namespace folvane::incremental {

void retain_live_refs(QPDFObjectHandle array, const ObjectIdSet& removed) {
  if (!array.isArray()) return;
  std::vector<QPDFObjectHandle> kept;
  bool dropped = false;
  for (QPDFObjectHandle item : array.aitems()) {
    // Direct items are kept without a lookup; only references can match.
    if (item.isIndirect() && removed.count(item.getObjGen()) != 0) {
      dropped = true;
      continue;
    }
    kept.push_back(item);
  }
  if (dropped) array.setArrayFromVector(kept);
}

}  // namespace folvane::incremental
