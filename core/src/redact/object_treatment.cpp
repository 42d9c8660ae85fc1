#include "redact/object_treatment.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "engine/pdfium_failure.h"
#include "redact/kept_links.h"
#include "redact/redact_pixels.h"
#include "redact/redact_text.h"
#include "rewrite/page_rewrite.h"

namespace folvane::redact {

using engine::EngineError;
using engine::Result;
using pdfium::Pdfium;

namespace {

inline constexpr const char* kPageCannotBeRewritten =
    "deze pagina bevat inhoud die niet veilig kan worden herschreven";

// Whether a path is a fill of axis-parallel rectangles, without a stroke
// (a rule, a table's lines), or a stroke without a fill of lines along the
// axes (an underline, a table's lines, a box's outline) or of single
// straight lines (hatching): the cut in the content stream keeps its
// pieces outside the areas. Even-odd fills count with one rectangle only.
bool axis_drawing(const Pdfium& api, pdfium::FPDF_PAGEOBJECT path) {
  int fill_mode = 0;
  pdfium::FPDF_BOOL stroke = 0;
  pdfium::FS_MATRIX m{};
  if (!api.FPDFPath_GetDrawMode(path, &fill_mode, &stroke) || (stroke != 0) == (fill_mode != pdfium::FPDF_FILLMODE_NONE) ||
      !api.FPDFPageObj_GetMatrix(path, &m) || m.b != 0 || m.c != 0) {
    return false;
  }
  const int count = api.FPDFPath_CountSegments(path);
  std::vector<std::vector<std::pair<float, float>>> subpaths;
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PATHSEGMENT segment = api.FPDFPath_GetPathSegment(path, i);
    float x = 0, y = 0;
    if (!segment || !api.FPDFPathSegment_GetPoint(segment, &x, &y)) return false;
    const int type = api.FPDFPathSegment_GetType(segment);
    if (type == pdfium::FPDF_SEGMENT_MOVETO) {
      subpaths.emplace_back();
    } else if (type != pdfium::FPDF_SEGMENT_LINETO || subpaths.empty()) {
      return false;
    }
    subpaths.back().emplace_back(x, y);
    // A stroke's closed outline draws its way back to its start as well.
    if (stroke && api.FPDFPathSegment_GetClose(segment) && subpaths.back().front() != subpaths.back().back()) {
      subpaths.back().push_back(subpaths.back().front());
    }
  }
  if (subpaths.empty() || (fill_mode != pdfium::FPDF_FILLMODE_WINDING && subpaths.size() != 1)) return false;
  for (auto& points : subpaths) {
    if (stroke) {
      if (points.size() < 2) return false;
      for (std::size_t i = 0; i + 1 < points.size() && points.size() > 2; ++i) {
        if (points[i].first != points[i + 1].first && points[i].second != points[i + 1].second) return false;
      }
      continue;
    }
    if (points.size() == 5 && points[4] == points[0]) points.pop_back();
    if (points.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& p = points[i];
      const auto& q = points[(i + 1) % 4];
      if (p.first != q.first && p.second != q.second) return false;
    }
  }
  return true;
}

// The objects to picture, in groups that become one picture each: a run
// of objects to picture whose boxes lie near each other (within half an
// inch of the group's box), as long as no object that stays between two of
// them overlaps the group's box, so that the picture in the place of the
// group's last object paints nothing over an object it was painted under.
// Objects the plan removes are no such object.
std::vector<std::vector<std::uint32_t>> raster_groups(const Pdfium& api, pdfium::FPDF_PAGE page,
                                                      const std::vector<RedactWork>& plan,
                                                      const engine::PageBox& box) {
  using Action = RedactWork::Action;
  constexpr float kNear = 36;
  std::vector<std::vector<std::uint32_t>> groups;
  std::vector<bool> removed(static_cast<std::size_t>(std::max(api.FPDFPage_CountObjects(page), 0)), false);
  for (const RedactWork& work : plan) {
    if (work.action == Action::Remove && work.index < removed.size()) removed[work.index] = true;
  }
  std::optional<Box> group_box;
  const auto close = [&] { group_box.reset(); };
  for (const RedactWork& work : plan) {
    if (work.action == Action::Remove) continue;
    if (work.action != Action::Rasterise) {
      close();
      continue;
    }
    const std::optional<Box> own = raster_bounds(api, api.FPDFPage_GetObject(page, static_cast<int>(work.index)), box);
    bool joins = own && group_box && overlaps(*own, grown(*group_box, kNear));
    if (joins) {
      const RedactArea reach = grown(*group_box, 1);
      for (std::uint32_t between = groups.back().back() + 1; joins && between < work.index; ++between) {
        if (between < removed.size() && removed[between]) continue;
        const std::optional<Box> other = object_bounds(api, api.FPDFPage_GetObject(page, static_cast<int>(between)));
        joins = other && !overlaps(*other, reach);
      }
    }
    if (joins) {
      groups.back().push_back(work.index);
      group_box = Box{std::min(group_box->left, own->left), std::min(group_box->bottom, own->bottom),
                      std::max(group_box->right, own->right), std::max(group_box->top, own->top)};
    } else {
      groups.push_back({work.index});
      group_box = own;
    }
  }
  return groups;
}

}  // namespace

