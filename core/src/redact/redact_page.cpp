#include "redact/redact_page.h"

#include <algorithm>
#include <future>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "engine/pdfium_failure.h"
#include "engine/redaction_rebuild.h"
#include "lock/qpdf_io.h"
#include "redact/changed_streams.h"
#include "redact/form_inlining.h"
#include "contentcut/glyph_cut.h"
#include "redact/glyph_ink.h"
#include "redact/hit_rule.h"
#include "redact/kept_links.h"
#include "redact/read_pdf.h"
#include "redact/redact_pixels.h"
#include "redact/text_near_areas.h"
#include "rewrite/page_rewrite.h"
#include "save/pdfium_save.h"

namespace folvane::redact {
namespace {

using engine::EngineError;
using engine::Result;
using pdfium::Pdfium;

inline constexpr const char* kPageCannotBeRewritten =
    "deze pagina bevat inhoud die niet veilig kan worden herschreven";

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

// Removes the annotations whose rectangle overlaps an area, but for the
// links that stay over a mark (stays_over_mark, against the redacted
// `terms`); `changed`, when given, is marked changed when one goes.
Result<bridge::Unit> remove_annotations(const Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_PAGE page,
                                        const std::vector<RedactArea>& areas, const TermRemoval& terms,
                                        engine::EngineDoc* changed = nullptr) {
  std::vector<int> doomed;
  const int count = api.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(page, i));
    pdfium::FS_RECTF r{};
    if (!annot || !api.FPDFAnnot_GetRect(annot.get(), &r)) continue;
    const Box box{std::min(r.left, r.right), std::min(r.bottom, r.top), std::max(r.left, r.right),
                  std::max(r.bottom, r.top)};
    if (overlaps_any(box, areas) && !stays_over_mark(api, document, annot.get(), terms)) doomed.push_back(i);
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

// One page's marks as areas, read before anything changed.
struct MarkedPage {
  std::uint32_t index = 0;
  std::vector<RedactArea> areas;
  engine::PageBox box;
  bool text_cut = false;  // its text was cut in the content stream
  // Every image under its areas can be blackened in the content stream;
  // else PDFium blackens them first.
  bool images_in_stream = false;
  // Its page is as it was read (no step before the cut changed the
  // document): `under` holds.
  bool as_read = true;
  // The ink of its glyphs. What is done to the page before its text is cut
  // keeps each glyph that stays text at its origin, or takes it out of the
  // stream (a picture), so the ink read first holds for the cut.
  GlyphInk ink;
  // What lies under its areas, read with the ink, before anything changed
  // (ObjectsUnder).
  struct ObjectsUnder {
    bool image_or_form = false;  // an image or form under an area, or one without bounds
    bool form = false;           // a form under an area
    bool image = false;          // an image under an area
    bool uncut = false;          // an object other than text, image or form the cut leaves alone
    bool annotations = false;    // the page has annotations
  } under;
};

// What lies under the page's areas (MarkedPage::ObjectsUnder), so that the
// steps before the cut load only the pages they have work on.
MarkedPage::ObjectsUnder objects_under(const Pdfium& api, pdfium::FPDF_PAGE page,
                                       const std::vector<RedactArea>& areas) {
  MarkedPage::ObjectsUnder under;
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object) continue;
    const int type = api.FPDFPageObj_GetType(object);
    const std::optional<Box> bounds = object_bounds(api, object);
    const bool meets = bounds && overlaps_any(*bounds, areas);
    if (type == pdfium::FPDF_PAGEOBJ_IMAGE || type == pdfium::FPDF_PAGEOBJ_FORM) {
      under.image_or_form = under.image_or_form || !bounds || meets;
    }
    if (!meets) continue;
    if (type == pdfium::FPDF_PAGEOBJ_FORM) {
      under.form = true;
    } else if (type == pdfium::FPDF_PAGEOBJ_IMAGE) {
      under.image = true;
    } else if (!cut_in_stream(api, object, false)) {
      under.uncut = true;
    }
  }
  under.annotations = api.FPDFPage_GetAnnotCount(page) > 0;
  return under;
}

