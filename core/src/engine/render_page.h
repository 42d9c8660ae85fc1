// Rendering one page to RGBA pixels on the engine thread.
#pragma once

#include <vector>

#include "engine/document_table.h"
#include "engine/rendered_frame.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::engine {

// The largest render: each side and the pixel count. A larger request fails
// as a render failure instead of exhausting memory.
inline constexpr bridge::u32 kMaxRenderSide = 16384;
inline constexpr std::uint64_t kMaxRenderPixels = std::uint64_t{1} << 28;

// Page `page` of document `doc` drawn into width × height pixels (0 counts
// as 1), white behind, annotations and form fields drawn, Text notes left
// out; rows of width × 4 bytes in the order red, green, blue, alpha, laid
// out as the reply frame that carries them.
Result<RenderedFrame> render_page(const Pdfium& api, const DocumentTable& table, bridge::u32 doc,
                                        bridge::u32 page, bridge::u32 width, bridge::u32 height);

// Draws `page` of `doc` as render_page does into `pixels` (w × h × 4
// bytes, rows of w × 4): white behind, annotations and form fields, Text
// notes left out. False when no bitmap could be made over the memory.
bool draw_as_shown(const Pdfium& api, const EngineDoc& doc, pdfium::FPDF_PAGE page, std::uint8_t* pixels, int w,
                   int h);

// The visible Text notes of a page, by annotation index.
std::vector<int> visible_notes(const Pdfium& api, pdfium::FPDF_PAGE page);
// Sets or clears the Hidden flag of the listed annotations, leaving every
// other flag as it was; an annotation that cannot be opened is skipped.
void set_annotations_hidden(const Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<int>& indices, bool hidden);

}  // namespace folvane::engine