// Every object that PDFium would not write back the same once the page's
// content is written anew is replaced first: text by its words at their
// origins when those come back the same, else by its picture; an image by a
// copy of its own pixels. `words` are the characters each text object shows,
// read before anything changed. A page that still would not come back the
// same fails.
Result<bridge::Unit> make_page_writable(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                        const engine::PageBox& box) {
  auto lost = rewrite::objects_lost_in_rewrite(api, doc, page_index);
  if (!lost) return lost.error();
  if (lost->empty()) return bridge::Unit{};

  // The words of each lost text object, and its characters one by one,
  // from the page as it is.
  struct LostText {
    std::uint32_t index = 0;
    std::vector<KeptRun> words, chars;
    bool by_chars = false;  // the characters are used, the words did not hold
    const std::vector<KeptRun>& runs() const { return by_chars ? chars : words; }
  };
  std::vector<LostText> texts;
  std::vector<std::uint32_t> others;
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), page_index);
    if (!page) return page.error();
    pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
    if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
    const auto chars = chars_by_object(api, text_page.get());
    for (std::uint32_t index : *lost) {
      pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(index));
      if (object && api.FPDFPageObj_GetType(object) == pdfium::FPDF_PAGEOBJ_TEXT) {
        const auto found = chars.find(object);
        if (found != chars.end() && !found->second.empty()) {
          texts.push_back({index, cut_text(api, text_page.get(), found->second, {}).runs,
                           char_runs(api, text_page.get(), found->second)});
          continue;
        }
      }
      others.push_back(index);
    }
  }
  // Words first; what does not come back the same so (letter spacing,
  // horizontal scaling, kerning) is tried character by character.
  const auto rehearse = [&]() -> Result<std::vector<bool>> {
    std::vector<rewrite::InPlaceReplacement> replacements;
    for (const LostText& text : texts) {
      replacements.push_back(
          {text.index, [runs = text.runs()](const Pdfium& a, pdfium::FPDF_DOCUMENT d, pdfium::FPDF_PAGEOBJECT o) {
             return run_objects(a, d, o, runs);
           }});
    }
    return rewrite::replacements_hold(api, doc, page_index, replacements, others);
  };
  auto holds = rehearse();
  if (!holds) return holds.error();
  bool retry = false;
  for (std::size_t r = 0; r < texts.size(); ++r) {
    if (!holds.value()[r] && texts[r].chars.size() > 1) texts[r].by_chars = retry = true;
  }
  if (retry) {
    auto by_chars = rehearse();
    if (!by_chars) return by_chars.error();
    for (std::size_t r = 0; r < texts.size(); ++r) {
      if (texts[r].by_chars) holds.value()[r] = by_chars.value()[r];
    }
  }

  enum class How { words, pixels, picture };
  std::vector<std::pair<std::uint32_t, How>> steps;
  for (std::size_t r = 0; r < texts.size(); ++r) {
    steps.emplace_back(texts[r].index, holds.value()[r] ? How::words : How::picture);
  }
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), page_index);
    if (!page) return page.error();
    for (std::uint32_t index : others) {
      pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(index));
      const bool plain_image = object && api.FPDFPageObj_GetType(object) == pdfium::FPDF_PAGEOBJ_IMAGE &&
                               !api.FPDFPageObj_HasTransparency(object);
      steps.emplace_back(index, plain_image ? How::pixels : How::picture);
    }
  }
  std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  {
    // One loaded page for all replacements: writing its content in between
    // would drop the objects not yet replaced.
    auto page = engine::doc_page(api, doc, page_index);
    if (!page) return page.error();
    page.value().mark_changed();
    for (const auto& [index, how] : steps) {
      Result<bridge::Unit> done = bridge::Unit{};
      if (how == How::words) {
        const auto text =
            std::find_if(texts.begin(), texts.end(), [i = index](const LostText& t) { return t.index == i; });
        done = replace_text(api, doc.document(), page.value().get(), index, text->runs());
      } else if (how == How::pixels) {
        done = blacken_image_on(api, doc, page.value().get(), index, {});
      } else {
        done = rasterise_on(api, doc, page.value().get(), index, {}, box);
      }
      if (!done) return done.error();
    }
    if (!api.FPDFPage_GenerateContent(page.value().get())) {
      return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
    }
  }
  auto still = rewrite::objects_lost_in_rewrite(api, doc, page_index);
  if (!still) return still.error();
  if (!still->empty()) return EngineError::pdf(kPageCannotBeRewritten);
  return bridge::Unit{};
}