// The document's bytes as they are now: those PDFium reads it from while it
// holds nothing beyond them, else PDFium's save of it (into `saved`).
Result<const bridge::Bytes*> current_bytes(const Pdfium& api, engine::EngineDoc& doc, bridge::Bytes& saved) {
  if (const bridge::Bytes* bytes = doc.current_bytes()) return bytes;
  auto written = save::pdfium_save(api, doc);
  if (!written) return written.error();
  saved = std::move(written.value());
  return &saved;
}

// Finds the pages whose images under the areas the cut in the content
// stream blackens (images_in_stream): those without an image or form under
// an area, and those whose images images_cut_in_stream accepts. When qpdf
// cannot read the document as the same pages, PDFium blackens them all.
Result<bridge::Unit> find_images_in_stream(const Pdfium& api, engine::EngineDoc& doc, std::vector<MarkedPage>& pages,
                                           bool as_read) {
  // Only a page with an image or a form under an area is looked at; while
  // the pages are `as_read`, their ObjectsUnder tell which.
  std::vector<MarkedPage*> looked_at;
  for (MarkedPage& marked : pages) {
    bool found = marked.under.image_or_form;
    if (!as_read) {
      auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), marked.index);
      if (!page) return page.error();
      found = objects_under(api, page.value().get(), marked.areas).image_or_form;
    }
    marked.images_in_stream = !found;
    if (found) looked_at.push_back(&marked);
  }
  if (looked_at.empty()) return bridge::Unit{};
  bridge::Bytes saved;
  auto bytes = current_bytes(api, doc, saved);
  if (!bytes) return bytes.error();
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("voorcontrole", reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size(),
                          doc.password() ? doc.password()->c_str() : nullptr);
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
    if (all.size() != static_cast<std::size_t>(doc.page_count())) return bridge::Unit{};
    for (MarkedPage* page : looked_at) {
      page->images_in_stream = images_cut_in_stream(pdf, all.at(page->index), page->areas);
    }
  } catch (const std::exception&) {
    for (MarkedPage* page : looked_at) page->images_in_stream = false;
  }
  return bridge::Unit{};
}

