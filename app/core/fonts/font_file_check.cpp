#include "core/fonts/font_file_check.h"

#include <QFile>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace folvane::app::fonts {

namespace {

// Calls `use` with face 0 of the file; false when FreeType cannot open it.
template <class Use>
bool withFace(const QString& path, Use use) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const QByteArray name = QFile::encodeName(path);
  const bool opened = FT_New_Face(library, name.constData(), 0, &face) == 0;
  if (opened) {
    use(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return opened;
}

}  // namespace

bool isUsableFontFile(const QString& path) {
  bool usable = false;
  withFace(path, [&](FT_Face face) { usable = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0; });
  return usable;
}

bool coversText(const QString& path, const QString& text) {
  bool covers = false;
  withFace(path, [&](FT_Face face) {
    covers = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    for (const char32_t c : text.toUcs4()) {
      if (!covers) break;
      if (QChar::isSpace(c)) continue;
      covers = FT_Get_Char_Index(face, c) != 0;
    }
  });
  return covers;
}

FaceNames faceNames(const QString& path) {
  FaceNames names;
  withFace(path, [&](FT_Face face) {
    if (face->family_name) names.family = QString::fromUtf8(face->family_name);
    if (face->style_name) names.style = QString::fromUtf8(face->style_name);
  });
  return names;
}

}  // namespace folvane::app::fonts
