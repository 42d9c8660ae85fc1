// Font files loaded into the screen's font database. Qt names a loaded face
// itself, so the display family "folvane:" + path is mapped to the family and
// style that Qt reports for the file; everything that draws with a display
// family resolves it here.
//
// A file is handed to Qt once, as the bytes read and checked then (Qt keeps
// them: the file may change or go afterwards), and only while no window of
// the program is on screen: adding an application font resets Qt's font
// database, and Qt 6.4 then frees font faces that its scene graph thread
// still draws with under the user-interface thread's own cache of them
// (the next text laid out in such a face ends the program). The user font
// folder is therefore loaded at start-up (loadFolderFaces); a file first
// met later is drawn in a face Qt already lists: its own family when
// installed, else URW's standard face of its kind (Nimbus Roman, Nimbus
// Sans or Nimbus Mono PS), which is what readers draw the standard fonts
// with.
#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace folvane::app::fonts {

inline const QString kFilePrefix = QStringLiteral("folvane:");

struct LoadedFace {
  QString family;
  QString style;
  // The file's own face could not be added: `family` is the listed face
  // that stands in for it.
  bool standIn = false;
};

// Hands every usable TrueType or OpenType file lying directly in `folder`
// to Qt (loadFaceFile); for the program's start-up, before its window shows.
void loadFolderFaces(const QString& folder);
// The face a font file is drawn in, decided once per path (see above);
// nothing when FreeType cannot read the file as a font.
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