// The document rewritten with qpdf: `change` is given the copy, its pages
// and those of its pages parsed before (none when there are none), and says
// whether it changed something; a changed copy then takes
// the document's place. False when nothing changed: the copy could not be
// read as the same pages, `change` changed nothing, or the copy could not
// be written or read back. `read` as for redact_pages.
template <typename Change>
Result<bool> rewritten_with_qpdf(const Pdfium& api, engine::EngineDoc& doc, Change change, ReadPdf* read) {
  bridge::Bytes saved;
  auto current = current_bytes(api, doc, saved);
  if (!current) return current.error();
  const bridge::Bytes* bytes = *current;
  QpdfReading reading = read ? read->take(doc.current_bytes()) : QpdfReading{};
  bridge::Bytes rewritten;
  // The copy read, changed and written; false when nothing changed.
  const auto rewrite = [&]() -> bool {
    try {
      if (!reading.pdf) {
        // A reading handed on keeps the bytes it reads from, unless they
        // are the source, which the document keeps.
        const bridge::Bytes* from = bytes;
        if (read && from != &doc.source_bytes()) {
          reading.input = std::make_shared<const bridge::Bytes>(*bytes);
          from = reading.input.get();
        }
        reading.pdf = std::make_unique<QPDF>();
        reading.pdf->setSuppressWarnings(true);
        reading.pdf->processMemoryFile("redactie", reinterpret_cast<const char*>(from->data()), from->size(),
                                       doc.password() ? doc.password()->c_str() : nullptr);
      }
      QPDF& pdf = *reading.pdf;
      std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
      if (all.size() != static_cast<std::size_t>(doc.page_count())) return false;
      if (!change(pdf, all, reading.parsed.get())) return false;
      reading.parsed.reset();
      // Only the streams the change wrote are compressed; the others are
      // copied as the file holds them.
      compress_changed_streams(pdf);
      rewritten = lock::write_pdf(pdf, bytes->size() + 65536, [](QPDFWriter&) {});
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  bool changed = rewrite();
  // Bytes PDFium did not write that qpdf read only with warnings (a
  // damaged file taken as the scratch) may be read otherwise by PDFium: the
  // rewrite starts again from PDFium's copy of the document.
  if (bytes != &saved && reading.pdf && reading.pdf->anyWarnings()) {
    auto written = save::pdfium_save(api, doc);
    if (!written) return written.error();
    saved = std::move(written.value());
    bytes = &saved;
    reading = {};
    changed = rewrite();
  }
  if (!changed) return false;
  pdfium::ScopedDocument loaded(api, api.FPDF_LoadMemDocument64(rewritten.data(), rewritten.size(),
                                                                doc.password() ? doc.password()->c_str() : nullptr));
  if (!loaded || api.FPDF_GetPageCount(loaded.get()) != doc.page_count()) return false;
  doc.replace_document(loaded.release(), std::move(rewritten));
  doc.mark_changed_in_bytes();
  if (read) read->give(std::move(reading), doc.current_bytes());
  return true;
}

// The text of the marked pages cut in their content streams (glyph_cut), on
// a copy of the document that then takes its place. A page whose glyphs
// cannot all be placed keeps its stream (text_cut stays false), and so does
// every page when the copy cannot be read as the same pages.
Result<bridge::Unit> cut_text_of_pages(const Pdfium& api, engine::EngineDoc& doc, std::vector<MarkedPage>& pages,
                                       ReadPdf* read) {
  auto cut = rewritten_with_qpdf(
      api, doc,
      [&](QPDF& pdf, std::vector<QPDFPageObjectHelper>& all, PagesParsed* ahead) {
        // The pages' contents, unless they were parsed ahead, are read here
        // and parsed all at once before they are cut one by one.
        std::vector<std::uint32_t> indices;
        for (const MarkedPage& page : pages) indices.push_back(page.index);
        // What was parsed ahead is of this reading, which nothing changed
        // since (a rewrite lets it go).
        std::unique_ptr<PagesParsed> here;
        if (!ahead || ahead->pages != indices) {
          here = parse_pages(pdf, indices);
          ahead = here.get();
        }
        bool any = false;
        FontMetricsCache fonts;
        for (std::size_t p = 0; p < pages.size(); ++p) {
          MarkedPage& page = pages[p];
          std::optional<std::string>& content = ahead->contents[p];
          std::optional<std::vector<ContentItem>>& items = ahead->parsed->items(p);
          page.text_cut = content && items &&
                          cut_page_text(pdf, all.at(page.index), page.areas, &page.ink, &fonts, &*content, &*items);
          any = any || page.text_cut;
        }
        return any;
      },
      read);
  if (!cut) return cut.error();
  // The pages go the other way.
  if (!cut.value()) {
    for (MarkedPage& page : pages) page.text_cut = false;
  }
  return bridge::Unit{};
}

// The plan for what the cut in the content stream does not take care of
// (cut_in_stream, also inside forms), on the page as it is.
Result<std::vector<RedactWork>> plan_others(const Pdfium& api, engine::EngineDoc& doc, const MarkedPage& marked) {
  // Only a form, or an object the cut does not take care of, under an area
  // is planned; a page without one (most pages: text and rules) needs no
  // text page.
  const auto planned = [&](const MarkedPage::ObjectsUnder& under) {
    return under.form || under.uncut || (under.image && !marked.images_in_stream);
  };
  if (marked.as_read && !planned(marked.under)) return std::vector<RedactWork>{};
  auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), marked.index);
  if (!page) return page.error();
  if (!planned(objects_under(api, page.value().get(), marked.areas))) return std::vector<RedactWork>{};
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
  if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
  std::vector<RedactWork> plan;
  const InStream in_stream = [&](pdfium::FPDF_PAGEOBJECT o) { return cut_in_stream(api, o, marked.images_in_stream); };
  for (RedactWork& work :
       plan_redaction(api, doc.document(), page.value().get(), text_page.get(), marked.areas, in_stream)) {
    // A form is planned only for what the cut does not take care of.
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(work.index));
    if ((object && api.FPDFPageObj_GetType(object) == pdfium::FPDF_PAGEOBJ_FORM) ||
        !cut_in_stream(api, object, marked.images_in_stream)) {
      plan.push_back(std::move(work));
    }
  }
  return plan;
}

