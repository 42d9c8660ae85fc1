/*
 * Has PDFium write words as text objects on a scratch copy of a page, then reads the saved copy
 * twice: through PDFium to see whether each word survived, and through qpdf to get its character
 * codes. Both readings match results to words by position, counted from the end, so the order of
 * insertion must stay the order of the pieces. encode_in_font runs this in the text's own font
 * first and, where that falls short, in the replacement, and records per line which result counts.
 */
#include "textedit/line_encoding.h"

#include <algorithm>
#include <cmath>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "contentcut/content_items.h"
#include "contentcut/font_metrics.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "rewrite/object_snapshot.h"
#include "save/pdfium_save.h"
#include "textedit/fallback_font.h"

namespace folvane::textedit {
namespace {

using engine::EngineError;
using engine::Result;

// Closes the page on early returns too; a page that failed to load is left alone.
struct ClosePage {
  const pdfium::Pdfium* api;
  pdfium::FPDF_PAGE page;
  ~ClosePage() {
    if (page) api->FPDF_ClosePage(page);
  }
};

// Stays null when the font is borrowed from a text object, since only a font loaded by the caller
// may be closed here.
struct CloseFont {
  const pdfium::Pdfium* api;
  pdfium::FPDF_FONT font = nullptr;
  ~CloseFont() {
    if (font) api->FPDFFont_Close(font);
  }
};

// The shown bytes of every text-showing operator of the content, in order,
// each with the font resource name it is shown in.
struct Shown {
  std::string font;
  std::string bytes;
};
std::optional<std::vector<Shown>> shown_strings(QPDF& pdf, const std::string& content) {
  auto items = contentcut::parse_content_items(content);
  if (!items) return std::nullopt;
  std::vector<Shown> out;
  std::vector<contentcut::ContentObject> operands;
  std::string font;
  for (const contentcut::ContentItem& item : *items) {
    if (!item.object.isOperator()) {
      operands.push_back(item.object);
      continue;
    }
    const std::string op = item.object.getOperatorValue();
    // The name holds for the showing operators that follow, until the next Tf.
    if (op == "Tf" && operands.size() == 2 && operands[0].isName()) font = operands[0].getName();
    if ((op == "Tj" || op == "'") && operands.size() == 1 && operands[0].isString()) {
      // Word and character spacing come before the string of this operator, so the text is its
      // third operand.
      out.push_back({font, operands[0].getStringValue()});
    } else if (op == "\"" && operands.size() == 3 && operands[2].isString()) {
      out.push_back({font, operands[2].getStringValue()});
    } else if (op == "TJ" && operands.size() == 1 && operands[0].isArray()) {
      Shown shown{font, {}};
      // Numbers in the array only shift the position and are dropped: [(Wo) -20 (rd)] gives "Word"
      // as one entry.
      for (const contentcut::ContentObject& part : operands[0].getArrayAsVector()) {
        if (part.isString()) shown.bytes += part.getStringValue();
      }
      out.push_back(std::move(shown));
    }
    operands.clear();
  }
  return out;
}

// The advance all glyphs of a fixed-pitch face share, in thousandths: the
// font lists at least three widths and every one that is not 0 is equal.
std::optional<double> fixed_pitch_cell(const contentcut::FontMetrics& metrics) {
  std::optional<double> cell;
  std::size_t listed = 0;
  for (const auto& [code, width] : metrics.widths) {
    // Zero widths neither count nor disagree: 600, 0, 600, 600 is fixed pitch, while 600, 600
    // alone is too few to tell.
    if (width == 0) continue;
    if (cell && std::fabs(*cell - width) > 1e-6) return std::nullopt;
    cell = width;
    ++listed;
  }
  if (listed < 3) return std::nullopt;
  // `scale` turns listed widths into parts of the size: 600 at a scale of 0.001 gives a cell of
  // 600 thousandths.
  return *cell * metrics.scale * 1000;
}

}  // namespace

// "a  b" gives "a", "", "b", and an empty line gives one empty word, so joining the words with
// single spaces restores the line.
std::vector<std::string> line_words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t from = 0;
  while (true) {
    const std::size_t space = line.find(' ', from);
    words.push_back(line.substr(from, space == std::string::npos ? std::string::npos : space - from));
    if (space == std::string::npos) break;
    from = space + 1;
  }
  return words;
}

