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
#include "redact/form_inlining.h"
#include "contentcut/rewrite_step.h"
#include "redact/area_cut.h"
#include "redact/glyph_ink.h"
#include "redact/hit_rule.h"
#include "redact/kept_links.h"
#include "redact/object_treatment.h"
#include "redact/read_pdf.h"
#include "redact/redact_pixels.h"
#include "redact/text_near_areas.h"
#include "redact/vertical_words.h"
#include "rewrite/page_rewrite.h"
#include "save/pdfium_save.h"

namespace folvane::redact {
namespace {

using contentcut::PagesParsed;
using contentcut::parse_pages;
using engine::EngineError;
using engine::Result;
using pdfium::Pdfium;

// One page's marks as areas, read before anything changed.
struct MarkedPage {
  std::uint32_t index = 0;
  std::vector<RedactArea> areas;
  engine::PageBox box;
  bool text_cut = false;  // its text was cut in the content stream
  // What the content walk found under its areas that the cut left or PDFium
  // cannot take (cut_page_text): the redaction is refused.
  TextLeft left_by_walk = TextLeft::none;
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
    bool annotations = false;    // an annotation's rectangle overlaps an area
  } under;
  // The words its areas cover in vertical writing, which PDFium does not
  // list (vertical_words_under), read before the cut.
  std::vector<RedactedWord> vertical_words;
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
  under.annotations = annotations_meet(api, page, areas);
  return under;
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
  auto bytes = contentcut::document_bytes(api, doc, saved);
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

// The document rewritten with qpdf (contentcut::rewrite_document) by
// `change`, which touches only the pages `update_of` (when given); `read`
// as for redact_pages.
template <typename Change>
Result<bool> rewritten_with_qpdf(const Pdfium& api, engine::EngineDoc& doc, Change change, ReadPdf* read,
                                 const std::vector<std::uint32_t>* update_of = nullptr) {
  contentcut::RewriteStep step;
  step.change = change;
  step.read = read;
  step.update_of = update_of;
  step.name = "redactie";
  return contentcut::rewrite_document(api, doc, step);
}

// The text of the marked pages cut in their content streams (glyph_cut), on
// a copy of the document that then takes its place. A page whose glyphs
// cannot all be placed keeps its stream (text_cut stays false), and so does
// every page when the copy cannot be read as the same pages.
Result<bridge::Unit> cut_text_of_pages(const Pdfium& api, engine::EngineDoc& doc, std::vector<MarkedPage>& pages,
                                       ReadPdf* read) {
  std::vector<std::uint32_t> indices;
  for (const MarkedPage& page : pages) indices.push_back(page.index);
  auto cut = rewritten_with_qpdf(
      api, doc,
      [&](QPDF& pdf, std::vector<QPDFPageObjectHelper>& all, PagesParsed* ahead) {
        // The pages' contents, unless they were parsed ahead, are read here
        // and parsed all at once before they are cut one by one.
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
          page.vertical_words = vertical_words_under(pdf, all.at(page.index), page.areas, page.ink, &fonts);
          page.text_cut = content && items &&
                          cut_page_text(pdf, all.at(page.index), page.areas, &page.ink, &fonts, &*content, &*items,
                                        &page.left_by_walk);
          any = any || page.text_cut;
        }
        return any;
      },
      read, &indices);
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

// The refusal of a redaction that leaves text under a mark on the page.
EngineError text_left_error(std::uint32_t index, TextLeft left) {
  const std::string page = std::to_string(index + 1);
  if (left == TextLeft::under_hit) {
    return EngineError::pdf("de gevonden tekst op pagina " + page + " kan niet worden verwijderd");
  }
  return EngineError::pdf("de tekst onder de markering op pagina " + page + " kan niet worden verwijderd");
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
  std::optional<TermRemoval> terms(std::in_place, engine::significant_terms(words));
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
    if (auto done = redact_other_objects(api, doc, marked, *terms); !done) return done.error();
  }
  if (auto cut = cut_text_of_pages(api, doc, pages, read); !cut) return cut.error();
  // The words of vertical writing are known once the cut has read the pages.
  std::size_t vertical = 0;
  for (MarkedPage& marked : pages) {
    vertical += marked.vertical_words.size();
    words.insert(words.end(), std::make_move_iterator(marked.vertical_words.begin()),
                 std::make_move_iterator(marked.vertical_words.end()));
  }
  if (vertical > 0) terms.emplace(engine::significant_terms(words));
  for (const MarkedPage& marked : pages) {
    if (marked.left_by_walk != TextLeft::none) return text_left_error(marked.index, marked.left_by_walk);
  }
  for (const MarkedPage& marked : pages) {
    if (marked.text_cut) continue;
    if (auto done = redact_through_objects(api, doc, marked, *terms, read); !done) return done.error();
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
    if (auto done = redact_through_objects(api, doc, marked, *terms, read); !done) return done.error();
    left = text_left_on(api, doc, marked.index, areas);
    if (!left) return left.error();
    if (left.value() != TextLeft::none) return text_left_error(marked.index, left.value());
  }
  return words;
}

Result<std::vector<RedactedWord>> redact_page(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                             const std::vector<bridge::PdfNormRect>& marks) {
  return redact_pages(api, doc, {PageGroup{page_index, marks}});
}

}  // namespace folvane::redact
