/*
 * Decides which family and style the screen uses for a font file and keeps that answer in one
 * process-wide map, keyed by "folvane:" + path. loadFaceFile fills the map; the drawing helpers
 * only read it, so a file must be loaded before its display name resolves. The map has no lock, so
 * calls belong on one thread.
 */
#include "core/fonts/loaded_faces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <QWindow>
#include <algorithm>

#include "core/fonts/font_file_check.h"
#include "core/fonts/font_names.h"

namespace folvane::app::fonts {

namespace {

// Larger font files are not read (a whole CJK family stays well below).
constexpr qint64 kMaxFaceFileBytes = qint64(64) << 20;

// A stored nullopt means the file was tried and refused; a missing key means it was not tried yet.
QHash<QString, std::optional<LoadedFace>>& faces() {
  static QHash<QString, std::optional<LoadedFace>> map;
  return map;
}

bool listed(const QString& family, const QString& style) {
  return !family.isEmpty() && QFontDatabase::hasFamily(family) && QFontDatabase::styles(family).contains(style);
}

// Whether Qt may still take an application font: no window of the program
// is on screen yet, so no text is drawn by the scene graph.
bool beforeFirstWindow() {
  if (!qGuiApp) return false;
  const QWindowList windows = QGuiApplication::allWindows();
  // Windows that exist but are not exposed do not count.
  return std::none_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isExposed(); });
}

QByteArray readFaceFile(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFaceFileBytes) return {};
  // One byte over the limit is asked for, so a file that grew after the size test comes back as
  // 67108865 bytes and faceOf refuses it.
  return file.read(kMaxFaceFileBytes + 1);
}

// The bytes are read once and serve the check, the names and Qt alike, so all three see the same
// content.
std::optional<LoadedFace> faceOf(const QString& path) {
  const QByteArray bytes = readFaceFile(path);
  if (bytes.isEmpty() || bytes.size() > kMaxFaceFileBytes || !isUsableFontData(bytes)) return std::nullopt;
  const FaceNames names = faceNamesOfData(bytes);
  if (names.family.isEmpty()) return std::nullopt;
  // An installed face the database lists already: adding it again would
  // only make a second entry.
  if (listed(names.family, names.style)) return LoadedFace{names.family, names.style};
  if (beforeFirstWindow()) {
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (!families.isEmpty()) return LoadedFace{families.first(), names.style};
  }
  // Reached when a window is up or Qt refused the data. A family that builtinFor calls "times"
  // gets "Nimbus Roman"; a style that face lacks becomes empty, and applyDisplayFamily then sets
  // no style name.
  const QString twin = standardTwin(builtinFor(names.family));
  return LoadedFace{twin, listed(twin, names.style) ? names.style : QString(), true};
}

}  // namespace

void loadFolderFaces(const QString& folder) {
  // QDir would read an empty path as the current folder.
  if (folder.isEmpty()) return;
  const QFileInfoList files = QDir(folder).entryInfoList(
      {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.TTF"), QStringLiteral("*.OTF")},
      QDir::Files | QDir::Readable, QDir::Name);
  for (const QFileInfo& file : files) loadFaceFile(file.absoluteFilePath());
}

std::optional<LoadedFace> loadFaceFile(const QString& path) {
  const QString key = kFilePrefix + path;
  auto& map = faces();
  if (const auto it = map.constFind(key); it != map.cend()) return *it;
  const std::optional<LoadedFace> face = faceOf(path);
  // Refusals are stored as well, so a file changed later under the same path keeps its first
  // answer.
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

// The chosen face goes first and the font's earlier families stay behind it as fallbacks: "Inter"
// with a file loaded as "Open Sans" becomes "Open Sans", "Inter".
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
