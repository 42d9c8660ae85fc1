#include "meta/metadata_snapshots.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace folvane::meta {
namespace {

struct Snapshots {
  std::mutex mu;
  std::unordered_map<bridge::u32, InfoRecord> by_doc;
};

// Never destroyed: the engine thread forgets a document's snapshot as it
// closes the document, and may still be doing so while the process exits.
Snapshots& snapshots() {
  static Snapshots* s = new Snapshots;
  return *s;
}

}  // namespace

void store_snapshot(bridge::u32 doc, InfoRecord record) {
  Snapshots& s = snapshots();
  std::lock_guard<std::mutex> lock(s.mu);
  s.by_doc.insert_or_assign(doc, std::move(record));
}

std::optional<InfoRecord> find_snapshot(bridge::u32 doc) {
  Snapshots& s = snapshots();
  std::lock_guard<std::mutex> lock(s.mu);
  const auto it = s.by_doc.find(doc);
  if (it == s.by_doc.end()) return std::nullopt;
  return it->second;
}

void forget_snapshot(bridge::u32 doc) {
  Snapshots& s = snapshots();
  std::lock_guard<std::mutex> lock(s.mu);
  s.by_doc.erase(doc);
}

}  // namespace folvane::meta
