#include "meta/carry_metadata.h"

#include "meta/info_writer.h"
#include "meta/metadata_snapshots.h"

namespace folvane::meta {

std::optional<engine::EngineError> carry_metadata(bridge::u32 doc, bridge::Bytes& bytes,
                                                  const OpenDocumentFacts& facts) {
  if (const auto snapshot = find_snapshot(doc)) return info_writer(bytes, normalise_producer(*snapshot));
  const InfoRecord read = facts.read_info();
  const InfoRecord normalised = normalise_producer(read);
  if (normalised == read || !facts.unprotected()) return std::nullopt;
  return info_writer(bytes, normalised);
}

}  // namespace folvane::meta
