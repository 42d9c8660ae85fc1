// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<List<PdfTextHit>> pdf_find_text(u32, Str, bool) { return unavailable(); }
Outcome<List<PdfSearchHit>> pdf_page_words(u32, u32) { return unavailable(); }
Outcome<List<PdfSearchHit>> pdf_search_page(u32, u32, Str, bool) { return unavailable(); }
Outcome<PdfTextSelection> pdf_select_all_text(u32, u32) { return unavailable(); }
Outcome<PdfTextSelection> pdf_select_text(u32, u32, f32, f32, f32, f32) { return unavailable(); }
Outcome<PdfBlockPlacement> pdf_text_block_placement(u32, u32, List<u32>) { return unavailable(); }
Outcome<List<PdfTextBlock>> pdf_text_blocks(u32, u32) { return unavailable(); }
Outcome<List<PdfTextItem>> pdf_text_items(u32, u32) { return unavailable(); }

}  // namespace folvane::api
