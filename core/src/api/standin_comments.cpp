// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<PdfComment> pdf_add_comment(u32, u32, f32, f32, Str, Opt<Str>) { return unavailable(); }
Outcome<Unit> pdf_delete_comment(u32, u32, u32) { return unavailable(); }
Outcome<List<PdfComment>> pdf_list_comments(u32, u32) { return unavailable(); }
Outcome<Unit> pdf_move_comment(u32, u32, u32, f32, f32) { return unavailable(); }
Outcome<Unit> pdf_reply_comment(u32, u32, u32, Str, Opt<Str>, Opt<Str>) { return unavailable(); }
Outcome<Unit> pdf_set_comment_text(u32, u32, u32, Str) { return unavailable(); }

}  // namespace folvane::api
