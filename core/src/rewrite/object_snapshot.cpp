/*
 * Records page objects as plain values and compares two such records. snapshot_objects reads kind,
 * bounds, colours and text through PDFium, and same_object later judges a pair without needing the
 * page they came from. Text passes through visible_chars, so a difference in white space alone
 * does not tell two objects apart.
 */
#include "rewrite/object_snapshot.h"

#include <algorithm>
#include <cmath>

#include "text/object_texts.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::rewrite {

std::u32string visible_chars(std::string_view utf8) {
  std::u32string out;
  for (char32_t c : util::to_code_points(utf8)) {
    if (!util::is_whitespace(c)) out.push_back(c);
  }
  return out;
}

std::vector<ObjectShot> snapshot_objects(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                         pdfium::FPDF_TEXTPAGE text_page) {
  std::optional<text::ObjectTexts> texts;
  if (text_page) texts.emplace(api, text_page);
  std::vector<ObjectShot> shots;
  const int count = api.FPDFPage_CountObjects(page);
  shots.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    ObjectShot shot;
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    // An object that cannot be fetched still gets a shot, so that a shot's position in the list
    // stays the object's index on the page.
    if (!object) {
      shot.kind = -1;
      shots.push_back(std::move(shot));
      continue;
    }
    shot.kind = api.FPDFPageObj_GetType(object);
    if (float l = 0, b = 0, r = 0, t = 0; api.FPDFPageObj_GetBounds(object, &l, &b, &r, &t)) {
      shot.bounds = std::array<float, 4>{l, b, r, t};
    }
    // A getter that fails leaves its field empty, which same_object tells apart from a colour of
    // all zeros.
    if (unsigned r = 0, g = 0, b = 0, a = 0; api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a)) {
      shot.fill = std::array<unsigned, 4>{r, g, b, a};
    }
    if (unsigned r = 0, g = 0, b = 0, a = 0; api.FPDFPageObj_GetStrokeColor(object, &r, &g, &b, &a)) {
      shot.stroke = std::array<unsigned, 4>{r, g, b, a};
    }
    if (texts && shot.kind == pdfium::FPDF_PAGEOBJ_TEXT) shot.text = visible_chars(texts->text_of(object));
    if (shot.kind == pdfium::FPDF_PAGEOBJ_TEXT) {
      pdfium::FPDF_FONT font = api.FPDFTextObj_GetFont(object);
      shot.substituted = font && !api.FPDFFont_GetIsEmbedded(font);
    }
    shots.push_back(std::move(shot));
  }
  return shots;
}

bool same_object(const ObjectShot& a, const ObjectShot& b, float tolerance) {
  if (a.kind != b.kind || a.fill != b.fill || a.stroke != b.stroke || a.text != b.text) return false;
  if (a.bounds.has_value() != b.bounds.has_value()) return false;
  // A face PDFium chose itself may measure a little otherwise when read
  // again; an object that moved is still told by more.
  constexpr float kSubstitutedTolerance = 1.0f;
  // Both must be substituted for the wider margin: with a tolerance of 0.5, a side that shifts by
  // 0.8 then passes, but fails if only one of them is.
  const float allowed = a.substituted && b.substituted ? std::max(tolerance, kSubstitutedTolerance) : tolerance;
  if (a.bounds) {
    for (std::size_t i = 0; i < 4; ++i) {
      // Written as a negated <= so that a NaN coordinate counts as a difference.
      if (!(std::fabs((*a.bounds)[i] - (*b.bounds)[i]) <= allowed)) return false;
    }
  }
  return true;
}

}  // namespace folvane::rewrite
