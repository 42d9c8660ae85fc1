/*
 * Words the Dutch refusals shown for a typed name that cannot be used.
 */
#include "core/files/typed_name_check.h"

namespace folvane::app {

std::optional<QString> controlCharacterRefusal(const QString& typed) {
  for (const QChar c : typed) {
    // Covers U+0000 to U+001F and U+007F to U+009F; invisible format characters, such as a
    // zero-width joiner, pass.
    if (c.category() == QChar::Other_Control) {
      return QStringLiteral("Een bestandsnaam kan geen regeleinde, tab of ander stuurteken bevatten. Typ de naam "
                            "opnieuw.");
    }
  }
  return std::nullopt;
}

QString slashInNameRefusal(const QString& folder) {
  return QStringLiteral("Een \"/\" scheidt mappen en kan niet in een bestandsnaam staan; de map \"") + folder +
         QStringLiteral("\" bestaat niet.");
}

}  // namespace folvane::app
