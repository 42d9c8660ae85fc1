/*
 * Tries a page change on a scratch copy and compares the page's objects before and after PDFium
 * has written and read them back. Both public functions describe their change as a ScratchStep and
 * hand it to round_trip, which copies the page, takes the first shots, applies the step, saves,
 * reloads and takes the second. objects_lost_in_rewrite then pairs the two lists in order, while
 * replacements_hold works out where each replacement must have landed. A written copy that cannot
 * be read back is a finding, not an error.
 */
#include "rewrite/page_rewrite.h"

#include <algorithm>
#include <cmath>

#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "rewrite/object_snapshot.h"
#include "save/pdfium_save.h"

namespace folvane::rewrite {
namespace {

using engine::EngineError;
using engine::Result;
using pdfium::Pdfium;

constexpr float kBoundsTolerance = 0.5f;

// Declared after the document it belongs to, so that the page closes before that document does; a
// null page is left alone.
struct ClosePage {
  const Pdfium* api;
  pdfium::FPDF_PAGE page;
  ~ClosePage() {
    if (page) api->FPDF_ClosePage(page);
  }
};

// A page copied into a scratch document, changed there, written and read
// back: the shots of its objects before the change and after the read-back
// (none when the written copy cannot be read).
struct RoundTrip {
  std::vector<ObjectShot> before;
  std::optional<std::vector<ObjectShot>> after;
};

struct ScratchStep {
  // Changes the copy's page (its document and page given).
  std::function<Result<bridge::Unit>(pdfium::FPDF_DOCUMENT, pdfium::FPDF_PAGE)> change;
  // Every object taken off and put back, so that the whole content is
  // written anew, as PDFium writes a stream once any object leaves it.
  bool whole_content = false;
};

// The scopes set the order: text page closed before the objects change, page closed before the
// save, scratch document closed before the reload.
Result<RoundTrip> round_trip(const Pdfium& api, const engine::EngineDoc& doc, std::uint32_t page_index,
                             const ScratchStep& step) {
  // PDFium's page copy recurses along what the page refers to, a /Next
  // chain of actions among it: no structure past its bound reaches it.
  if (auto refused = engine::structure_refusal(api, doc, kPageNotChanged)) return *refused;
  RoundTrip trip;
  // Has to outlive the reread document below, because PDFium goes on reading from this buffer.
  bridge::Bytes written;
  {
    pdfium::ScopedDocument scratch(api, api.FPDF_CreateNewDocument());
    if (!scratch) return engine::engine_error_from_pdfium("kladdocument kan niet worden gemaakt");
    const int imported = static_cast<int>(page_index);
    if (!api.FPDF_ImportPagesByIndex(scratch.get(), doc.document(), &imported, 1, 0)) {
      return engine::engine_error_from_pdfium("pagina kan niet worden gekopieerd");
    }
    {
      ClosePage copy{&api, api.FPDF_LoadPage(scratch.get(), 0)};
      if (!copy.page) return engine::engine_error_from_pdfium("kopie van de pagina kan niet worden geladen");
      {
        pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(copy.page));
        // Taken before the change, so the positions in this list are the indices of the original
        // page.
        trip.before = snapshot_objects(api, copy.page, text_page.get());
      }
      if (step.change) {
        auto changed = step.change(scratch.get(), copy.page);
        if (!changed) return changed.error();
      }
      if (step.whole_content) {
        // Taken from the front, where PDFium finds and drops an object at
        // once, and put back in the same order: linear in the objects.
        std::vector<pdfium::FPDF_PAGEOBJECT> objects;
        for (int left = api.FPDFPage_CountObjects(copy.page); left > 0; --left) {
          pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(copy.page, 0);
          if (!object || !api.FPDFPage_RemoveObject(copy.page, object)) break;
          objects.push_back(object);
        }
        // Removal left these objects owned by nobody but this list; inserting gives them back to
        // the page.
        for (pdfium::FPDF_PAGEOBJECT object : objects) api.FPDFPage_InsertObject(copy.page, object);
      }
      // Without this the edits stay in memory and the save would write the old content stream.
      if (!api.FPDFPage_GenerateContent(copy.page)) {
        return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
      }
    }
    auto saved = save::pdfium_save(api, scratch.get(), 1 << 16);
    if (!saved) return saved.error();
    written = std::move(saved.value());
  }
  pdfium::ScopedDocument reread(api, api.FPDF_LoadMemDocument64(written.data(), written.size(), nullptr));
  if (!reread) return trip;
  ClosePage page{&api, api.FPDF_LoadPage(reread.get(), 0)};
  if (!page.page) return trip;
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.page));
  trip.after = snapshot_objects(api, page.page, text_page.get());
  return trip;
}

