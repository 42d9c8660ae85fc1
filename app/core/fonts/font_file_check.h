// Whether a file is a usable font: FreeType opens face 0 as a scalable
// sfnt face (TrueType or OpenType) with glyphs.
#pragma once

#include <QString>

namespace folvane::app::fonts {

bool isUsableFontFile(const QString& path);

}  // namespace folvane::app::fonts
