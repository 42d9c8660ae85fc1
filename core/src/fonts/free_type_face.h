// A FreeType library and one face read from bytes in memory, released
// together.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace folvane::fonts {

struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FreeTypeFace() = default;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // Face 0 of the bytes, which must outlive this object; false when
  // FreeType cannot read them.
  bool open(const unsigned char* bytes, std::size_t size) {
    return size != 0 && FT_Init_FreeType(&library) == 0 &&
           FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), 0, &face) == 0;
  }
};

}  // namespace folvane::fonts