// Whether the boxes agree within the tolerance on every side.
bool near_bounds(const std::optional<std::array<float, 4>>& a, const std::optional<std::array<float, 4>>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(std::fabs((*a)[i] - (*b)[i]) <= kBoundsTolerance)) return false;
  }
  return true;
}

}  // namespace

Result<std::vector<std::uint32_t>> objects_lost_in_rewrite(const Pdfium& api, const engine::EngineDoc& doc,
                                                            std::uint32_t page_index) {
  // A negative page count is raised to 0 first; cast as it is, it would turn into a huge unsigned
  // number and let a missing page through.
  if (page_index >= static_cast<std::uint32_t>(std::max(doc.page_count(), 0))) {
    return EngineError::page_missing(page_index);
  }
  ScratchStep step;
  step.whole_content = true;
  auto trip = round_trip(api, doc, page_index, step);
  if (!trip) return trip.error();
  const std::vector<ObjectShot>& before = trip->before;
  std::vector<std::uint32_t> lost;
  if (!trip->after) {
    for (std::uint32_t i = 0; i < before.size(); ++i) lost.push_back(i);
    return lost;
  }
  // Objects come back in order; one that PDFium drops leaves a gap.
  const std::vector<ObjectShot>& after = *trip->after;
  std::size_t j = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (j < after.size() && same_object(before[i], after[j], kBoundsTolerance)) {
      ++j;
      continue;
    }
    lost.push_back(static_cast<std::uint32_t>(i));
    // Decides whether before[i] is gone or came back altered. From A B C to A C, at B two objects
    // remain against one, so B was dropped and j stays on C. From A B C to A X C two remain on
    // each side and C is not X, so X is taken for an altered B and j moves past it.
    const bool dropped = before.size() - i > after.size() - std::min(j, after.size()) ||
                         (i + 1 < before.size() && j < after.size() &&
                          same_object(before[i + 1], after[j], kBoundsTolerance));
    if (!dropped && j < after.size()) ++j;
  }
  return lost;
}