// The whole plan for a page, on the page as it is.
Result<std::vector<RedactWork>> plan_all(const Pdfium& api, engine::EngineDoc& doc, const MarkedPage& marked) {
  auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), marked.index);
  if (!page) return page.error();
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
  if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
  return plan_redaction(api, doc.document(), page.value().get(), text_page.get(), marked.areas);
}

using Planner = Result<std::vector<RedactWork>> (*)(const Pdfium&, engine::EngineDoc&, const MarkedPage&);

// The forms that `plan` would picture whole are drawn in their pages' own
// content instead (inline_forms), so that of what they draw only the
// objects under a mark that cannot be cut are pictured, and their text
// outside the marks stays text. Forms in forms take a round each, up to a
// few. Whether a page changed.
Result<bool> inline_pictured_forms(const Pdfium& api, engine::EngineDoc& doc,
                                   const std::vector<const MarkedPage*>& pages, Planner plan, ReadPdf* read) {
  constexpr int kRounds = 4;
  bool changed_any = false;
  for (int round = 0; round < kRounds; ++round) {
    // For each page: the ordinals of its forms to draw inline, and how many
    // forms it draws.
    std::vector<std::pair<std::set<std::size_t>, std::size_t>> wanted(pages.size());
    bool any = false;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      std::unordered_map<std::uint32_t, std::size_t> ordinal_of;
      bool under_area = false;  // a form meets an area: the page is planned
      {
        auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), pages[p]->index);
        if (!page) return page.error();
        const int count = api.FPDFPage_CountObjects(page.value().get());
        for (int i = 0; i < count; ++i) {
          pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), i);
          if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_FORM) continue;
          ordinal_of.emplace(static_cast<std::uint32_t>(i), ordinal_of.size());
          const std::optional<Box> bounds = object_bounds(api, object);
          under_area = under_area || (bounds && overlaps_any(*bounds, pages[p]->areas));
        }
      }
      if (!under_area) continue;
      auto works = plan(api, doc, *pages[p]);
      if (!works) return works.error();
      for (const RedactWork& work : *works) {
        const auto found = ordinal_of.find(work.index);
        if (work.action == RedactWork::Action::Rasterise && found != ordinal_of.end()) {
          wanted[p].first.insert(found->second);
        }
      }
      wanted[p].second = ordinal_of.size();
      any = any || !wanted[p].first.empty();
    }
    if (!any) break;
    auto changed = rewritten_with_qpdf(api, doc, [&](QPDF& pdf, std::vector<QPDFPageObjectHelper>& all, PagesParsed*) {
      bool some = false;
      for (std::size_t p = 0; p < pages.size(); ++p) {
        if (wanted[p].first.empty()) continue;
        some = inline_forms(pdf, all.at(pages[p]->index), wanted[p].first, wanted[p].second) || some;
      }
      return some;
    }, read);
    if (!changed) return changed.error();
    if (!changed.value()) break;
    changed_any = true;
  }
  return changed_any;
}

