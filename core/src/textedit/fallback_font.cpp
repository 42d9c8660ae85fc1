/*
 * Turns a fallback font record into a choice between a standard font and a font file, and loads
 * that choice into a PDFium document. fallback_font_choice decides, load_font_into branches on the
 * kind, and load_font_program takes the file's bytes, cut down to the given text where that works.
 * A handle from load_font_into is left to its caller, while load_choice_font passes it on to the
 * EngineDoc.
 */
#include "textedit/fallback_font.h"

#include "engine/open_document.h"
#include "engine/pdfium_failure.h"
#include "fonts/font_subset.h"

namespace folvane::textedit {

util::Expected<FontChoice, std::string> fallback_font_choice(bridge::PdfFallbackFont record) {
  if (record.fontFile) return FontChoice{FontFile{std::move(*record.fontFile)}};
  if (!record.builtin) return std::string(kNoFallbackFont);
  StandardFont font;
  // Any builtin name other than courier and times ends up as Helvetica, not as an error.
  font.family = *record.builtin == "courier" ? StandardFont::courier
                : *record.builtin == "times" ? StandardFont::times
                                             : StandardFont::helvetica;
  font.bold = record.bold;
  font.italic = record.italic;
  return FontChoice{font};
}

const char* standard_font_name(const StandardFont& font) {
  static constexpr const char* kNames[12] = {
      "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
      "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
  const int base = font.family == StandardFont::times ? 0 : font.family == StandardFont::helvetica ? 4 : 8;
  // Each family takes four slots in the order plain, bold, italic, bold italic: bold italic
  // Courier is 8 + 1 + 2 = 11, the last name.
  return kNames[base + (font.bold ? 1 : 0) + (font.italic ? 2 : 0)];
}

engine::Result<pdfium::FPDF_FONT> load_font_into(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                 const FontChoice& choice, std::optional<std::string_view> text) {
  if (const auto* standard = std::get_if<StandardFont>(&choice)) {
    pdfium::FPDF_FONT font = api.FPDFText_LoadStandardFont(document, standard_font_name(*standard));
    if (!font) return engine::engine_error_from_pdfium("standaardlettertype kan niet worden geladen");
    return font;
  }
  auto program = engine::read_whole_file(std::get<FontFile>(choice).path);
  if (!program) return program.error();
  return load_font_program(api, document, program.value(), text);
}

engine::Result<pdfium::FPDF_FONT> load_font_program(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                    const bridge::Bytes& program, std::optional<std::string_view> text) {
  std::optional<bridge::Bytes> subset;
  if (text) {
    // A failed cut is not an error: subset stays empty and the whole program is loaded.
    if (auto cut = fonts::subset_font_program(program, *text)) subset = std::move(cut.value());
  }
  const bridge::Bytes& loaded = subset ? *subset : program;
  if (loaded.size() > UINT32_MAX) return engine::engine_error_from_pdfium("lettertype is te groot");
  // The final 1 asks for a CID font, whose codes are not limited to one byte. The check above
  // keeps the cast to 32 bits from truncating the size.
  pdfium::FPDF_FONT font = api.FPDFText_LoadFont(document, loaded.data(), static_cast<std::uint32_t>(loaded.size()),
                                                 pdfium::FPDF_FONT_TRUETYPE, 1);
  if (!font) return engine::engine_error_from_pdfium("lettertype kan niet worden geladen");
  return font;
}

engine::Result<pdfium::FPDF_FONT> load_choice_font(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                   const FontChoice& choice) {
  auto font = load_font_into(api, doc.document(), choice);
  if (font) doc.adopt_font(font.value());
  return font;
}

}  // namespace folvane::textedit
