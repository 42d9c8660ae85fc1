#include "lock/distinct_signatures.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace folvane::lock {
namespace {

// Each signature's value index; `keep(s)` adds a value not met before.
template <class Signatures, class Keep>
DistinctSignatures distinct_of(Signatures& signatures, Keep&& keep) {
  DistinctSignatures out;
  out.of.reserve(signatures.size());
  // By the hash of the /Contents octets, which set signatures apart.
  std::unordered_multimap<std::size_t, std::size_t> seen;
  for (auto& s : signatures) {
    const std::size_t key = std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(s.contents.data()), s.contents.size()));
    const auto [from, to] = seen.equal_range(key);
    std::size_t index = out.values.size();
    for (auto it = from; it != to; ++it) {
      if (out.values[it->second] == s) {
        index = it->second;
        break;
      }
    }
    if (index == out.values.size()) {
      seen.emplace(key, index);
      keep(out.values, s);
    }
    out.of.push_back(index);
  }
  return out;
}

}  // namespace

DistinctSignatures distinct_signatures(const std::vector<RawSignature>& signatures) {
  return distinct_of(signatures, [](std::vector<RawSignature>& values, const RawSignature& s) { values.push_back(s); });
}

DistinctSignatures distinct_signatures(std::vector<RawSignature>&& signatures) {
  return distinct_of(signatures,
                     [](std::vector<RawSignature>& values, RawSignature& s) { values.push_back(std::move(s)); });
}

}  // namespace folvane::lock
