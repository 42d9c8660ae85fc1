/*
 * Turns recognised words into invisible text objects on a PDF page. A word first loses the
 * characters the font cannot show, then its box is converted from fractions of the displayed page
 * to points and a baseline start in user space. The object is created at the origin, inserted,
 * measured, and only then stretched, turned and moved, since the measuring relies on the
 * unstretched object. Words with no text left or no usable box are skipped without an error, so
 * the count returned can be lower than the number given.
 */
#include "ocr/text_layer.h"

#include <cmath>
#include <utility>

#include "engine/engine_requests.h"
#include "engine/pdfium_failure.h"
#include "pdfium/wide_string.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::ocr {
namespace {

using bridge::u32;
using engine::Result;

constexpr float kMinBoxPoints = 0.5f;
constexpr float kMinMeasuredWidth = 0.1f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kInvisibleRenderMode = 3;

// Windows-1252's characters at 0x80 to 0x9F: the standard font's encoding
// has them besides Latin-1.
constexpr char32_t kWinAnsiExtras[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                       0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

// Control characters, tabs and line breaks fail both ranges, as does 0x7F to 0x9F; the euro sign,
// 0x20AC, passes through the table.
bool placeable(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return true;
  for (char32_t extra : kWinAnsiExtras) {
    if (c == extra) return true;
  }
  return false;
}

// The width the word's characters take up side by side (their advances),
// at the origin and before any stretch: stretched to the box, the word's
// characters fill it from its left to its right edge, so text extraction
// sees the gap to the next word that the picture has. The object's bounds
// when a width is unknown; 0 when those cannot be read either.
float advance_width(const pdfium::Pdfium& api, pdfium::FPDF_FONT font, pdfium::FPDF_PAGEOBJECT object,
                    std::string_view text, float size) {
  float total = 0;
  for (std::size_t i = 0; i < text.size();) {
    float width = 0;
    // One unusable width discards the running total, so advances and object bounds are never mixed
    // in one measure.
    if (!api.FPDFFont_GetGlyphWidth(font, static_cast<std::uint32_t>(util::next_code_point(text, i)), size, &width) ||
        !std::isfinite(width)) {
      float left = 0, bottom = 0, right = 0, top = 0;
      return api.FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top) ? right - left : 0.0f;
    }
    total += width;
  }
  return total;
}

}  // namespace

// Dropping comes before trimming because it can expose a space: an unsupported symbol followed by
// " abc" leaves " abc", which becomes "abc".
std::string placeable_text(std::string_view word) {
  std::string kept;
  for (std::size_t i = 0; i < word.size();) {
    const char32_t c = util::next_code_point(word, i);
    if (placeable(c)) util::append_utf8(kept, c);
  }
  return std::string(util::trim_whitespace(kept));
}

std::optional<WordGeometry> word_geometry(const bridge::PdfRecognizedText& word, const engine::PageBox& box, int turns) {
  // The box is that of the unturned page, so a quarter turn swaps its sides: a 600 by 800 box is
  // displayed 800 wide and 600 high.
  const bool sideways = turns == 1 || turns == 3;
  const float wd = sideways ? box.height : box.width;
  const float hd = sideways ? box.width : box.height;
  WordGeometry g;
  g.width = word.w * wd;
  g.height = word.h * hd;
  // Written this way round, a box whose size is not a number is skipped too.
  if (!(g.width >= kMinBoxPoints && g.height >= kMinBoxPoints)) return std::nullopt;
  // A box 18 points high gives font size 20, and the baseline then lies 0.2 × 20 = 4 points above
  // the bottom of the box.
  g.font_size = g.height / 0.9f;
  const float v = word.y + word.h - 0.2f * g.font_size / hd;
  const float x = word.x;
  float px = x, py = v;
  // Maps the displayed point back to the unturned page, both measured from the top left. With one
  // turn, x 0.1 and v 0.3 become px 0.3 and py 0.9; on a 600 by 800 box at the origin the baseline
  // starts at (180, 80), as user space counts upwards.
  switch (turns) {
    case 1: px = v, py = 1 - x; break;
    case 2: px = 1 - x, py = 1 - v; break;
    case 3: px = 1 - v, py = x; break;
    default: break;
  }
  g.baseline_start = {box.x + px * box.width, box.y + (1 - py) * box.height};
  if (!engine::writable_number(g.width) || !engine::writable_number(g.font_size) ||
      !engine::writable_number(g.baseline_start.x) || !engine::writable_number(g.baseline_start.y)) {
    return std::nullopt;
  }
  return g;
}

