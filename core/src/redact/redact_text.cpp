/*
 * Reads a page's characters through PDFium's text page and turns them into covered words, or into
 * the runs of a text object that stay. redacted_words feeds the characters to CoveredWords, which
 * gathers them into words. cut_text and char_runs instead give runs with an origin; run_objects
 * builds text objects from such runs, and replace_text puts these where the old object stood.
 * Characters are known by their index in the text page, so a list from chars_by_object fits just
 * the text page it was read from.
 */
#include "redact/redact_text.h"

#include "engine/pdfium_failure.h"
#include "pdfium/wide_string.h"
#include "redact/redact_pixels.h"
#include "search/page_chars_reader.h"
#include "search/search_folding.h"
#include "search/second_prints.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::redact {
namespace {

// A code point from the text page; what is not a scalar value is U+FFFD.
char32_t char_at(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  const unsigned c = api.FPDFText_GetUnicode(text_page, index);
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return static_cast<char32_t>(c);
}

}  // namespace

// While the word is still empty, before_ is the character in front of it, so joins_word has to be
// asked before before_ takes c.
void CoveredWords::covered(char32_t c) {
  if (word_.text.empty()) word_.word_before = search::joins_word(before_, c);
  util::append_utf8(word_.text, c);
  before_ = c;
}

// The order matters: end_word compares the word's last character, still in before_, with c.
void CoveredWords::other(char32_t c) {
  end_word(c);
  before_ = c;
}

// Ends a word that runs up to the end of the text, with 0 as the character after it. The list is
// moved out, so call this once, after the last character.
std::vector<RedactedWord> CoveredWords::finish() {
  end_word(0);
  return std::move(words_);
}

// With no word open this does nothing, so a row of uncovered characters adds no empty words. For
// "xab c" with "ab" covered, word_before came from joins_word('x', 'a') and word_after comes from
// joins_word('b', ' ').
void CoveredWords::end_word(char32_t after) {
  if (word_.text.empty()) return;
  word_.word_after = search::joins_word(before_, after);
  words_.push_back(std::move(word_));
  // A moved-from string has no promised content; the fresh word makes the empty() tests above hold
  // for the next one.
  word_ = RedactedWord{};
}

std::vector<RedactedWord> redacted_words(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                         const std::vector<RedactArea>& areas) {
  return redacted_words(api, text_page, areas, char_boxes(api, text_page));
}

std::vector<RedactedWord> redacted_words(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                         const std::vector<RedactArea>& areas,
                                         const std::vector<std::optional<Box>>& boxes) {
  CoveredWords words;
  const std::vector<char32_t> codes = search::page_codes(api, text_page);
  // The codes and the boxes come from separate reads; the shorter list bounds the index into both.
  const int count = static_cast<int>(std::min(codes.size(), boxes.size()));
  for (int i = 0; i < count; ++i) {
    const char32_t c = char_at(api, text_page, i);
    // The hyphen of a word broken across a line (PDFium's U+0002) or a
    // soft hyphen: the word goes on after it, as the search reads it; a
    // second print of a character is read once, as the search reads it.
    if (c == 0 || c == 0x02 || c == 0xAD || search::second_print(api, text_page, codes, i)) continue;
    const std::optional<Box>& box = boxes[static_cast<std::size_t>(i)];
    // An uncovered character goes to other() instead of being skipped, because it has to end the
    // word and may be the neighbour that joins it into a longer one.
    if (!box || !char_covered(*box, areas) || util::is_whitespace(c)) {
      words.other(c);
    } else {
      words.covered(c);
    }
  }
  return words.finish();
}

std::unordered_map<pdfium::FPDF_PAGEOBJECT, std::vector<int>> chars_by_object(const pdfium::Pdfium& api,
                                                                             pdfium::FPDF_TEXTPAGE text_page) {
  std::unordered_map<pdfium::FPDF_PAGEOBJECT, std::vector<int>> out;
  const int count = api.FPDFText_CountChars(text_page);
  for (int i = 0; i < count; ++i) {
    // Characters for which PDFium names no object are left out, so a text object can be missing
    // from the map. Callers have to handle that: plan_redaction rasterises such an object.
    if (pdfium::FPDF_PAGEOBJECT object = api.FPDFText_GetTextObject(text_page, i)) out[object].push_back(i);
  }
  return out;
}

TextCut cut_text(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<int>& chars,
                 const std::vector<RedactArea>& areas) {
  TextCut cut;
  std::optional<KeptRun> run;
  // Resetting after the move makes a second call in a row harmless, as happens when a covered
  // character follows white space.
  const auto end_run = [&] {
    if (run) cut.runs.push_back(std::move(*run));
    run.reset();
  };
  for (int i : chars) {
    const std::optional<Box> box = char_box(api, text_page, i);
    // For "ab cd ef" with "cd" covered, the runs are "ab" and "ef" and covered is true. The test
    // comes before the one for white space, so a covered space sets covered too. Without areas the
    // box plays no part.
    if (!areas.empty() && (!box || char_covered(*box, areas))) {
      cut.covered = true;
      end_run();
      continue;
    }
    const char32_t c = char_at(api, text_page, i);
    // No space is stored: the next run starts at its own origin, which keeps the gap as wide as it
    // was.
    if (util::is_whitespace(c)) {
      end_run();
      continue;
    }
    if (!run) {
      double x = 0, y = 0;
      if (!api.FPDFText_GetCharOrigin(text_page, i, &x, &y)) x = y = 0;
      run = KeptRun{{}, static_cast<float>(x), static_cast<float>(y)};
    }
    util::append_utf8(run->text, c);
  }
  end_run();
  return cut;
}

