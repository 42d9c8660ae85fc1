#include "core/fonts/loaded_faces.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QStringList>

namespace folvane::app::fonts {

namespace {
QHash<QString, std::optional<LoadedFace>>& faces() {
  static QHash<QString, std::optional<LoadedFace>> map;
  return map;
}
}  // namespace

std::optional<LoadedFace> loadFaceFile(const QString& path) {
  const QString key = kFilePrefix + path;
  auto& map = faces();
  if (const auto it = map.constFind(key); it != map.cend()) return *it;
  std::optional<LoadedFace> face;
  const int id = QFontDatabase::addApplicationFont(path);
  if (id >= 0) {
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
      const QString family = families.first();
      // The file's own style name, as the database lists it for the family.
      const QRawFont raw(path, 12);
      const QString style = raw.isValid() ? raw.styleName() : QString();
      face = LoadedFace{family, style};
    }
  }
  map.insert(key, face);
  return face;
}

std::optional<LoadedFace> loadedFace(const QString& displayFamily) {
  return faces().value(displayFamily, std::nullopt);
}

QString drawingFamily(const QString& displayFamily) {
  if (!displayFamily.startsWith(kFilePrefix)) return displayFamily;
  const auto face = loadedFace(displayFamily);
  return face ? face->family : displayFamily;
}

void applyDisplayFamily(QFont& font, const QString& displayFamily) {
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  const auto face = displayFamily.startsWith(kFilePrefix) ? loadedFace(displayFamily) : std::nullopt;
  const QString first = face ? face->family : displayFamily;
  families.removeAll(displayFamily);
  families.prepend(first);
  font.setFamilies(families);
  if (face && !face->style.isEmpty()) font.setStyleName(face->style);
}

}  // namespace folvane::app::fonts