// Failures up to and including the save are returned as errors. Failures in reading the saved
// bytes back give none, which encode_in_font takes as "this font will not do" rather than as a
// reason to stop.
Result<std::optional<EncodedLines>> encode_lines(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                 std::uint32_t page_index, const LineFont& font,
                                                 const LineMaker& make, const LineFilter& wanted) {
  if (auto refused = engine::structure_refusal(api, doc, kTextEditRefused)) return *refused;
  EncodedLines out;
  std::vector<std::string> pieces;  // the words written, then the space
  std::vector<std::size_t> piece_line;  // per word written, its line
  {
    pdfium::ScopedDocument scratch(api, api.FPDF_CreateNewDocument());
    if (!scratch) return engine::engine_error_from_pdfium("kladdocument kan niet worden gemaakt");
    // Declared after `scratch` and so destroyed before it: the font must be closed while its
    // document is still open.
    CloseFont loaded{&api};
    const int imported = static_cast<int>(page_index);
    if (!api.FPDF_ImportPagesByIndex(scratch.get(), doc.document(), &imported, 1, 0)) {
      return engine::engine_error_from_pdfium("pagina kan niet worden gekopieerd");
    }
    {
      ClosePage copy{&api, api.FPDF_LoadPage(scratch.get(), 0)};
      if (!copy.page) return engine::engine_error_from_pdfium("kopie van de pagina kan niet worden geladen");
      pdfium::FPDF_FONT used = nullptr;
      if (font.replacement) {
        auto replacement = load_font_into(api, scratch.get(), *font.replacement, font.text);
        if (!replacement) return replacement.error();
        used = loaded.font = replacement.value();
      } else {
        // The object's number comes from the original page, so this relies on the copy listing its
        // objects in the same order.
        pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(copy.page, static_cast<int>(font.object));
        used = object ? api.FPDFTextObj_GetFont(object) : nullptr;
        if (!used) return EngineError::pdf("geen tekst");
      }
      auto lines = make(scratch.get(), used);
      if (!lines) return lines.error();
      out.lines = std::move(lines.value());
      for (std::size_t i = 0; i < out.lines.size(); ++i) {
        // `wanted` is asked again when the codes are collected and must answer the same for the
        // same line; otherwise the codes would be handed to the wrong words.
        const bool encoded = wanted(i, out.lines[i]);
        out.shows.push_back(encoded);
        if (!encoded) continue;
        for (const std::string& word : line_words(out.lines[i])) {
          if (!word.empty()) {
            pieces.push_back(word);
            piece_line.push_back(i);
          }
        }
      }
      // The space comes last and is added even when no line is wanted, so there is at least one
      // piece to read the font resource from.
      pieces.push_back(" ");
      // Set apart from each other, so that the text page reads each piece
      // as its own characters: along rows from the top of the page.
      float x = 0, y = 0;
      for (const std::string& piece : pieces) {
        auto object = new_line_object(api, scratch.get(), used, 10, piece);
        if (!object) return object.error();
        float l = 0, b = 0, r = 0, t = 0;
        const float width = api.FPDFPageObj_GetBounds(object->get(), &l, &b, &r, &t) ? r - l : 100;
        // With pieces 120 wide, x runs 0, 140, 280, 420; the fourth would reach 540 and starts a
        // new row 16 lower. A piece wider than 500 still gets placed, because the wrap needs x >
        // 0.
        if (x > 0 && x + width > 500) {
          x = 0;
          y -= 16;
        }
        api.FPDFPageObj_Transform(object->get(), 1, 0, 0, 1, 20 + x, 800 + y);
        x += width + 20;
        // The page owns the object from here on. It goes behind the page's existing objects, which
        // is why the readings below count from the end.
        api.FPDFPage_InsertObject(copy.page, object->release());
      }
      // Inserted objects reach the page's content stream only through this call; the save would
      // otherwise leave them out.
      if (!api.FPDFPage_GenerateContent(copy.page)) {
        return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
      }
    }
    auto saved = save::pdfium_save(api, scratch.get(), 1 << 16);
    if (!saved) return saved.error();
    out.scratch = std::move(saved.value());
  }

  // A line shows when each of its words reads back as itself.
  {
    // PDFium reads from this buffer without copying it, so `out.scratch` must stay unchanged until
    // `reread` is closed at the end of the block.
    pdfium::ScopedDocument reread(api, api.FPDF_LoadMemDocument64(out.scratch.data(), out.scratch.size(), nullptr));
    if (!reread) return std::optional<EncodedLines>{};
    ClosePage page{&api, api.FPDF_LoadPage(reread.get(), 0)};
    if (!page.page) return std::optional<EncodedLines>{};
    pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.page));
    const std::vector<rewrite::ObjectShot> shots = rewrite::snapshot_objects(api, page.page, text_page.get());
    if (shots.size() < pieces.size()) return std::optional<EncodedLines>{};
    // With 12 objects and 5 pieces, the pieces are objects 7 to 11.
    const std::size_t first = shots.size() - pieces.size();
    // The final space is left out: it has no entry in `piece_line`, and its width decides about it
    // further down. One failing word is enough to mark its whole line.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      if (shots[first + i].kind != pdfium::FPDF_PAGEOBJ_TEXT ||
          shots[first + i].text != rewrite::visible_chars(pieces[i])) {
        out.shows[piece_line[i]] = false;
      }
    }
  }

  // qpdf reports damaged input by throwing; the handler turns that into none.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("klad", reinterpret_cast<const char*>(out.scratch.data()), out.scratch.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) return std::optional<EncodedLines>{};
    const auto content = contentcut::page_content(pages.front());
    if (!content) return std::optional<EncodedLines>{};
    const auto shown = shown_strings(pdf, *content);
    if (!shown || shown->size() < pieces.size()) return std::optional<EncodedLines>{};
    std::size_t at = shown->size() - pieces.size();
    out.font_resource = (*shown)[at].font;
    // The tail must be in a single font resource. A second name would mean that some of these
    // strings are not the pieces, and the count from the end could not be relied on.
    for (std::size_t i = at; i < shown->size(); ++i) {
      if ((*shown)[i].font != out.font_resource) return std::optional<EncodedLines>{};
    }
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
      std::vector<std::string> codes;
      if (wanted(i, out.lines[i])) {
        for (const std::string& word : line_words(out.lines[i])) {
          // An empty word had no piece, so it takes no string and `at` stays put. A written word
          // without bytes makes its line count as not shown.
          codes.push_back(word.empty() ? std::string() : (*shown)[at++].bytes);
          if (!word.empty() && codes.back().empty()) out.shows[i] = false;
        }
      }
      // Lines that are not wanted get an empty list, which keeps `words` in step with `lines`.
      out.words.push_back(std::move(codes));
    }
    // All words have been taken, so `at` now stands on the closing space.
    const std::string& space = (*shown)[at].bytes;
    // Resources may be inherited from the page tree; getAttribute looks there too.
    QPDFObjectHandle fonts = pages.front().getAttribute("/Resources", false);
    fonts = fonts.isDictionary() ? fonts.getKey("/Font") : QPDFObjectHandle::newNull();
    QPDFObjectHandle dict = fonts.isDictionary() ? fonts.getKey(out.font_resource) : QPDFObjectHandle::newNull();
    const auto metrics = dict.isDictionary() ? contentcut::read_font_metrics(dict) : std::nullopt;
    if (!metrics) return std::optional<EncodedLines>{};
    if (!space.empty() && metrics->code_length(space) == space.size()) {
      const unsigned code = contentcut::code_value(space);
      // Composite fonts list widths by CID, simple fonts by the code itself.
      const unsigned key = metrics->cmap ? metrics->cmap->cid(code, space.size()).value_or(0) : code;
      // A default width is not enough: the font must list the space and give it an advance. An
      // advance of 0.25 becomes a gap of 250; otherwise `out.space` stays unset.
      if (metrics->widths.count(key) && metrics->advance(code, space.size()) > 0) {
        out.space = space;
        out.gap.space = metrics->advance(code, space.size()) * 1000;
      }
    }
    out.gap.cell = fixed_pitch_cell(*metrics);
  } catch (const std::exception&) {
    return std::optional<EncodedLines>{};
  }
  return std::optional<EncodedLines>{std::move(out)};
}

