#pragma once
// Stand-in for the document-properties dialog (true when changed and applied).
// Until that dialog exists the command counts as absent: its entry is
// disabled and its key does nothing.
#include <QFuture>


namespace folvane::app {

struct MetadataDialogStandin {
  static constexpr bool available = false;
  static QFuture<bool> show() { return QtFuture::makeReadyFuture(false); };
};

}  // namespace folvane::app
