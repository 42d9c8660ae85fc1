#include "core/fonts/font_file_check.h"

#include <QFile>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace folvane::app::fonts {

bool isUsableFontFile(const QString& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const QByteArray name = QFile::encodeName(path);
  bool usable = false;
  if (FT_New_Face(library, name.constData(), 0, &face) == 0) {
    usable = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return usable;
}

FaceNames faceNames(const QString& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  FT_Face face = nullptr;
  const QByteArray name = QFile::encodeName(path);
  FaceNames names;
  if (FT_New_Face(library, name.constData(), 0, &face) == 0) {
    if (face->family_name) names.family = QString::fromUtf8(face->family_name);
    if (face->style_name) names.style = QString::fromUtf8(face->style_name);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return names;
}

}  // namespace folvane::app::fonts
