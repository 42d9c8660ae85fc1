#pragma once
// Stand-ins for services of the font part of the application, with the
// shape start-up needs, until that part exists.
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QList>
#include <QString>
#include <optional>

#include "bridge/records.h"
#include "core/edit_session/text_style.h"

namespace folvane::app {

// The user font folder "fonts" in the application data folder, created on
// first use (not yet handed to the core).
// Finds no font files yet: "Helvetica" is the built-in face, other families
// are not found, and a document's font is shown as its closest standard face.
struct FontServiceStandin {
  static QFuture<QString> dir();
  static QFuture<std::optional<TextFont>> textFont(const QString& family, bool bold, bool italic);
  static QFuture<TextFont> documentFont(const PdfTextItem& item);
  // "courier", "times" or "helvetica": the standard face closest to a family.
  static QString builtinFor(const QString& name);
};

}  // namespace folvane::app
