// Font files loaded into the screen's font database. Qt names a loaded face
// itself, so the display family "folvane:" + path is mapped to the family and
// style that Qt reports for the file; everything that draws with a display
// family resolves it here.
#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace folvane::app::fonts {

inline const QString kFilePrefix = QStringLiteral("folvane:");

struct LoadedFace {
  QString family;
  QString style;
};

// Loads the file (once per path) and maps "folvane:" + path to its face;
// nothing when Qt cannot load it.
std::optional<LoadedFace> loadFaceFile(const QString& path);
// The face a "folvane:" display family stands for, once loaded.
std::optional<LoadedFace> loadedFace(const QString& displayFamily);
// The family Qt draws a display family with: the loaded face's family for
// "folvane:" names (the given text while not loaded), else the name itself.
QString drawingFamily(const QString& displayFamily);
// Points `font` at a display family: a loaded face by its family and style,
// any other family by name.
void applyDisplayFamily(QFont& font, const QString& displayFamily);

}  // namespace folvane::app::fonts