bool FontEncoded::any_replaced() const { return std::find(replaced.begin(), replaced.end(), true) != replaced.end(); }

// Ends in one of three ways: all lines in the own font, a mix of both fonts, or every written line
// in the replacement. An error from either run ends the call.
Result<FontEncoded> encode_in_font(const pdfium::Pdfium& api, const engine::EngineDoc& doc, std::uint32_t page,
                                   std::uint32_t object, std::string_view text, const FontRule& rule,
                                   const std::optional<FontChoice>& replacement, const std::string& stripped,
                                   const LineMaker& make) {
  // A line is written when it is not kept and shows something.
  const LineFilter written = [&](std::size_t i, const std::string& line) {
    return !(rule.kept && rule.kept(i, line)) && !rewrite::visible_chars(line).empty();
  };
  auto own = encode_lines(api, doc, page, LineFont{object, nullptr, text}, make, written);
  if (!own) return own.error();
  FontEncoded out;
  if (own.value()) {
    EncodedLines& lines = *own.value();
    out.lines = lines.lines;
    // Lines that stay in the own font, written or kept, hold the lines as
    // the own font set them.
    bool any_own = false;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
      // The own font needs both proofs, the words reading back and the rule's consent. A kept or
      // blank line is not written and so never needs the replacement.
      const bool needs = written(i, lines.lines[i]) && !(lines.shows[i] && rule.covers(lines.lines[i]));
      out.replaced.push_back(needs);
      any_own = any_own || (!needs && !rewrite::visible_chars(lines.lines[i]).empty());
    }
    if (!out.any_replaced()) {
      out.own = std::move(lines);
      return out;
    }
    if (!replacement) return EngineError::missing_glyphs(stripped);
    // When no visible line stays in the own font, its line breaks are worth nothing, and control
    // falls through to have the lines made anew with the replacement's measures.
    if (any_own) {
      // Only the lines the own font cannot show go to the replacement,
      // as the own font set them.
      const std::vector<bool> needs = out.replaced;
      auto other = encode_lines(
          api, doc, page, LineFont{object, &*replacement, text},
          [&](pdfium::FPDF_DOCUMENT, pdfium::FPDF_FONT) -> Result<std::vector<std::string>> { return out.lines; },
          [&](std::size_t i, const std::string&) { return needs[i]; });
      if (!other) return other.error();
      if (!other.value()) return EngineError::pdf(kReplacementCannotShow);
      for (std::size_t i = 0; i < needs.size(); ++i) {
        if (needs[i] && !other.value()->shows[i]) return EngineError::pdf(kReplacementCannotShow);
      }
      out.own = std::move(lines);
      out.other = std::move(*other.value());
      return out;
    }
  }
  if (!replacement) return EngineError::missing_glyphs(stripped);
  // Every line in the replacement, set in it.
  auto other = encode_lines(api, doc, page, LineFont{object, &*replacement, text}, make, written);
  if (!other) return other.error();
  if (!other.value()) return EngineError::pdf(kReplacementCannotShow);
  const EncodedLines& lines = *other.value();
  out.lines = lines.lines;
  out.replaced.clear();
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    const bool write = written(i, lines.lines[i]);
    if (write && !lines.shows[i]) return EngineError::pdf(kReplacementCannotShow);
    out.replaced.push_back(write);
  }
  out.other = std::move(*other.value());
  return out;
}

}  // namespace folvane::textedit
