// The rows of a column that exist right now, as a list model for a QML
// Repeater: moving the range inserts and removes rows at its ends only, so a
// row that stays keeps its delegate (and its page image). Each row carries its
// index and its place in the column.
#pragma once

#include <QAbstractListModel>

#include "core/viewer/row_extents.h"

namespace folvane::app {

class RowRangeModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int first READ first NOTIFY rangeChanged)
  Q_PROPERTY(int last READ last NOTIFY rangeChanged)

 public:
  enum Role { IndexRole = Qt::UserRole + 1, RowTopRole, ExtentRole, FirstExtraRole };

  explicit RowRangeModel(QObject* parent = nullptr);

  int first() const { return range_.first; }
  int last() const { return range_.last; }

  // The column whose rows are listed; its geometry changed when called again.
  void setRows(const RowExtents* rows);
  // Moves the range; rows that stay are kept.
  void setRange(RowRange range);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void rangeChanged();

 protected:
  // Further roles of a column, from FirstExtraRole on.
  virtual QVariant extraData(int row, int role) const;
  virtual QHash<int, QByteArray> extraRoleNames() const { return {}; }
  const RowExtents* rows() const { return rows_; }

 private:
  int count() const { return range_.empty() ? 0 : range_.last - range_.first + 1; }

  const RowExtents* rows_ = nullptr;
  RowRange range_;
};

}  // namespace folvane::app
