// The two treatments of redaction that work on pixels: an image has the
// pixels under the areas painted black in its own bitmap, and an object
// whose drawing cannot be cut is replaced by a picture of itself with
// everything near an area black. Both put a new image object at the old
// object's index, so the painting order stays.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/page_geometry.h"
#include "engine/result.h"
#include "redact/redact_area.h"

namespace folvane::redact {

// The areas may be empty: the image is then replaced by a copy of its own
// pixels (as an image that PDFium can write back).
engine::Result<bridge::Unit> blacken_image_object(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                                  std::uint32_t index, const std::vector<RedactArea>& areas);

// The areas may be empty: the object is then replaced by its picture.
engine::Result<bridge::Unit> rasterise_object(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                              std::uint32_t index, const std::vector<RedactArea>& areas,
                                              const engine::PageBox& box);

// The same on a page already loaded, whose content is not written: the
// caller writes it once after a series of changes. Objects that PDFium
// would drop when it writes the content survive only this way.
engine::Result<bridge::Unit> blacken_image_on(const pdfium::Pdfium& api, engine::EngineDoc& doc, pdfium::FPDF_PAGE page,
                                              std::uint32_t index, const std::vector<RedactArea>& areas);
engine::Result<bridge::Unit> rasterise_on(const pdfium::Pdfium& api, engine::EngineDoc& doc, pdfium::FPDF_PAGE page,
                                          std::uint32_t index, const std::vector<RedactArea>& areas,
                                          const engine::PageBox& box);

// The objects at the indices (ascending, painted in that order) pictured
// together in one image in the place of the last; the others are made
// inactive, so they go when the page's content is written. The picture
// covers the box around their boxes only.
engine::Result<bridge::Unit> rasterise_group_on(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                pdfium::FPDF_PAGE page, const std::vector<std::uint32_t>& indices,
                                                const std::vector<RedactArea>& areas, const engine::PageBox& box);

// The box a picture of the object covers: its bounds, or the page box
// (`box`) for an object PDFium gives no extent (a shading without a clip).
std::optional<Box> raster_bounds(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object,
                                 const engine::PageBox& box);

// Puts the object at the index of the page's object list (appended when the
// index is past the end); the page owns it on success.
bool insert_at(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, pdfium::FPDF_PAGEOBJECT object, std::uint32_t index);

}  // namespace folvane::redact