bool annotation_meets(const Pdfium& api, pdfium::FPDF_ANNOTATION annot, const std::vector<RedactArea>& areas) {
  pdfium::FS_RECTF r{};
  if (!api.FPDFAnnot_GetRect(annot, &r)) return false;
  const Box box{std::min(r.left, r.right), std::min(r.bottom, r.top), std::max(r.left, r.right),
                std::max(r.bottom, r.top)};
  return overlaps_any(box, areas);
}

bool annotations_meet(const Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas) {
  const int count = api.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(page, i));
    if (annot && annotation_meets(api, annot.get(), areas)) return true;
  }
  return false;
}

// Removes the annotations whose rectangle overlaps an area, but for the
// links that stay over a mark (stays_over_mark, against the redacted
// `terms`); `changed`, when given, is marked changed when one goes.
Result<bridge::Unit> remove_annotations(const Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_PAGE page,
                                        const std::vector<RedactArea>& areas, const TermRemoval& terms,
                                        engine::EngineDoc* changed) {
  std::vector<int> doomed;
  const int count = api.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(page, i));
    if (annot && annotation_meets(api, annot.get(), areas) && !stays_over_mark(api, document, annot.get(), terms)) {
      doomed.push_back(i);
    }
  }
  if (changed && !doomed.empty()) changed->mark_changed();
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    if (!api.FPDFPage_RemoveAnnot(page, *it)) {
      return engine::engine_error_from_pdfium("annotatie " + std::to_string(*it) + " kan niet worden verwijderd");
    }
  }
  return bridge::Unit{};
}

Result<bridge::Unit> draw_black_boxes(const Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas) {
  for (const RedactArea& a : areas) {
    pdfium::ScopedPageObject path(api, api.FPDFPageObj_CreateNewPath(a.left, a.bottom));
    if (!path || !api.FPDFPath_LineTo(path.get(), a.left, a.top) || !api.FPDFPath_LineTo(path.get(), a.right, a.top) ||
        !api.FPDFPath_LineTo(path.get(), a.right, a.bottom) || !api.FPDFPath_Close(path.get()) ||
        !api.FPDFPageObj_SetFillColor(path.get(), 0, 0, 0, 255) ||
        !api.FPDFPath_SetDrawMode(path.get(), pdfium::FPDF_FILLMODE_WINDING, 0)) {
      return engine::engine_error_from_pdfium("zwart vlak kan niet worden gemaakt");
    }
    api.FPDFPage_InsertObject(page, path.release());
  }
  if (!api.FPDFPage_GenerateContent(page)) {
    return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
  }
  return bridge::Unit{};
}

// Whether the cut in the content stream takes care of an object: text,
// drawings along the axes (axis_drawing), and images where `images` says
// the cut blackens them. (What a form draws is weighed child by child when
// the plan is made.)
bool cut_in_stream(const Pdfium& api, pdfium::FPDF_PAGEOBJECT object, bool images) {
  const int type = object ? api.FPDFPageObj_GetType(object) : -1;
  if (type == pdfium::FPDF_PAGEOBJ_TEXT) return true;
  if (type == pdfium::FPDF_PAGEOBJ_PATH) return axis_drawing(api, object);
  if (type == pdfium::FPDF_PAGEOBJ_IMAGE) return images;
  return false;
}

// The plan carried out from its last item to its first on one loaded page,
// so that the indices still to come stay valid, and the page's content
// written once. A removed object is made inactive: it is left out when the
// content is written, and indices below stay.
Result<bridge::Unit> apply_plan(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                const std::vector<RedactWork>& plan, const std::vector<RedactArea>& areas,
                                const engine::PageBox& box) {
  using Action = RedactWork::Action;
  if (plan.empty()) return bridge::Unit{};
  auto page = engine::doc_page(api, doc, page_index);
  if (!page) return page.error();
  page.value().mark_changed();
  // Every object to picture is in one group; a group is pictured when its
  // last object comes, its other objects are passed.
  const std::vector<std::vector<std::uint32_t>> groups = raster_groups(api, page.value().get(), plan, box);
  std::unordered_map<std::uint32_t, const std::vector<std::uint32_t>*> group_of_last;
  for (const auto& group : groups) group_of_last[group.back()] = &group;
  for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
    Result<bridge::Unit> done = bridge::Unit{};
    switch (it->action) {
      case Action::Remove: {
        pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(it->index));
        if (!object || !api.FPDFPageObj_SetIsActive(object, false)) {
          return engine::engine_error_from_pdfium("object " + std::to_string(it->index) + " kan niet worden verwijderd");
        }
        break;
      }
      case Action::ReplaceText:
        done = replace_text(api, doc.document(), page.value().get(), it->index, it->runs);
        break;
      case Action::BlackenImage:
        done = blacken_image_on(api, doc, page.value().get(), it->index, areas);
        break;
      case Action::Rasterise:
        if (const auto found = group_of_last.find(it->index); found != group_of_last.end()) {
          done = rasterise_group_on(api, doc, page.value().get(), *found->second, areas, box);
        }
        break;
    }
    if (!done) return done.error();
  }
  if (!page.value().generate_content()) {
    return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
  }
  return bridge::Unit{};
}

}  // namespace folvane::redact