// What PDFium does before the text is cut in the stream: the objects other
// than text, images and drawings along the axes (axis_drawing) under the
// areas (other paths, forms, shadings) get their treatment,
// annotations touching an area go (remove_annotations). The page's content
// is written anew only when such an object is found.
Result<bridge::Unit> redact_other_objects(const Pdfium& api, engine::EngineDoc& doc, const MarkedPage& marked,
                                          const TermRemoval& terms) {
  auto plan = plan_others(api, doc, marked);
  if (!plan) return plan.error();
  if (!plan->empty()) {
    if (auto writable = make_page_writable(api, doc, marked.index, marked.box); !writable) return writable.error();
    // The indices may have moved.
    plan = plan_others(api, doc, marked);
    if (!plan) return plan.error();
    if (auto applied = apply_plan(api, doc, marked.index, *plan, marked.areas, marked.box); !applied) {
      return applied.error();
    }
  }
  if (!marked.under.annotations) return bridge::Unit{};
  auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), marked.index);
  if (!page) return page.error();
  return remove_annotations(api, doc.document(), page.value().get(), marked.areas, terms, &doc);
}

// text_left on the page as it is now. Only the text that may reach an
// area is read (the page is loaded for reading only).
Result<TextLeft> text_left_on(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t index,
                              const std::vector<RedactArea>& areas) {
  auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), index);
  if (!page) return page.error();
  keep_only_text_that_may_reach(api, page.value().get(), areas);
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
  if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
  return text_left(api, text_page.get(), areas);
}

// The whole treatment of a page whose text could not be cut in its stream.
Result<bridge::Unit> redact_through_objects(const Pdfium& api, engine::EngineDoc& doc, const MarkedPage& marked,
                                            const TermRemoval& terms, ReadPdf* read) {
  if (auto inlined = inline_pictured_forms(api, doc, {&marked}, plan_all, read); !inlined) return inlined.error();
  if (auto writable = make_page_writable(api, doc, marked.index, marked.box); !writable) return writable.error();
  auto plan = plan_all(api, doc, marked);
  if (!plan) return plan.error();
  if (auto applied = apply_plan(api, doc, marked.index, *plan, marked.areas, marked.box); !applied) {
    return applied.error();
  }
  auto page = engine::doc_page(api, doc, marked.index);
  if (!page) return page.error();
  page.value().mark_changed();
  if (auto removed = remove_annotations(api, doc.document(), page.value().get(), marked.areas, terms); !removed) {
    return removed.error();
  }
  return draw_black_boxes(api, page.value().get(), marked.areas);
}

// When `read` holds qpdf's reading of `of` and several pages are marked,
// their contents are read and parsed from it (QpdfReading::parsed) on a
// thread of their own, and `read` holds the reading in the making. One page
// is parsed when it is cut, on this thread: parsed beside PDFium's reading
// of it, it slowed that down more than it saved.
void parse_ahead(ReadPdf* read, const bridge::Bytes* of, const std::vector<PageGroup>& groups) {
  std::vector<std::uint32_t> indices;
  for (const PageGroup& group : groups) {
    if (!group.rects.empty()) indices.push_back(group.page);
  }
  if (!read || indices.size() < 2) return;
  QpdfReading reading = read->take(of);
  if (!reading.pdf) return;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The reading stays here until the thread has it.
  auto held = std::make_shared<QpdfReading>(std::move(reading));
  try {
    read->give_pending(std::async(std::launch::async,
                                  [held, indices, stop] {
                                    QpdfReading own = std::move(*held);
                                    try {
                                      own.parsed = parse_pages(*own.pdf, indices, stop.get());
                                    } catch (const std::exception&) {
                                      // The cut parses them itself.
                                    }
                                    return own;
                                  }),
                       stop, of);
  } catch (const std::system_error&) {
    // No thread to be had: the reading is given back as it is.
    read->give(std::move(*held), of);
  }
}

}  // namespace

