/*
 * Maps each signature to the first equal one, using a hash of the contents to avoid comparing
 * every pair.
 */
#include "lock/distinct_signatures.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace folvane::lock {

std::size_t contents_hash(const RawSignature& signature) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(signature.contents.data()), signature.contents.size()));
}

DistinctSignatures distinct_signatures(std::vector<RawSignature>&& signatures) {
  DistinctSignatures out;
  out.of.reserve(signatures.size());
  std::unordered_multimap<std::size_t, std::size_t> seen;  // by contents_hash
  for (auto& s : signatures) {
    const std::size_t key = contents_hash(s);
    const auto [from, to] = seen.equal_range(key);
    // One past the last value stands for "not found" and is also the place a new value will take.
    std::size_t index = out.values.size();
    for (auto it = from; it != to; ++it) {
      // A shared hash is no proof of equality, so the full comparison decides, and several values
      // may sit under one key.
      if (out.values[it->second] == s) {
        index = it->second;
        break;
      }
    }
    if (index == out.values.size()) {
      seen.emplace(key, index);
      out.values.push_back(std::move(s));
    }
    out.of.push_back(index);
  }
  return out;
}

}  // namespace folvane::lock
