#pragma once
// Stand-in for the compression dialog (load the bytes, compress, save a copy).
// Until that dialog exists the command counts as absent: its entry is
// disabled and its key does nothing.
#include <QFuture>
#include <QByteArray>
#include <functional>

namespace folvane::app {

struct CompressDialogStandin {
  static constexpr bool available = false;
  static QFuture<void> show(std::function<QFuture<QByteArray>()> load, std::function<QFuture<bool>(const QByteArray&)> save) {
    (void)load;
    (void)save;
    return QtFuture::makeReadyFuture();
  }
};

}  // namespace folvane::app
