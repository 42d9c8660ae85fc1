#include "contentcut/glyph_cut.h"

#include <cmath>
#include <cstdio>

#include "contentcut/content_cutter.h"
#include "contentcut/content_writing.h"

namespace folvane::contentcut {
namespace {

// A number to ten decimals: what restores a state is written as near to
// it as content numbers go.
std::string fine_number(double v) { return number_text(v, 10); }

std::string matrix_text(const Matrix& m) {
  return fine_number(m.a) + " " + fine_number(m.b) + " " + fine_number(m.c) + " " + fine_number(m.d) + " " +
         fine_number(m.e) + " " + fine_number(m.f);
}

}  // namespace

const FontMetrics* placing_metrics(QPDFObjectHandle font, FontMetricsCache& fonts) {
  const QPDFObjGen id = font.getObjGen();
  auto found = fonts.find(id);
  if (found == fonts.end()) found = fonts.emplace(id, read_placing_metrics(font)).first;
  return found->second ? &*found->second : nullptr;
}

std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const CutRequest& request, std::vector<ContentItem>* items) {
  std::optional<std::vector<ContentItem>> parsed;
  if (!items) {
    parsed = parse_content_items(content);
    if (!parsed) return std::nullopt;
    items = &*parsed;
  }
  Cutter cutter(pdf, resources, request);
  auto cut = cutter.run(content, *items);
  if (!cut) return std::nullopt;
  if (cutter.in_text()) cut->content += "\nET";
  for (int i = 0; i < cutter.depth(); ++i) cut->content += "\nQ";
  cut->resources = cutter.resources();
  return cut;
}

std::optional<std::string> inserted_at(const CutContent& cut, const CutOperator& at, const std::string& operators) {
  const OperatorPlace& place = at.place;
  if (place.offset > cut.content.size() || at.style.render_mode >= 4) return std::nullopt;
  const auto undone = inverse(place.ctm);
  if (!undone) return std::nullopt;
  const bool plain = undone->a == 1 && undone->b == 0 && undone->c == 0 && undone->d == 1 && undone->e == 0 &&
                     undone->f == 0;
  std::string text = "q\n" + (plain ? "" : matrix_text(*undone) + " cm\n") + operators + "Q\n";
  if (place.in_text) {
    // The text object is ended here and begun again with its line placed
    // by the operators that placed it (so to the last bit as the content
    // did) and its position on the line as it was: shows move the position
    // along the line only, which a TJ offset moves back to.
    const Matrix& l = place.line;
    const Matrix& t = place.text;
    std::string again = "BT\n";
    if (place.moves.find("T*") != std::string::npos) again += fine_number(place.leading_at_start) + " TL\n";
    again += place.moves;
    if (t.a != l.a || t.b != l.b || t.c != l.c || t.d != l.d || t.e != l.e || t.f != l.f) {
      const double along = l.a != 0 ? (t.e - l.e) / l.a : l.b != 0 ? (t.f - l.f) / l.b : 0;
      const Matrix moved = times(translation(along, 0), l);
      if (place.unit == 0 || std::fabs(moved.e - t.e) > 1e-6 || std::fabs(moved.f - t.f) > 1e-6) return std::nullopt;
      again += "[" + fine_number(-along / place.unit * 1000) + "] TJ\n";
    }
    text = "ET\n" + text + again;
  }
  std::string out = cut.content;
  out.insert(place.offset, text);
  return out;
}

bool images_cut_in_stream(QPDF& pdf, QPDFPageObjectHelper page, const CutRequest& request) {
  const auto content = page_content(page);
  if (!content) return false;
  auto items = parse_content_items(*content);
  if (!items) return false;
  Cutter cutter(pdf, page.getAttribute("/Resources", false), request);
  cutter.run(*content, *items);
  return !cutter.image_refused();
}

}  // namespace folvane::contentcut
