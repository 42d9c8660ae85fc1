#pragma once
// Stand-in for the question before pending redaction marks are saved, until
// the redaction screens bring their own: the marks are what the user asked
// for, so saving goes on, over the file where that is offered, else as a copy.
#include <QFuture>
#include <optional>

#include "core/viewer/viewer_flow_dialogs.h"

namespace folvane::app {

struct RedactionSaveStandin {
  static QFuture<std::optional<RedactSaveChoice>> confirm(bool overwriteOffered) {
    return QtFuture::makeReadyFuture(
        std::optional<RedactSaveChoice>(overwriteOffered ? RedactSaveChoice::overwrite : RedactSaveChoice::copy));
  }
};

}  // namespace folvane::app
