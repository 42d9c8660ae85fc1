// The one way the core rewrites a page's content: the change is first made
// on a copy of the page in a scratch document, whose content is regenerated,
// written and read back. Only when every object that was not meant to change
// comes back the same (kind, bounds within 0.5 pt, fill and stroke colour,
// text) and every new or re-texted text object reads back its text is the
// change made on the document itself; otherwise the document stays as it
// was. PDFium's content writer drops what it cannot write (shadings, inline
// images, Type3 text and the like); this is where such losses are caught.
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

// Where a change builds its new objects: the scratch copy during the
// rehearsal, the document itself afterwards.
class RewriteTarget {
 public:
  RewriteTarget(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_PAGE page,
                engine::EngineDoc* owner)
      : api_(&api), document_(document), page_(page), owner_(owner) {}
  RewriteTarget(const RewriteTarget&) = delete;
  RewriteTarget& operator=(const RewriteTarget&) = delete;
  ~RewriteTarget();

  pdfium::FPDF_DOCUMENT document() const { return document_; }
  // The page being changed (in the copy: its copy).
  pdfium::FPDF_PAGE page() const { return page_; }
  // Whether this is the rehearsal on the copy.
  bool rehearsal() const { return owner_ == nullptr; }
  // A font loaded into document() for the new objects: the document keeps
  // it until it closes; the copy's is closed with the copy.
  void keep_font(pdfium::FPDF_FONT font);

 private:
  const pdfium::Pdfium* api_;
  pdfium::FPDF_DOCUMENT document_;
  pdfium::FPDF_PAGE page_;
  engine::EngineDoc* owner_;
  std::vector<pdfium::FPDF_FONT> fonts_;
};

// One object the change appends; a text object names the line it shows.
struct NewObject {
  pdfium::ScopedPageObject object;
  std::optional<std::string> text;
};

struct PageChange {
  // Objects taken off the page, by index (any order, repeats allowed).
  std::vector<std::uint32_t> removed;
  // Text objects whose text is replaced in place: index and new text.
  std::vector<std::pair<std::uint32_t, std::string>> retexted;
  // Further pages copied beside the page for the rehearsal, so that a font
  // the document shows only there can be found in the copy.
  std::vector<std::uint32_t> font_pages;
  // Builds the objects to append, in order, in the target's document; run
  // once for the copy and once for the document. May be empty.
  std::function<engine::Result<std::vector<NewObject>>(const pdfium::Pdfium&, RewriteTarget&)> build;
};

enum class Verdict {
  done,            // the change is made
  text_not_shown,  // a new or re-texted object does not read back its text
  content_lost,    // something else on the page would not survive
};

struct Rewritten {
  Verdict verdict = Verdict::done;
  // When done: the indices of the appended objects, in order.
  std::vector<std::uint32_t> added;
};

// The refusal of a page whose document has a structure past its bound.
inline constexpr const char* kPageNotChanged = "deze pagina kan niet worden gewijzigd";

inline constexpr const char* kContentWouldBeLost =
    "deze pagina bevat inhoud die verloren zou gaan bij het wijzigen van tekst";

// On the engine thread. A PDFium failure while rehearsing leaves the
// document unchanged; one while applying is reported with what was done.
// When done, the page and the document are marked changed.
engine::Result<Rewritten> rewrite_page(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                       const PageChange& change);

// Redaction's side of the same check. Before a page is cut, the objects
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
