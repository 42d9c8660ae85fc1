/*
 * Answers questions about a font by opening its face 0 in FreeType for the length of one call.
 * Each public check hands a callback to withFace() or withDataFace(), which both go through
 * withOpenedFace(). The callback does not run when the face cannot be opened, so the result keeps
 * its starting value: false, or empty names.
 */
#include "core/fonts/font_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace folvane::app::fonts {

namespace {

// Calls `use` with face 0 opened by `open`; false when FreeType cannot open it.
template <class Open, class Use>
bool withOpenedFace(Open open, Use use) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const bool opened = open(library, &face) == 0;
  if (opened) {
    use(face);
    // The face belongs to the library and goes first; `use` must not keep it or pointers into it.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return opened;
}

// Face 0 of the file.
template <class Use>
bool withFace(const QString& path, Use use) {
  const QByteArray name = QFile::encodeName(path);
  return withOpenedFace([&](FT_Library library, FT_Face* face) { return FT_New_Face(library, name.constData(), 0, face); },
                        use);
}

// Face 0 of a font file's bytes, which stay with the caller.
template <class Use>
bool withDataFace(const QByteArray& bytes, Use use) {
  return withOpenedFace(
      [&](FT_Library library, FT_Face* face) {
        // FreeType reads from these bytes without copying them, so they must outlive the face,
        // which is closed before this call returns.
        return FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.constData()),
                                  static_cast<FT_Long>(bytes.size()), 0, face);
      },
      use);
}

bool usable(FT_Face face) { return FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0; }

FaceNames namesOf(FT_Face face) {
  FaceNames names;
  // The names are the face's own memory, so they are copied before it closes; either may be null.
  if (face->family_name) names.family = QString::fromUtf8(face->family_name);
  if (face->style_name) names.style = QString::fromUtf8(face->style_name);
  return names;
}

}  // namespace

bool isUsableFontFile(const QString& path) {
  bool ok = false;
  withFace(path, [&](FT_Face face) { ok = usable(face); });
  return ok;
}

bool isUsableFontData(const QByteArray& bytes) {
  bool ok = false;
  withDataFace(bytes, [&](FT_Face face) { ok = usable(face); });
  return ok;
}

QString unreadableFontText(const QString& path) {
  return QStringLiteral("Lettertype ") + QFileInfo(path).fileName() + QStringLiteral(" kan niet worden gelezen");
}

bool coversText(const QString& path, const QString& text) {
  bool covers = false;
  withFace(path, [&](FT_Face face) {
    // A face without a Unicode character map covers nothing, not even an empty text; with one, an
    // empty text is covered.
    covers = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    // Whole code points, so that a character beyond U+FFFF is looked up once, not as two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
      if (!covers) break;
      if (QChar::isSpace(c)) continue;
      // Index 0 is the glyph for a missing character.
      covers = FT_Get_Char_Index(face, c) != 0;
    }
  });
  return covers;
}

FaceNames faceNames(const QString& path) {
  FaceNames names;
  withFace(path, [&](FT_Face face) { names = namesOf(face); });
  return names;
}

FaceNames faceNamesOfData(const QByteArray& bytes) {
  FaceNames names;
  withDataFace(bytes, [&](FT_Face face) { names = namesOf(face); });
  return names;
}

}  // namespace folvane::app::fonts
