/*
 * Presents a sliding window of a column's rows as a list model. Model positions count from the
 * start of the window, so data() adds the first row to reach the column's own index. A range
 * change is announced as removals and insertions at the ends, or as a reset when nothing is
 * shared.
 */
#include "core/viewer/row_range_model.h"

#include <algorithm>

namespace folvane::app {

RowRangeModel::RowRangeModel(QObject* parent) : QAbstractListModel(parent) {}

void RowRangeModel::setRows(const RowExtents* rows) {
  rows_ = rows;
  // The rows stay the same but their geometry may differ, so views are told to read them again.
  if (count() > 0) emit dataChanged(index(0), index(count() - 1));
}

void RowRangeModel::setRange(RowRange range) {
  // Empty ranges are brought to one form, so that two of them compare equal and no signal is sent.
  if (range.empty()) range = {};
  if (range == range_) return;
  const RowRange old = range_;
  // Past this check at least one row is shared, so the removals below never empty the list.
  if (!overlaps(old, range)) {
    beginResetModel();
    range_ = range;
    endResetModel();
    emit rangeChanged();
    return;
  }
  // Drop rows that left at either end, then add the new ones.
  if (range.first > old.first) {
    // Going from 3..8 to 5..10 removes positions 0 to 1, and the stored range becomes 5..8.
    beginRemoveRows({}, 0, range.first - old.first - 1);
    range_.first = range.first;
    endRemoveRows();
  }
  if (range.last < old.last) {
    // Positions are counted from range_.first, which the step above may already have moved.
    beginRemoveRows({}, range.last - range_.first + 1, old.last - range_.first);
    range_.last = range.last;
    endRemoveRows();
  }
  if (range.first < range_.first) {
    beginInsertRows({}, 0, range_.first - range.first - 1);
    range_.first = range.first;
    endInsertRows();
  }
  if (range.last > range_.last) {
    const int from = range_.last - range_.first + 1;
    // In the same example from is 8 - 5 + 1 = 4, so rows 9 and 10 go in at positions 4 to 5.
    beginInsertRows({}, from, from + range.last - range_.last - 1);
    range_.last = range.last;
    endInsertRows();
  }
  emit rangeChanged();
}

int RowRangeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RowRangeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const int row = range_.first + index.row();
  // The window can reach past the column's present row count; such a row still reports its index,
  // but zero geometry.
  const bool known = rows_ && row < rows_->rowCount();
  switch (role) {
    case IndexRole:
      return row;
    case RowTopRole:
      return known ? rows_->rowTop(row) : 0.0;
    case ExtentRole:
      return known ? rows_->extent(row) : 0.0;
    default:
      return known ? extraData(row, role) : QVariant();
  }
}

QVariant RowRangeModel::extraData(int, int) const { return {}; }

QHash<int, QByteArray> RowRangeModel::roleNames() const {
  QHash<int, QByteArray> names{{IndexRole, "row"}, {RowTopRole, "rowTop"}, {ExtentRole, "extent"}};
  names.insert(extraRoleNames());
  return names;
}

}  // namespace folvane::app
