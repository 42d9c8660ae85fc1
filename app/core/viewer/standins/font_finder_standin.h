#pragma once
// Stand-in for the font service's look-up of a font installed on this
// computer or downloaded earlier, until the font service exists: it finds
// nothing, so a missing glyph goes to the missing-font question.
#include <QFuture>
#include <optional>

#include "core/viewer/viewer_flow_dialogs.h"

namespace folvane::app {

struct FontFinderStandin {
  static QFuture<std::optional<FoundFont>> find(const QString& name, const QString& family, bool bold, bool italic) {
    (void)name;
    (void)family;
    (void)bold;
    (void)italic;
    return QtFuture::makeReadyFuture(std::optional<FoundFont>());
  }
};

}  // namespace folvane::app
