#include "engine/document_table.h"

namespace folvane::engine {

EngineDoc* DocumentTable::find(bridge::u32 handle) const {
  auto it = docs_.find(handle);
  return it == docs_.end() ? nullptr : it->second.get();
}

void DocumentTable::put(bridge::u32 handle, std::unique_ptr<EngineDoc> doc) {
  auto& slot = docs_[handle];
  // The old document closes only after the new one is in place.
  std::unique_ptr<EngineDoc> old = std::move(slot);
  slot = std::move(doc);
}

bool DocumentTable::remove(bridge::u32 handle) {
  auto it = docs_.find(handle);
  if (it == docs_.end()) return false;
  std::unique_ptr<EngineDoc> doc = std::move(it->second);
  docs_.erase(it);
  return true;
}

}  // namespace folvane::engine
