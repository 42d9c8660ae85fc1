#include "lock/distinct_signatures.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace folvane::lock {

DistinctSignatures distinct_signatures(std::vector<RawSignature>&& signatures) {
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
      out.values.push_back(std::move(s));
    }
    out.of.push_back(index);
  }
  return out;
}

}  // namespace folvane::lock