Result<std::vector<bool>> replacements_hold(const Pdfium& api, const engine::EngineDoc& doc, std::uint32_t page_index,
                                            const std::vector<InPlaceReplacement>& replacements,
                                            const std::vector<std::uint32_t>& dropped) {
  std::vector<bool> holds(replacements.size(), false);
  if (replacements.empty()) return holds;
  // What happens at each index, from the highest down.
  std::vector<std::pair<std::uint32_t, int>> steps;  // index, replacement (-1: dropped)
  for (std::size_t r = 0; r < replacements.size(); ++r) steps.emplace_back(replacements[r].index, static_cast<int>(r));
  for (std::uint32_t d : dropped) steps.emplace_back(d, -1);
  // Highest first, because a step shifts only the objects after it: turning object 5 into three
  // leaves object 2 at index 2.
  std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // An object can be taken off only once, so an index keeps a single step.
  steps.erase(std::unique(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              steps.end());
  std::vector<std::size_t> made(replacements.size(), 0);
  ScratchStep step;
  step.whole_content = true;
  step.change = [&](pdfium::FPDF_DOCUMENT scratch, pdfium::FPDF_PAGE copy) -> Result<bridge::Unit> {
    for (const auto& [index, r] : steps) {
      pdfium::FPDF_PAGEOBJECT old = api.FPDFPage_GetObject(copy, static_cast<int>(index));
      // A step whose object is not found fails the whole call, not just its own replacement.
      if (!old) return engine::engine_error_from_pdfium("object " + std::to_string(index) + " bestaat niet");
      std::vector<pdfium::ScopedPageObject> objects;
      if (r >= 0) {
        // Built while the old object is still on the page and alive, since the new ones are made
        // from it.
        auto built = replacements[static_cast<std::size_t>(r)].build(api, scratch, old);
        if (!built) return built.error();
        objects = std::move(built.value());
        made[static_cast<std::size_t>(r)] = objects.size();
      }
      if (!api.FPDFPage_RemoveObject(copy, old)) {
        return engine::engine_error_from_pdfium("object " + std::to_string(index) + " kan niet worden verwijderd");
      }
      // Removal passes ownership to the caller, so the old object has to be freed here.
      api.FPDFPageObj_Destroy(old);
      std::uint32_t at = index;
      for (pdfium::ScopedPageObject& o : objects) {
        const bool past_end = at >= static_cast<std::uint32_t>(std::max(api.FPDFPage_CountObjects(copy), 0));
        if (past_end) {
          api.FPDFPage_InsertObject(copy, o.release());
        } else if (api.FPDFPage_InsertObjectAtIndex(copy, o.get(), at)) {
          // Given up only after success; on failure the scoped object still frees it.
          o.release();
        } else {
          return engine::engine_error_from_pdfium("object kan niet worden ingevoegd");
        }
        ++at;
      }
    }
    return bridge::Unit{};
  };
  auto trip = round_trip(api, doc, page_index, step);
  if (!trip) return trip.error();
  if (!trip->after) return holds;
  const std::vector<ObjectShot>& before = trip->before;
  const std::vector<ObjectShot>& after = *trip->after;
  // Where each original object's successors begin in the read-back copy.
  std::size_t expected = 0;
  std::vector<std::size_t> first(before.size(), 0);
  std::vector<int> replaced_by(before.size(), -2);  // -2 kept, -1 dropped, else the replacement
  for (const auto& [index, r] : steps) {
    if (index < before.size()) replaced_by[index] = r;
  }
  // With three objects and the middle one replaced by two, first becomes 0, 1, 3 and expected ends
  // at 4; a dropped object adds nothing.
  for (std::size_t i = 0; i < before.size(); ++i) {
    first[i] = expected;
    if (replaced_by[i] == -2) {
      ++expected;
    } else if (replaced_by[i] >= 0) {
      expected += made[static_cast<std::size_t>(replaced_by[i])];
    }
  }
  // Another count means that objects were lost or added somewhere, so the positions in first
  // cannot be relied on and no replacement is said to hold.
  if (expected != after.size()) return holds;
  for (std::size_t r = 0; r < replacements.size(); ++r) {
    const std::uint32_t index = replacements[r].index;
    // A replacement that built no objects, or whose index went to another step, stays false.
    if (index >= before.size() || made[r] == 0) continue;
    std::u32string text;
    std::optional<std::array<float, 4>> box;
    bool all_text = true;
    for (std::size_t k = first[index]; k < first[index] + made[r]; ++k) {
      const ObjectShot& shot = after[k];
      all_text = all_text && shot.kind == pdfium::FPDF_PAGEOBJ_TEXT && shot.bounds.has_value();
      text += shot.text;
      if (shot.bounds) {
        if (!box) {
          box = shot.bounds;
        } else {
          (*box)[0] = std::min((*box)[0], (*shot.bounds)[0]);
          (*box)[1] = std::min((*box)[1], (*shot.bounds)[1]);
          (*box)[2] = std::max((*box)[2], (*shot.bounds)[2]);
          (*box)[3] = std::max((*box)[3], (*shot.bounds)[3]);
        }
      }
    }
    // The texts hold no white space, so "ab cd" split into "ab" and "cd" still compares equal. The
    // joined box has to match the old one on every side; colours are not compared.
    holds[r] = all_text && text == before[index].text && near_bounds(box, before[index].bounds);
  }
  return holds;
}

}  // namespace folvane::rewrite
