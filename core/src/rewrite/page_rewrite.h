// What PDFium's content writer would do to a page, found out on a copy of
// the page in a scratch document whose content is written anew and read
// back: which objects would not come back the same (kind, bounds within
// 0.5 pt, fill and stroke colour, text). PDFium's content writer drops what
// it cannot write (shadings, inline images, Type3 text and the like);
// redaction, which still writes some pages through it, asks here first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::rewrite {

// The refusal of a page whose document has a structure past its bound.
inline constexpr const char* kPageNotChanged = "deze pagina kan niet worden gewijzigd";

// The refusal of a change the page cannot take without losing or redrawing
// what it holds.
inline constexpr const char* kContentWouldBeLost =
    "deze pagina bevat inhoud die verloren zou gaan bij het wijzigen van tekst";

// Before a page is cut, the objects
// that would not come back the same once PDFium writes the page's content
// anew (kind, bounds within 0.5 pt, colours, text): their indices, found on
// a scratch copy whose whole content is written and read back. The document
// is not changed.
engine::Result<std::vector<std::uint32_t>> objects_lost_in_rewrite(const pdfium::Pdfium& api,
                                                                   const engine::EngineDoc& doc, std::uint32_t page);

// One object replaced in place by the objects `build` makes from it (in the
// given document: the scratch copy's).
struct InPlaceReplacement {
  std::uint32_t index = 0;
  std::function<engine::Result<std::vector<pdfium::ScopedPageObject>>(
      const pdfium::Pdfium&, pdfium::FPDF_DOCUMENT, pdfium::FPDF_PAGEOBJECT)>
      build;
};

// On a scratch copy: each replacement made at its index and the `dropped`
// objects taken away, the whole content written anew and read back. Per
// replacement, whether its objects come back as text objects that together
// show the old object's text within its bounds (0.5 pt). The document is not
// changed.
engine::Result<std::vector<bool>> replacements_hold(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                    std::uint32_t page,
                                                    const std::vector<InPlaceReplacement>& replacements,
                                                    const std::vector<std::uint32_t>& dropped);

}  // namespace folvane::rewrite
