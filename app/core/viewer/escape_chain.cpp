/*
 * Keeps steps sorted by rank as they are added, so run() can stop at the first one that answers
 * true.
 */
#include "core/viewer/escape_chain.h"

#include <algorithm>

namespace folvane::app {

void EscapeChain::add(EscapeRank rank, Step step) {
  // upper_bound lands behind entries of equal rank, which keeps them in adding order.
  auto at = std::upper_bound(steps_.begin(), steps_.end(), rank,
                             [](EscapeRank r, const auto& entry) { return r < entry.first; });
  steps_.insert(at, {rank, std::move(step)});
}

bool EscapeChain::run() const {
  for (const auto& [rank, step] : steps_) {
    if (step && step()) return true;
  }
  return false;
}

}  // namespace folvane::app