Result<std::vector<RedactedWord>> redact_pages(const Pdfium& api, engine::EngineDoc& doc,
                                              const std::vector<PageGroup>& groups, ReadPdf* read) {
  std::vector<MarkedPage> pages;
  std::vector<RedactedWord> words;
  // The pages' contents are parsed for their cut while PDFium reads them
  // here.
  parse_ahead(read, doc.current_bytes(), groups);
  for (const PageGroup& group : groups) {
    if (group.rects.empty()) continue;
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), group.page);
    if (!page) return page.error();
    const engine::PageFrame frame = engine::page_frame(api, page.value().get());
    MarkedPage marked;
    marked.index = group.page;
    marked.areas = redact_areas(frame, group.rects, group.hits);
    marked.box = frame.box();
    marked.under = objects_under(api, page.value().get(), marked.areas);
    // The page was loaded for reading: its text far from the marks is not
    // read.
    keep_only_text_near(api, page.value().get(), marked.areas);
    pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
    if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
    const std::vector<std::optional<Box>> boxes = char_boxes(api, text_page.get());
    std::vector<RedactedWord> page_words = redacted_words(api, text_page.get(), marked.areas, boxes);
    marked.ink = read_glyph_ink(api, text_page.get(), marked.areas, boxes);
    words.insert(words.end(), std::make_move_iterator(page_words.begin()), std::make_move_iterator(page_words.end()));
    pages.push_back(std::move(marked));
  }
  if (pages.empty()) return words;
  const TermRemoval terms(engine::significant_terms(words));
  if (auto found = find_images_in_stream(api, doc, pages, true); !found) return found.error();
  {
    // Only a page with a form under an area has forms to draw inline.
    std::vector<const MarkedPage*> with_forms;
    for (const MarkedPage& marked : pages) {
      if (marked.under.form) with_forms.push_back(&marked);
    }
    auto inlined = inline_pictured_forms(api, doc, with_forms, plan_others, read);
    if (!inlined) return inlined.error();
    if (inlined.value()) {
      for (MarkedPage& marked : pages) marked.as_read = false;
      if (auto found = find_images_in_stream(api, doc, pages, false); !found) return found.error();
    }
  }
  for (MarkedPage& marked : pages) {
    // A page changed before may share what it draws with this one.
    marked.as_read = marked.as_read && doc.current_bytes() != nullptr;
    if (auto done = redact_other_objects(api, doc, marked, terms); !done) return done.error();
  }
  if (auto cut = cut_text_of_pages(api, doc, pages, read); !cut) return cut.error();
  for (const MarkedPage& marked : pages) {
    if (marked.text_cut) continue;
    if (auto done = redact_through_objects(api, doc, marked, terms, read); !done) return done.error();
  }
  // A character that still stands under a mark (a font whose widths
  // misplace its glyphs, a code the cut could not place) is taken as by a
  // hand-drawn mark: the page goes through its objects once more, every
  // area taking whatever it touches. What still stands then, or what cannot
  // be placed, fails the redaction: it is never done with a character left
  // under a mark, drawn or found.
  for (MarkedPage& marked : pages) {
    const std::vector<RedactArea> areas = marked.areas;
    auto left = text_left_on(api, doc, marked.index, areas);
    if (!left) return left.error();
    if (left.value() == TextLeft::none) continue;
    for (RedactArea& a : marked.areas) a.hit = false;
    if (auto done = redact_through_objects(api, doc, marked, terms, read); !done) return done.error();
    left = text_left_on(api, doc, marked.index, areas);
    if (!left) return left.error();
    const std::string page = std::to_string(marked.index + 1);
    if (left.value() == TextLeft::under_hit) {
      return EngineError::pdf("de gevonden tekst op pagina " + page + " kan niet worden verwijderd");
    }
    if (left.value() != TextLeft::none) {
      return EngineError::pdf("de tekst onder de markering op pagina " + page + " kan niet worden verwijderd");
    }
  }
  return words;
}

Result<std::vector<RedactedWord>> redact_page(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                             const std::vector<bridge::PdfNormRect>& marks) {
  return redact_pages(api, doc, {PageGroup{page_index, marks}});
}

}  // namespace folvane::redact
