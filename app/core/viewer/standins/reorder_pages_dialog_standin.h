#pragma once
// Stand-in for the page-order dialog (answers the new order of old page indices).
// Until that dialog exists the command counts as absent: its entry is
// disabled and its key does nothing.
#include <QFuture>
#include <QList>
#include <optional>

namespace folvane::app {

struct ReorderPagesDialogStandin {
  static constexpr bool available = false;
  static QFuture<std::optional<QList<int>>> show(int pageCount, int currentPage) {
    (void)pageCount;
    (void)currentPage;
    return QtFuture::makeReadyFuture(std::optional<QList<int>>());
  }
};

}  // namespace folvane::app
