/*
 * Reads a CID font's vertical metrics into a default and a table by CID, and later turns a
 * character code into its step and position vector. The reading is all or nothing: a malformed
 * entry gives no metrics rather than a partly filled table. vertical_step needs metrics to be set
 * in the font, as it dereferences them unchecked.
 */
#include "contentcut/vertical_writing.h"

#include <cmath>

#include "contentcut/font_metrics.h"

namespace folvane::contentcut {
namespace {

std::optional<double> finite(QPDFObjectHandle o) {
  if (!o.isNumber()) return std::nullopt;
  const double v = o.getNumericValue();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

std::optional<VerticalMetrics> read_vertical_metrics(QPDFObjectHandle cid_font) {
  VerticalMetrics v;
  // Without /DW2 the defaults of Metric stand. Its order is vy, then w1, whereas /W2 puts w1
  // first.
  if (QPDFObjectHandle dw2 = cid_font.getKey("/DW2"); !dw2.isNull()) {
    if (!dw2.isArray() || dw2.getArrayNItems() != 2) return std::nullopt;
    const auto vy = finite(dw2.getArrayItem(0)), w1 = finite(dw2.getArrayItem(1));
    if (!vy || !w1) return std::nullopt;
    v.fallback.vy = *vy;
    v.fallback.advance = *w1;
  }
  QPDFObjectHandle w2 = cid_font.getKey("/W2");
  if (w2.isNull()) return v;
  if (!w2.isArray()) return std::nullopt;
  // c [w1 vx vy  w1 vx vy ...]  or  c_first c_last w1 vx vy
  const int n = w2.getArrayNItems();
  for (int i = 0; i < n;) {
    const auto first = finite(w2.getArrayItem(i));
    if (!first || *first < 0 || *first > 65535 || i + 1 >= n) return std::nullopt;
    QPDFObjectHandle next = w2.getArrayItem(i + 1);
    if (next.isArray()) {
      const int k = next.getArrayNItems();
      if (k % 3 != 0) return std::nullopt;
      // Triples that would go past CID 65535 are ignored. 120 [-900 500 880 -800 400 870] sets
      // CIDs 120 and 121; a later entry for the same CID replaces an earlier one.
      for (int j = 0; j + 2 < k && *first + j / 3 <= 65535; j += 3) {
        const auto w1 = finite(next.getArrayItem(j)), vx = finite(next.getArrayItem(j + 1)),
                   vy = finite(next.getArrayItem(j + 2));
        if (!w1 || !vx || !vy) return std::nullopt;
        v.by_cid[static_cast<unsigned>(*first) + j / 3] = {*w1, *vx, *vy};
      }
      i += 2;
      continue;
    }
    if (i + 4 >= n) return std::nullopt;
    const auto last = finite(next), w1 = finite(w2.getArrayItem(i + 2)), vx = finite(w2.getArrayItem(i + 3)),
               vy = finite(w2.getArrayItem(i + 4));
    // Bounding both ends before the loop keeps a range to at most 65536 entries.
    if (!last || !w1 || !vx || !vy || *last < *first || *last > 65535) return std::nullopt;
    for (double c = *first; c <= *last; ++c) v.by_cid[static_cast<unsigned>(c)] = {*w1, *vx, *vy};
    i += 5;
  }
  return v;
}

bool all_default(const VerticalMetrics& v) {
  for (const auto& [cid, m] : v.by_cid) {
    // A vx that is given counts as different even if it equals half the width, since the default
    // has none to compare with.
    if (m.advance != v.fallback.advance || m.vy != v.fallback.vy || m.vx) return false;
  }
  return true;
}

VerticalStep vertical_step(const FontMetrics& f, unsigned code, std::size_t length) {
  const VerticalMetrics& v = *f.vertical;
  const VerticalMetrics::Metric* m = &v.fallback;
  if (f.cmap) {
    // A code without a CID, or a CID without an entry, keeps the default.
    if (const auto cid = f.cmap->cid(code, length)) {
      if (const auto found = v.by_cid.find(*cid); found != v.by_cid.end()) m = &found->second;
    }
  }
  VerticalStep step;
  step.advance = m->advance * f.scale;
  // f.advance is already in text space, so only the stored vx is scaled.
  step.vx = m->vx ? *m->vx * f.scale : f.advance(code, length) / 2;
  step.vy = m->vy * f.scale;
  return step;
}

}  // namespace folvane::contentcut
