#include "edit/add_text.h"

#include <algorithm>
#include <functional>

#include "edit/appended_content.h"
#include "edit/document_font.h"
#include "fonts/font_index.h"
#include "edit/text_fonts.h"
#include "edit/text_layout.h"
#include "edit/upright_placement.h"
#include "engine/open_document.h"
#include "engine/page_tree_check.h"
#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"
#include "pdfium/wide_string.h"
#include "rewrite/page_rewrite.h"
#include "save/pdfium_save.h"
#include "textedit/fallback_font.h"
#include "textedit/glyph_coverage.h"
#include "textedit/line_objects.h"

namespace folvane::edit {
namespace {

using engine::EngineError;
using engine::Result;
using pdfium::FPDF_FONT;
using pdfium::ScopedPageObject;

// The scratch document the new objects are drawn in, with the fonts loaded
// into it, closed before it.
struct Scratch {
  explicit Scratch(const pdfium::Pdfium& api) : api(&api), document(api, api.FPDF_CreateNewDocument()) {}
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    for (FPDF_FONT font : fonts) api->FPDFFont_Close(font);
  }
  const pdfium::Pdfium* api;
  pdfium::ScopedDocument document;
  std::vector<FPDF_FONT> fonts;
};

// A font loaded for this call into the scratch document: only the glyphs
// of the text.
Result<FPDF_FONT> load_font_program(const pdfium::Pdfium& api, Scratch& scratch, const bridge::Bytes& program,
                                    std::string_view text) {
  auto font = textedit::load_font_program(api, scratch.document.get(), program, text);
  if (font) scratch.fonts.push_back(font.value());
  return font;
}

// The font of rules 2 to 4: a font file, an installed fallback family, or a
// standard font.
Result<FPDF_FONT> load_new_font(const pdfium::Pdfium& api, Scratch& scratch, const TextRequest& r,
                                const std::string& joined) {
  switch (choose_font_source(false, r.font_file.has_value(), joined)) {
    case FontSource::font_file: {
      auto program = engine::read_whole_file(*r.font_file);
      if (!program) return program.error();
      return load_font_program(api, scratch, program.value(), joined);
    }
    case FontSource::fallback_family:
      for (std::string_view family : kFallbackFamilies) {
        const auto match = fonts::font_index("", family, r.bold, r.italic);
        if (!match) continue;
        auto program = engine::read_whole_file(match->path);
        if (!program) {
          // Only the system's description: the user never chose this file.
          const std::string& detail = program.error().detail();
          return EngineError::file(detail.substr(std::min(detail.size(), match->path.size() + 2)));
        }
        return load_font_program(api, scratch, program.value(), joined);
      }
      return EngineError::pdf("geen lettertype gevonden voor deze tekens");
    case FontSource::document_font:
    case FontSource::standard_font:
      break;
  }
  FPDF_FONT font = api.FPDFText_LoadStandardFont(scratch.document.get(),
                                                 standard_font_name(r.builtin, r.bold, r.italic).c_str());
  if (!font) return engine::engine_error_from_pdfium("standaardlettertype kan niet worden geladen");
  scratch.fonts.push_back(font);
  return font;
}

// One new object, and the line a text object shows.
struct NewObject {
  ScopedPageObject object;
  std::optional<std::string> text;
};

struct LineObject {
  std::size_t line = 0;  // position in the request's lines
  ScopedPageObject object;
  // Its displayed horizontal extent, for the underline; nothing when PDFium
  // cannot measure it.
  std::optional<std::pair<float, float>> extent;
  std::string text;  // as written
};

// Whether every corner of a line's underline bar can be written.
bool writable_bar(const engine::PageFrame& frame, float left, float right, const UnderlineBar& bar) {
  for (const engine::PagePoint p : displayed_corners(frame, left, bar.top, right, bar.bottom)) {
    if (!engine::writable_number(p.x) || !engine::writable_number(p.y)) return false;
  }
  return true;
}

// The underline bar under one line, as a filled path in user space.
Result<ScopedPageObject> underline_path(const pdfium::Pdfium& api, const engine::PageFrame& frame, float left,
                                        float right, const UnderlineBar& bar, Rgba8 colour) {
  const auto c = displayed_corners(frame, left, bar.top, right, bar.bottom);
  ScopedPageObject path(api, api.FPDFPageObj_CreateNewPath(c[0].x, c[0].y));
  const bool built = path && api.FPDFPath_MoveTo(path.get(), c[0].x, c[0].y) &&
                     api.FPDFPageObj_SetFillColor(path.get(), colour.r, colour.g, colour.b, colour.a) &&
                     api.FPDFPath_SetDrawMode(path.get(), pdfium::FPDF_FILLMODE_WINDING, false) &&
                     api.FPDFPath_LineTo(path.get(), c[1].x, c[1].y) && api.FPDFPath_LineTo(path.get(), c[2].x, c[2].y) &&
                     api.FPDFPath_LineTo(path.get(), c[3].x, c[3].y) && api.FPDFPath_Close(path.get());
  if (!built) return engine::engine_error_from_pdfium("onderstreping kan niet worden getekend");
  return path;
}

// The displayed horizontal extent of an inserted object, or nothing when
// PDFium cannot measure it.
std::optional<std::pair<float, float>> displayed_extent(const pdfium::Pdfium& api, const engine::PageFrame& frame,
                                                        pdfium::FPDF_PAGEOBJECT object) {
  float l = 0, b = 0, r = 0, t = 0;
  if (!api.FPDFPageObj_GetBounds(object, &l, &b, &r, &t)) return std::nullopt;
  float lo = 0, hi = 0;
  bool first = true;
  for (const engine::PagePoint p : {engine::PagePoint{l, b}, {l, t}, {r, t}, {r, b}}) {
    const float x = frame.to_display(p).x;
    lo = first ? x : std::min(lo, x);
    hi = first ? x : std::max(hi, x);
    first = false;
  }
  return std::make_pair(lo, hi);
}

// The text objects of the request in `font`, then the underline bars, all
// made in `document`; checked before the page is touched.
Result<std::vector<NewObject>> text_objects(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                            const TextRequest& r, const engine::PageFrame& frame, FPDF_FONT font) {
  const float box_left = r.x * frame.display_width();
  const float box_top = r.y * frame.display_height();
  std::vector<LineObject> lines;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const auto text = written_line(r.lines[i]);
    if (!text) continue;
    ScopedPageObject object(api, api.FPDFPageObj_CreateTextObj(document, font, r.size));
    if (!object) return engine::engine_error_from_pdfium("tekstobject kan niet worden gemaakt");
    const std::vector<unsigned short> wide = pdfium::wide_string(*text);
    if (!api.FPDFText_SetText(object.get(), wide.data())) {
      return engine::engine_error_from_pdfium("tekst kan niet worden gezet");
    }
    const float baseline_y = baseline_from_top(box_top, r.baseline, r.line_height, i);
    const engine::Affine m = upright_matrix(frame, engine::DisplayPoint{box_left, baseline_y});
    if (!engine::writable_number(r.size) || !engine::writable_number(m.e) || !engine::writable_number(m.f)) {
      return EngineError::pdf(engine::kInvalidPosition);
    }
    api.FPDFPageObj_Transform(object.get(), m.a, m.b, m.c, m.d, m.e, m.f);
    if (!api.FPDFPageObj_SetFillColor(object.get(), r.colour.r, r.colour.g, r.colour.b, r.colour.a)) {
      return engine::engine_error_from_pdfium("tekstkleur kan niet worden gezet");
    }
    LineObject line{i, std::move(object), std::nullopt, std::string(*text)};
    if (r.underline) {
      // Inserting the object does not move it: its extent is measured here.
      line.extent = displayed_extent(api, frame, line.object.get());
      if (line.extent &&
          !writable_bar(frame, line.extent->first, line.extent->second, underline_bar(baseline_y, r.size))) {
        return EngineError::pdf(engine::kInvalidPosition);
      }
    }
    lines.push_back(std::move(line));
  }
  std::vector<NewObject> objects;
  for (const LineObject& line : lines) {
    if (!line.extent) continue;
    const float baseline_y = baseline_from_top(box_top, r.baseline, r.line_height, line.line);
    auto bar = underline_path(api, frame, line.extent->first, line.extent->second, underline_bar(baseline_y, r.size),
                              r.colour);
    if (!bar) return bar.error();
    objects.push_back(NewObject{std::move(bar.value()), std::nullopt});
  }
  std::vector<NewObject> texts;
  for (LineObject& line : lines) texts.push_back(NewObject{std::move(line.object), std::move(line.text)});
  for (NewObject& bar : objects) texts.push_back(std::move(bar));
  return texts;
}

