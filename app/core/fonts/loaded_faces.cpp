#include "core/fonts/loaded_faces.h"

#include "core/fonts/font_file_check.h"

#include <QFontDatabase>
#include <QHash>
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
  const FaceNames names = faceNames(path);
  if (!names.family.isEmpty() && QFontDatabase::hasFamily(names.family) &&
      QFontDatabase::styles(names.family).contains(names.style)) {
    // An installed face the database lists already: adding it again would
    // only make a second entry and reset the database under the text being
    // edited.
    face = LoadedFace{names.family, names.style};
  } else if (const int id = QFontDatabase::addApplicationFont(path); id >= 0) {
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) face = LoadedFace{families.first(), names.style};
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
