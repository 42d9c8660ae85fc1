// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Opt<PdfFontMatch> pdf_find_font(Str, Str, bool, bool) { return std::nullopt; }
Unit pdf_fonts_rescan() { return {}; }
Unit pdf_fonts_set_user_dir(Str) { return {}; }

}  // namespace folvane::api
