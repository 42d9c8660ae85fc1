#pragma once
// Stand-in for the send-for-signing dialog (answers the number of signers of the created envelope).
// Until that dialog exists the command counts as absent: its entry is
// disabled and its key does nothing.
#include <QFuture>
#include <optional>

#include "core/viewer/viewer_flow_dialogs.h"

namespace folvane::app {

struct SendForSigningDialogStandin {
  static constexpr bool available = false;
  static QFuture<std::optional<int>> show(const SendForSigningRequest& request) {
    (void)request;
    return QtFuture::makeReadyFuture(std::optional<int>());
  }
};

}  // namespace folvane::app
