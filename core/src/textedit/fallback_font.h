// The replacement font the application names when a text's own font cannot
// show it: a font file, or one of the twelve standard PDF fonts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "util/expected.h"

namespace folvane::textedit {

struct StandardFont {
  enum Family { helvetica = 0, times = 1, courier = 2 };
  Family family = helvetica;
  bool bold = false;
  bool italic = false;
};
struct FontFile {
  std::string path;
};
using FontChoice = std::variant<FontFile, StandardFont>;

inline constexpr const char* kNoFallbackFont = "geen vervangend lettertype opgegeven";

// A font file when the record names one (its other fields then do not
// count), else the standard family "times", "courier" or, for any other
// text, Helvetica; kNoFallbackFont when it names neither.
util::Expected<FontChoice, std::string> fallback_font_choice(bridge::PdfFallbackFont record);

// The standard font's PDF name, e.g. "Helvetica-BoldOblique".
const char* standard_font_name(const StandardFont& font);

// Loads the chosen font into `document`; the caller owns it (FPDFFont_Close
// before the document closes). A file that cannot be read: a file error
// with its path and the system's description. A font file is cut down to
// the glyphs of `text` when one is given (load_font_program).
engine::Result<pdfium::FPDF_FONT> load_font_into(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                 const FontChoice& choice,
                                                 std::optional<std::string_view> text = std::nullopt);

// A TrueType or OpenType program loaded into `document` as a CID font; the
// caller owns it. With a text, only a subset of the glyphs that text uses
// goes into the document (the whole program when it cannot be cut).
engine::Result<pdfium::FPDF_FONT> load_font_program(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                    const bridge::Bytes& program,
                                                    std::optional<std::string_view> text = std::nullopt);

// load_font_into for the open document, which keeps the font until it closes.
engine::Result<pdfium::FPDF_FONT> load_choice_font(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                   const FontChoice& choice);

}  // namespace folvane::textedit
