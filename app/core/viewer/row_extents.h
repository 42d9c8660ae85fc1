// A vertical column of rows whose heights are known before any row is built:
// the page column of the viewer and the thumbnail column share this shape, so
// that one range computation decides which rows exist.
#pragma once

namespace folvane::app {

class RowExtents {
 public:
  virtual ~RowExtents() = default;
  virtual int rowCount() const = 0;
  // Top of row i in the column; rows tile the column without holes.
  virtual double rowTop(int i) const = 0;
  // Height of row i.
  virtual double extent(int i) const = 0;
};

// Rows [first, last] (inclusive) that touch the band [top, bottom]; first > last
// when the column has no rows. Found by bisection over the row tops.
struct RowRange {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
  bool operator==(const RowRange&) const = default;
};

// Whether two ranges share a row.
inline bool overlaps(const RowRange& a, const RowRange& b) {
  return !a.empty() && !b.empty() && a.first <= b.last && a.last >= b.first;
}

// The row that holds y: the largest i with rowTop(i) <= y, 0 when none does.
int rowAt(const RowExtents& rows, double y);

// Every row that overlaps [top, bottom], both ends included.
RowRange rowsIn(const RowExtents& rows, double top, double bottom);

}  // namespace folvane::app
