#pragma once
// Stand-in for the question what to do about a font that lacks characters
// of an edited text (download it, a look-alike or a built-in face), until
// the text tools bring it: nothing is chosen, so the edit is dropped.
#include <QFuture>
#include <optional>

#include "bridge/records.h"
#include "core/edit_session/session_errors.h"

namespace folvane::app {

struct MissingFontDialogStandin {
  static QFuture<std::optional<PdfFallbackFont>> show(const MissingFontException& missing) {
    (void)missing;
    return QtFuture::makeReadyFuture(std::optional<PdfFallbackFont>());
  }
};

}  // namespace folvane::app
