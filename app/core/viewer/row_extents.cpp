/*
 * Finds which rows a vertical band touches by bisecting over the row tops, which must not decrease
 * from one row to the next.
 */
#include "core/viewer/row_extents.h"

namespace folvane::app {

namespace {

double rowEnd(const RowExtents& rows, int i) { return rows.rowTop(i) + rows.extent(i); }

}  // namespace

int rowAt(const RowExtents& rows, double y) {
  const int n = rows.rowCount();
  if (n == 0) return 0;
  int lo = 0;
  int hi = n - 1;
  while (lo < hi) {
    // Rounding up is what ends the loop: with lo 3 and hi 4, rounding down would pick 3 again and
    // lo = mid would change nothing.
    const int mid = (lo + hi + 1) / 2;
    if (rows.rowTop(mid) > y) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  return lo;
}

RowRange rowsIn(const RowExtents& rows, double top, double bottom) {
  const int n = rows.rowCount();
  if (n == 0 || bottom < top) return {};
  // With rows of 100 and a band from 100, bisection gives row 1; row 0 ends at 100 and is added by
  // stepping back.
  int first = rowAt(rows, top);
  // A row that ends exactly at the band's top still touches it.
  while (first > 0 && rowEnd(rows, first - 1) >= top) --first;
  while (first < n && rowEnd(rows, first) < top) ++first;
  const int last = rowAt(rows, bottom);
  // Covers a band wholly below the rows or wholly above them, where rowAt still answers with a
  // row.
  if (first >= n || rows.rowTop(last) > bottom || last < first) return {};
  return {first, last};
}

}  // namespace folvane::app