std::vector<KeptRun> char_runs(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<int>& chars) {
  std::vector<KeptRun> runs;
  for (int i : chars) {
    const char32_t c = char_at(api, text_page, i);
    double x = 0, y = 0;
    // A character whose origin cannot be read gives no run, as it could not be placed.
    if (util::is_whitespace(c) || !api.FPDFText_GetCharOrigin(text_page, i, &x, &y)) continue;
    KeptRun run{{}, static_cast<float>(x), static_cast<float>(y)};
    util::append_utf8(run.text, c);
    runs.push_back(std::move(run));
  }
  return runs;
}

engine::Result<std::vector<pdfium::ScopedPageObject>> run_objects(const pdfium::Pdfium& api,
                                                                  pdfium::FPDF_DOCUMENT document,
                                                                  pdfium::FPDF_PAGEOBJECT old,
                                                                  const std::vector<KeptRun>& runs) {
  if (api.FPDFPageObj_GetType(old) != pdfium::FPDF_PAGEOBJ_TEXT) return engine::EngineError::pdf("geen tekstobject");
  pdfium::FS_MATRIX m{};
  if (!api.FPDFPageObj_GetMatrix(old, &m)) return engine::engine_error_from_pdfium("matrix kan niet worden gelezen");
  pdfium::FPDF_FONT font = api.FPDFTextObj_GetFont(old);
  float size = 0;
  if (!font || !api.FPDFTextObj_GetFontSize(old, &size)) {
    return engine::engine_error_from_pdfium("lettertype kan niet worden gelezen");
  }
  const int mode = api.FPDFTextObj_GetTextRenderMode(old);
  unsigned fr = 0, fg = 0, fb = 0, fa = 0, sr = 0, sg = 0, sb = 0, sa = 0;
  const bool fill = api.FPDFPageObj_GetFillColor(old, &fr, &fg, &fb, &fa) != 0;
  // The stroke colour is carried over just when its four parts fit in 0 to 255; otherwise the new
  // object keeps the stroke colour it was made with.
  const bool stroke = api.FPDFPageObj_GetStrokeColor(old, &sr, &sg, &sb, &sa) != 0 && sr <= 255 && sg <= 255 &&
                      sb <= 255 && sa <= 255;
  // The scoped objects own what they hold until released, so leaving a run out with continue, or
  // dropping the whole list, frees the objects made for it.
  std::vector<pdfium::ScopedPageObject> objects;
  for (const KeptRun& run : runs) {
    pdfium::ScopedPageObject text(api, api.FPDFPageObj_CreateTextObj(document, font, size));
    if (!text) continue;
    const std::vector<unsigned short> wide = pdfium::wide_string(run.text);
    if (!api.FPDFText_SetText(text.get(), wide.data())) continue;
    // The size is carried by the font size; the matrix only scales, turns
    // and skews (the font size of a text object already holds Tf).
    api.FPDFPageObj_Transform(text.get(), m.a, m.b, m.c, m.d, run.x, run.y);
    // A negative mode means PDFium could not tell it, and the new object then keeps its default.
    if (mode >= 0 && !api.FPDFTextObj_SetTextRenderMode(text.get(), mode)) continue;
    if (fill) api.FPDFPageObj_SetFillColor(text.get(), fr, fg, fb, fa);
    if (stroke) api.FPDFPageObj_SetStrokeColor(text.get(), sr, sg, sb, sa);
    objects.push_back(std::move(text));
  }
  return objects;
}

engine::Result<bridge::Unit> replace_text(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                          pdfium::FPDF_PAGE page, std::uint32_t index,
                                          const std::vector<KeptRun>& runs) {
  pdfium::FPDF_PAGEOBJECT old = api.FPDFPage_GetObject(page, static_cast<int>(index));
  if (!old) return engine::engine_error_from_pdfium("object " + std::to_string(index) + " bestaat niet");
  // Built before the old object is removed, because font, matrix and colours are read from it. An
  // error up to the removal leaves the page's objects as they were.
  auto objects = run_objects(api, document, old, runs);
  if (!objects) return objects.error();
  if (!api.FPDFPage_RemoveObject(page, old)) {
    return engine::engine_error_from_pdfium("object " + std::to_string(index) + " kan niet worden verwijderd");
  }
  // Removal hands the object to the caller, so it has to be freed here, and `old` must not be used
  // after this.
  api.FPDFPageObj_Destroy(old);
  std::uint32_t at = index;
  // Three runs at index 5 land at 5, 6 and 7, in text order. Objects behind them shift by the
  // number of runs less one, and with no runs the object just disappears, so indices read earlier
  // hold only for the objects in front.
  for (pdfium::ScopedPageObject& o : objects.value()) {
    if (!insert_at(api, page, o.get(), at)) return engine::engine_error_from_pdfium("tekst kan niet worden ingevoegd");
    // After the insertion the page owns the object; without the release it would be freed twice.
    o.release();
    ++at;
  }
  return bridge::Unit{};
}

}  // namespace folvane::redact
