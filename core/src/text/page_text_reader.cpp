/*
 * Copies what PDFium knows of a page's text objects into plain records that outlive the PDFium
 * handles. read_page_text opens the page, then its text page, and returns the first error it
 * meets; read_text_objects then walks the page's objects and object_facts fills one record per
 * text object. Both handles must stay open until the records are complete, since the facts are
 * read through them.
 */
#include "text/page_text_reader.h"

#include "engine/pdfium_failure.h"
#include "folvane/bridge/utf8.h"
#include "text/object_texts.h"

namespace folvane::text {

namespace {

using pdfium::FPDF_FONT;
using pdfium::FPDF_PAGEOBJECT;
using pdfium::Pdfium;

// A text PDFium writes into a caller's buffer after telling its length.
template <class Read>
std::string read_bytes(Read read) {
  // The first call, without a buffer, only asks for the length; the second fills a buffer of that
  // size. If the second answer differs, the result is empty rather than half filled.
  const std::size_t length = read(nullptr, 0);
  if (length == 0) return {};
  std::string buffer(length, '\0');
  if (read(buffer.data(), length) != length) return {};
  return buffer;
}

// A NUL-terminated UTF-8 name; absent when it cannot be read or is not UTF-8.
std::optional<std::string> font_text(size_t (*read)(FPDF_FONT, char*, size_t), FPDF_FONT font) {
  std::string name = read_bytes([&](char* buffer, size_t length) { return read(font, buffer, length); });
  if (name.empty()) return std::nullopt;
  // PDFium counts the closing NUL in the length, so "Arial" arrives as 6 bytes and is cut to 5
  // here.
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  if (!bridge::is_valid_utf8(name)) return std::nullopt;
  return name;
}

FontFacts font_facts(const Pdfium& api, FPDF_FONT font) {
  FontFacts facts;
  if (!font) return facts;
  facts.base_name = font_text(api.FPDFFont_GetBaseFontName, font).value_or("");
  facts.family_name = font_text(api.FPDFFont_GetFamilyName, font);
  // PDFium answers -1 when it cannot tell the flags or the weight. The fact then stays absent;
  // kept as flags, -1 would read as every bit set.
  if (const int flags = api.FPDFFont_GetFlags(font); flags != -1) facts.flags = flags;
  if (const int weight = api.FPDFFont_GetWeight(font); weight != -1) facts.weight = weight;
  facts.embedded = api.FPDFFont_GetIsEmbedded(font) == 1;
  return facts;
}

TextObjectFacts object_facts(const Pdfium& api, FPDF_PAGEOBJECT object, const ObjectTexts& texts,
                             std::uint32_t index) {
  TextObjectFacts o;
  o.object_index = index;
  o.render_mode = api.FPDFTextObj_GetTextRenderMode(object);
  o.text = texts.text_of(object);
  // Each of these facts is set only when its call succeeds. Later, an object without bounds yields
  // no text item, and one without a matrix gets a scaled size of 0.
  if (pdfium::FS_MATRIX m; api.FPDFPageObj_GetMatrix(object, &m)) o.matrix = Matrix{m.a, m.b, m.c, m.d, m.e, m.f};
  if (pdfium::FS_QUADPOINTSF q; api.FPDFPageObj_GetRotatedBounds(object, &q)) {
    o.bounds = Quad{PointF{q.x1, q.y1}, PointF{q.x2, q.y2}, PointF{q.x3, q.y3}, PointF{q.x4, q.y4}};
  }
  if (float size = 0; api.FPDFTextObj_GetFontSize(object, &size)) o.font_size = size;
  if (unsigned r = 0, g = 0, b = 0, a = 0; api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a)) {
    o.fill = std::array<unsigned, 4>{r, g, b, a};
  }
  o.font = font_facts(api, api.FPDFTextObj_GetFont(object));
  return o;
}

}  // namespace

DisplayFrame display_frame(const engine::PageFrame& frame) {
  const engine::PageBox& b = frame.box();
  return DisplayFrame(PageBox{b.x, b.y, b.width, b.height}, frame.rotation());
}

engine::Result<pdfium::ScopedTextPage> load_text_page(const Pdfium& api, pdfium::FPDF_PAGE page) {
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page));
  if (!text_page) return engine::engine_error_from_pdfium("de tekst van de pagina kan niet worden gelezen");
  return text_page;
}

std::vector<TextObjectFacts> read_text_objects(const Pdfium& api, pdfium::FPDF_PAGE page,
                                               pdfium::FPDF_TEXTPAGE text_page) {
  std::vector<TextObjectFacts> objects;
  const ObjectTexts texts(api, text_page);
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) continue;
    // The index counts the skipped objects too: with an image at 0 and a text at 1, the text gets
    // object_index 1.
    objects.push_back(object_facts(api, object, texts, static_cast<std::uint32_t>(i)));
  }
  return objects;
}

engine::Result<PageText> read_page_text(const Pdfium& api, const engine::EngineDoc& doc, bridge::u32 index) {
  auto page = engine::doc_page(api, doc, index);
  if (!page) return page.error();
  auto text_page = load_text_page(api, page.value().get());
  if (!text_page) return text_page.error();
  return PageText{display_frame(engine::page_frame(api, page.value().get())),
                  read_text_objects(api, page.value().get(), text_page.value().get())};
}

}  // namespace folvane::text