// The new objects drawn on a page of their own in the scratch document and
// written; `font` makes the font there (given the scratch). The texts the
// drawing's objects show, in order, go to `texts`.
using FontMaker = std::function<Result<FPDF_FONT>(Scratch&)>;
Result<bridge::Bytes> drawn_objects(const pdfium::Pdfium& api, Scratch& scratch, std::uint32_t page,
                                    const TextRequest& r, const engine::PageFrame& frame, const FontMaker& font,
                                    std::vector<std::optional<std::string>>& texts) {
  {
    auto made = font(scratch);
    if (!made) return made.error();
    engine::LoadedPage drawn(api, api.FPDFPage_New(scratch.document.get(), static_cast<int>(page), 612, 792));
    if (!drawn.get()) return engine::engine_error_from_pdfium("kladpagina kan niet worden gemaakt");
    auto objects = text_objects(api, scratch.document.get(), r, frame, made.value());
    if (!objects) return objects.error();
    for (NewObject& o : objects.value()) {
      texts.push_back(std::move(o.text));
      api.FPDFPage_InsertObject(drawn.get(), o.object.release());
    }
    if (!drawn.generate_content()) return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
  }
  return save::pdfium_save(api, scratch.document.get(), 1 << 16);
}

// The refusal of text that could not be appended: the page-reading check's
// when PDFium reads a page otherwise than the file holds it (the appended
// text cannot be read back then), else that the page's content would be lost.
EngineError not_appended(const pdfium::Pdfium& api, const engine::EngineDoc& doc) {
  if (auto checked = save::pdfium_save(api, doc); !checked) return checked.error();
  return EngineError::pdf(rewrite::kContentWouldBeLost);
}

}  // namespace

