// Whether a file is a usable font: FreeType opens face 0 as a scalable
// sfnt face (TrueType or OpenType) with glyphs.
#pragma once

#include <QByteArray>
#include <QString>

namespace folvane::app::fonts {

bool isUsableFontFile(const QString& path);
// The same for a font file's bytes.
bool isUsableFontData(const QByteArray& bytes);

// What the user is told of a font file that cannot be read (and is not used).
QString unreadableFontText(const QString& path);

// Whether face 0 of the file has a glyph for every character of the text
// that is not white space; false when FreeType cannot open it.
bool coversText(const QString& path, const QString& text);

// The family and style names of the file's face 0 ("DejaVu Sans", "Bold");
// empty when FreeType cannot open it.
struct FaceNames {
  QString family;
  QString style;
};
FaceNames faceNames(const QString& path);
FaceNames faceNamesOfData(const QByteArray& bytes);

}  // namespace folvane::app::fonts
