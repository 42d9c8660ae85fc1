// The engine thread's table of open documents. Handles count up from 1 and
// are never handed out twice by one engine.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/engine_doc.h"
#include "folvane/bridge/types.h"

namespace folvane::engine {

class DocumentTable {
 public:
  // The document of a handle, or null.
  EngineDoc* find(bridge::u32 handle) const;
  // Takes the next handle from the counter.
  bridge::u32 allocate_handle() { return next_handle_++; }
  // Puts a document under a handle, dropping any document it held before.
  void put(bridge::u32 handle, std::unique_ptr<EngineDoc> doc);
  // Drops the document of a handle; false when there was none.
  bool remove(bridge::u32 handle);
  void clear() { docs_.clear(); }

 private:
  std::unordered_map<bridge::u32, std::unique_ptr<EngineDoc>> docs_;
  bridge::u32 next_handle_ = 1;
};

}  // namespace folvane::engine