Result<u32> ocr_text_layer(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page,
                           const std::vector<bridge::PdfRecognizedText>& words, const std::vector<bool>& spaced) {
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  engine::LoadedPage& target = loaded.value();
  const engine::PageFrame frame = engine::page_frame(api, target.get());
  const int turns = frame.rotation();
  // One turn gives about 1.5708, a counterclockwise quarter turn in user space, which cancels the
  // clockwise turn of the displayed page.
  const float theta = static_cast<float>(turns * 90) * kDegreesToRadians;
  const double cos_t = static_cast<double>(std::cos(theta));
  const double sin_t = static_cast<double>(std::sin(theta));

  pdfium::FPDF_FONT font = nullptr;
  u32 placed = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bridge::PdfRecognizedText& word = words[i];
    const std::string text = placeable_text(word.text);
    if (text.empty()) continue;
    const auto g = word_geometry(word, frame.box(), turns);
    if (!g) continue;
    if (font == nullptr) {
      // Loaded at the first word that can be placed, then reused for the rest.
      font = api.FPDFText_LoadStandardFont(doc.document(), "Helvetica");
      if (font == nullptr) return engine::engine_error_from_pdfium("standaardlettertype kan niet worden geladen");
      doc.adopt_font(font);
    }
    pdfium::ScopedPageObject object(api, api.FPDFPageObj_CreateTextObj(doc.document(), font, g->font_size));
    if (!object) return engine::engine_error_from_pdfium("tekstobject kan niet worden gemaakt");
    const auto wide = pdfium::wide_string(text);
    if (!api.FPDFText_SetText(object.get(), wide.data())) {
      return engine::engine_error_from_pdfium("tekst kan niet worden gezet");
    }
    if (!api.FPDFTextObj_SetTextRenderMode(object.get(), kInvisibleRenderMode)) {
      return engine::engine_error_from_pdfium("onzichtbare tekst kan niet worden ingesteld");
    }
    api.FPDFPage_InsertObject(target.get(), object.get());
    // The page owns the object from here on; without the release the guard would destroy it while
    // the page still holds it.
    pdfium::FPDF_PAGEOBJECT inserted = object.release();
    target.mark_changed();

    const float measured = advance_width(api, font, inserted, text, g->font_size);
    // A box of 60 points around advances of 48 gives 1.25. A measure near zero keeps the natural
    // width instead of dividing by it.
    const float stretch = measured > kMinMeasuredWidth ? g->width / measured : 1.0f;
    // A list shorter than the words is allowed; the missing entries count as false.
    if (i < spaced.size() && spaced[i]) {
      // Measured without it: the word's own glyphs fill the box.
      const auto with_space = pdfium::wide_string(text + " ");
      if (!api.FPDFText_SetText(inserted, with_space.data())) {
        return engine::engine_error_from_pdfium("tekst kan niet worden gezet");
      }
    }
    // The order matters: stretching after the turn would skew sideways text, and moving first
    // would let the stretch and turn shift the start point.
    api.FPDFPageObj_Transform(inserted, stretch, 0, 0, 1, 0, 0);
    if (turns != 0) api.FPDFPageObj_Transform(inserted, cos_t, sin_t, -sin_t, cos_t, 0, 0);
    api.FPDFPageObj_Transform(inserted, 1, 0, 0, 1, g->baseline_start.x, g->baseline_start.y);
    ++placed;
  }
  if (placed > 0 && !target.generate_content()) {
    return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
  }
  return placed;
}

Result<u32> write_text_layer_job(u32 doc, u32 page, std::vector<bridge::PdfRecognizedText> words,
                                 std::vector<bool> spaced) {
  // The lists are moved into the job, since ocr_text_layer only borrows them by reference.
  return engine::with_document(
      doc, [page, words = std::move(words), spaced = std::move(spaced)](engine::EngineDoc& d, const pdfium::Pdfium& api) {
        return ocr_text_layer(api, d, page, words, spaced);
      });
}

}  // namespace folvane::ocr
