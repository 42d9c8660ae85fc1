// Bridge bodies of the font index: lookup, rescan and the user font folder.
// They run on a pool worker and never reach the engine thread.
#include "bridge/bodies.h"
#include "folvane/bridge/utf8.h"
#include "fonts/font_index.h"

namespace folvane::api {

Opt<PdfFontMatch> pdf_find_font(Str name, Str family, bool bold, bool italic) {
  const auto found = fonts::font_index_or_alias(name, family, bold, italic);
  if (!found) return std::nullopt;
  return PdfFontMatch{bridge::to_valid_utf8(found->path), found->family, found->style};
}

Unit pdf_fonts_rescan() {
  fonts::drop_font_index();
  return {};
}

Unit pdf_fonts_set_user_dir(Str dir) {
  fonts::set_user_font_folder(std::move(dir));
  return {};
}

}  // namespace folvane::api
