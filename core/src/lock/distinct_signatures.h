// Many fields may share one signature value (a form that repeats one
// signature on every page): each distinct value is checked and read once,
// and what it gives is handed to every field that carries it.
#pragma once

#include <cstddef>
#include <vector>

#include "lock/signature_list.h"

namespace folvane::lock {

struct DistinctSignatures {
  std::vector<RawSignature> values;  // each distinct signature once, in the order first met
  std::vector<std::size_t> of;       // per signature, the index of its value
};

DistinctSignatures distinct_signatures(std::vector<RawSignature>&& signatures);

// The hash of a signature's /Contents octets, which set signatures apart.
std::size_t contents_hash(const RawSignature& signature);

// One entry per signature from one per distinct value.
template <class List>
List spread(const List& per_value, const std::vector<std::size_t>& of) {
  List out;
  out.reserve(of.size());
  for (const std::size_t v : of) out.push_back(per_value[v]);
  return out;
}

}  // namespace folvane::lock