Result<bridge::Unit> add_text(const pdfium::Pdfium& api, engine::EngineDoc& doc, const TextRequest& r) {
  if (auto refused = engine::structure_refusal(api, doc, kAddTextRefused)) return *refused;
  engine::PageFrame frame({}, 0);
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), r.page);
    if (!page) return page.error();
    frame = engine::page_frame(api, page.value().get());
  }

  std::string joined;
  for (const std::string& line : r.lines) joined += line;

  // Rule 1, the document's own font, when it can show the text and its
  // lines read back; otherwise the later rules.
  if (r.doc_font) {
    std::optional<FoundFont> found = find_document_font(api, doc.document(), *r.doc_font);
    if (found && textedit::font_covers_text(api, doc, found->font, joined)) {
      ScratchDrawing drawing;
      drawing.own_font = *r.doc_font;
      drawing.own_font_page = static_cast<std::uint32_t>(found->page_index);
      found.reset();
      std::vector<std::optional<std::string>> texts;
      {
        Scratch scratch(api);
        if (!scratch.document) return engine::engine_error_from_pdfium("kladdocument kan niet worden gemaakt");
        // The font's page beside the new one, so that the font is found
        // there: the new content names the document's own font object.
        const int font_page = static_cast<int>(drawing.own_font_page);
        if (!api.FPDF_ImportPagesByIndex(scratch.document.get(), doc.document(), &font_page, 1, 0)) {
          return engine::engine_error_from_pdfium("pagina kan niet worden gekopieerd");
        }
        std::optional<FoundFont> own;
        auto bytes = drawn_objects(api, scratch, 1, r, frame,
                                   [&](Scratch& s) -> Result<FPDF_FONT> {
                                     own = find_document_font(api, s.document.get(), *r.doc_font);
                                     if (!own) return EngineError::pdf(rewrite::kContentWouldBeLost);
                                     return own->font;
                                   },
                                   texts);
        own.reset();
        if (!bytes) return bytes.error();
        drawing.bytes = std::move(bytes.value());
      }
      drawing.page = 1;
      auto done = append_drawing(api, doc, r.page, drawing, texts);
      if (!done) return done.error();
      if (done.value() == Appended::done) return bridge::Unit{};
      if (done.value() == Appended::not_written) return not_appended(api, doc);
    }
  }

  ScratchDrawing drawing;
  std::vector<std::optional<std::string>> texts;
  {
    Scratch scratch(api);
    if (!scratch.document) return engine::engine_error_from_pdfium("kladdocument kan niet worden gemaakt");
    auto bytes = drawn_objects(
        api, scratch, 0, r, frame, [&](Scratch& s) { return load_new_font(api, s, r, joined); }, texts);
    if (!bytes) return bytes.error();
    drawing.bytes = std::move(bytes.value());
  }
  auto done = append_drawing(api, doc, r.page, drawing, texts);
  if (!done) return done.error();
  switch (done.value()) {
    case Appended::done: return bridge::Unit{};
    case Appended::not_written: return not_appended(api, doc);
    case Appended::text_not_shown: break;
  }
  return EngineError::pdf(textedit::kReplacementCannotShow);
}

}  // namespace folvane::edit
