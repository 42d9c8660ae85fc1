#include "contentcut/content_cutter.h"

#include <algorithm>
#include <cmath>

#include "contentcut/content_writing.h"

namespace folvane::contentcut {
namespace {

// Calls `adjust(thousandths)` for each number of the parts and
// `glyph(code, bytes)` for each character code of their strings, in
// order.
template <typename Part, typename Adjust, typename Glyph>
void each_part(const std::vector<Part>& parts, const FontMetrics& f, Adjust adjust, Glyph glyph) {
  for (const Part& part : parts) {
    if (part.number) {
      adjust(part.thousandths);
      continue;
    }
    const std::string_view bytes = part.bytes;
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t n = std::max<std::size_t>(f.code_length(bytes.substr(i)), 1);
      glyph(code_value(bytes.substr(i, n)), bytes.substr(i, n));
      i += n;
    }
  }
}

}  // namespace

// The box of a glyph of advance `width` (text space of a size-1 font) at
// the text position whose text-to-user matrix is `placed`; a glyph of
// vertical writing is drawn with its horizontal origin at (dx, dy) from
// there.
GlyphBox Cutter::box(double width, const Matrix& placed, double dx, double dy) const {
  const FontMetrics& f = *state_.font;
  // The font's size, scale and rise, then `placed`.
  const double k = state_.size * state_.scale, h = state_.size;
  const Matrix glyph{k * placed.a, k * placed.b, h * placed.c, h * placed.d, state_.rise * placed.c + placed.e,
                     state_.rise * placed.d + placed.f};
  const auto at = [&](double x, double y) {
    return std::pair<double, double>{x * glyph.a + y * glyph.c + glyph.e, x * glyph.b + y * glyph.d + glyph.f};
  };
  // A glyph without width still has a sliver, so that it can be met.
  const double w = std::max(width, 1e-3);
  const auto o = at(dx, dy + f.descent), r = at(dx + w, dy + f.descent), t = at(dx, dy + f.ascent);
  return {o.first, o.second, r.first - o.first, r.second - o.second, t.first - o.first, t.second - o.second};
}

// The text position (with the rise) in user space, for the text-to-user
// matrix `placed`.
std::pair<double, double> Cutter::origin(const Matrix& placed) const {
  return {state_.rise * placed.c + placed.e, state_.rise * placed.d + placed.f};
}

// The horizontal-writing origin of a glyph of vertical writing at the text
// position whose text-to-user matrix is `placed`.
std::pair<double, double> Cutter::vertical_origin(const Matrix& placed, const VerticalStep& v) const {
  const double x = -v.vx * state_.size * state_.scale, y = state_.rise - v.vy * state_.size;
  return {x * placed.a + y * placed.c + placed.e, x * placed.b + y * placed.d + placed.f};
}

// Moves the text position along the text's x axis (the text matrix
// after a translation by `by`), in vertical writing along its y axis.
void Cutter::advance_text(double by) {
  if (state_.font && state_.font->vertical) {
    text_.e += by * text_.c;
    text_.f += by * text_.d;
    return;
  }
  text_.e += by * text_.a;
  text_.f += by * text_.b;
}

// How far the text position moves after a glyph of advance `width`
// shown by `bytes`.
double Cutter::glyph_advance(const FontMetrics& f, unsigned code, std::size_t length, double width) const {
  const bool space = f.word_space(code, length);
  if (f.vertical) {
    // Down the page by the vertical advance; the horizontal scale does not
    // apply.
    return vertical_step(f, code, length).advance * state_.size + state_.char_spacing +
           (space ? state_.word_spacing : 0);
  }
  return (width * state_.size + state_.char_spacing + (space ? state_.word_spacing : 0)) * state_.scale;
}

// The text space distance of a TJ offset of 1000: the font size, times the
// horizontal scale in horizontal writing.
double Cutter::tj_unit(const FontMetrics& f) const {
  return f.vertical ? state_.size : state_.size * state_.scale;
}

// The rectangle around every glyph box and origin the show operator
// draws, in user space; none where it cannot be measured.
std::optional<Bounds> Cutter::run_bounds(const std::vector<ShownPart>& parts, const FontMetrics& f) const {
  const double unit = tj_unit(f), k = state_.size * state_.scale, h = state_.size;
  // In text space, before the rise: the pen runs along x (along y in
  // vertical writing) from the text position.
  double pen = 0, low_x = 0, high_x = 0, low_y = 0, high_y = 0;
  const auto take = [&](double x0, double x1, double y0, double y1) {
    low_x = std::min({low_x, x0, x1}), high_x = std::max({high_x, x0, x1});
    low_y = std::min({low_y, y0, y1}), high_y = std::max({high_y, y0, y1});
  };
  each_part(
      parts, f, [&](double thousandths) { pen -= thousandths / 1000 * unit; },
      [&](unsigned code, std::string_view bytes) {
        const double width = f.advance(code, bytes.size());
        // As box() measures it: a glyph without width still has a sliver.
        const double reach = std::max(width, 1e-3);
        if (f.vertical) {
          const VerticalStep v = vertical_step(f, code, bytes.size());
          take(-v.vx * k, (reach - v.vx) * k, pen + (f.descent - v.vy) * h, pen + (f.ascent - v.vy) * h);
          take(0, 0, pen, pen);
        } else {
          take(pen, pen + reach * k, h * f.descent, h * f.ascent);
        }
        pen += glyph_advance(f, code, bytes.size(), width);
      });
  if (f.vertical) {
    take(0, 0, pen, pen);
  } else {
    take(pen, pen, 0, 0);
  }
  const Matrix m = text_to_user();
  double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
  for (double x : {low_x, high_x}) {
    for (double y : {low_y + state_.rise, high_y + state_.rise}) {
      const double ux = x * m.a + y * m.c + m.e, uy = x * m.b + y * m.d + m.f;
      l = std::min(l, ux), r = std::max(r, ux), b = std::min(b, uy), t = std::max(t, uy);
    }
  }
  if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(b) || !std::isfinite(t)) return std::nullopt;
  // A margin for the rounding in which each glyph's own box is worked out.
  constexpr double kMargin = 1e-3;
  return Bounds{l - kMargin, b - kMargin, r + kMargin, t + kMargin};
}

// The operator as a reader counts it: a text object at the page's own
// level when a font is set and it shows a non-empty string.
ShowOperator Cutter::counted(const std::vector<ContentObject>& args) {
  ShowOperator op;
  op.nesting = nesting_;
  bool object = false;
  if (args.size() == 1 && args[0].isArray()) {
    for (const ContentObject& part : args[0].getArrayAsVector()) {
      object = object || (part.isString() && !part.isEmptyString());
    }
  } else {
    object = !args.empty() && args[0].isString() && !args[0].isEmptyString();
  }
  if (object && state_.font_set && nesting_ == 0) op.text_object = text_objects_++;
  return op;
}

// Where the glyphs of an operator that cannot be placed may reach: as far
// from the text position, either way, as its codes go at an em a byte (a
// two-byte code two em) and its TJ offsets, and one em more; everywhere
// once the text position is lost.
Bounds Cutter::unplaced_reach(const std::vector<ShownPart>& parts) const {
  constexpr Bounds kEverywhere{-INFINITY, -INFINITY, INFINITY, INFINITY};
  if (lost_position_) return kEverywhere;
  double ems = 1;
  for (const ShownPart& part : parts) ems += part.number ? std::fabs(part.thousandths) / 1000 : static_cast<double>(part.bytes.size());
  const double r = ems * std::fabs(state_.size) * std::max(1.0, std::fabs(state_.scale)) + std::fabs(state_.rise);
  const Matrix m = text_to_user();
  double l = INFINITY, b = INFINITY, right = -INFINITY, t = -INFINITY;
  for (double x : {-r, r}) {
    for (double y : {-r, r}) {
      const double ux = x * m.a + y * m.c + m.e, uy = x * m.b + y * m.d + m.f;
      l = std::min(l, ux), right = std::max(right, ux), b = std::min(b, uy), t = std::max(t, uy);
    }
  }
  if (!std::isfinite(l) || !std::isfinite(right) || !std::isfinite(b) || !std::isfinite(t)) return kEverywhere;
  return {l, b, right, t};
}

// What a caller writing in place of the cut glyphs needs of the operator:
// its style, and its place (the state before it).
void Cutter::describe_cut(const ShowOperator& op, std::size_t taken) {
  std::string fill = state_.fill_space;
  if (!fill.empty() && !state_.fill.empty()) fill += " ";
  out_.operators.push_back(
      {op, {state_.font_name, state_.size, fill + state_.fill, state_.render_mode, taken}, before_});
}

// An operator of a font whose widths are unknown taken whole: it shows
// nothing in its place, and the text position after it is lost.
bool Cutter::cut_whole(const ShowOperator& op, const std::vector<ShownPart>& parts, const std::string& prefix,
                       std::optional<std::string>& replaced) {
  if (request_.glyphs_only && state_.font_name.empty()) return false;
  std::size_t taken = 0;
  for (const ShownPart& part : parts) taken += part.bytes.size();
  out_.removed_at.push_back(origin(text_to_user()));
  out_.removed += taken;
  lost_position_ = true;
  replaced = prefix + ShownArray{}.finish();
  if (request_.glyphs_only) describe_cut(op, taken);
  return true;
}

// The operator's glyphs offered to the choice; one that loses glyphs is
// replaced by what is left of it. False when its glyphs cannot be placed.
bool Cutter::show(const std::vector<ContentObject>& args, const std::string& prefix,
                  std::optional<std::string>& replaced) {
  const ShowOperator op = counted(args);
  std::vector<ShownPart> parts;
  parts.reserve(args[0].isArray() ? args[0].getArrayAsVector().size() : args.size());
  bool shows = false;
  for (const ContentObject& part : args[0].isArray() ? args[0].getArrayAsVector() : args) {
    if (auto thousandths = num(part)) {
      parts.push_back({true, *thousandths, {}});
    } else if (part.isString()) {
      parts.push_back({false, 0, part.getStringValue()});
      shows = shows || !parts.back().bytes.empty();
    }
  }
  if (!state_.font) {
    // Nothing can be placed. Where the choice lets them, the glyphs stay
    // as they are (CutContent::unplaced) and the caller checks what was
    // taken; where the text goes on from is then unknown until it is
    // placed anew.
    if (!shows) return true;
    if (request_.choice.unplaced) request_.choice.unplaced(op, unplaced_reach(parts));
    if (request_.choice.takes_whole) {
      if (request_.choice.takes_whole(op)) return cut_whole(op, parts, prefix, replaced);
      // A choice by operator leaves the others as they are, wherever they
      // stand.
      lost_position_ = true;
      return true;
    }
    if (!request_.choice.leaves_unplaced) return false;
    out_.unplaced = lost_position_ = true;
    return true;
  }
  if (lost_position_ && shows) {
    if (!request_.choice.unplaced) return false;
    request_.choice.unplaced(op, unplaced_reach(parts));
    return true;
  }
  const FontMetrics& f = *state_.font;
  const double unit = tj_unit(f);  // text space per TJ thousandth × 1000
  const std::optional<Bounds> around = run_bounds(parts, f);
  if (around && !request_.choice.may_take(op, *around)) {
    each_part(
        parts, f, [&](double thousandths) { advance_text(-thousandths / 1000 * unit); },
        [&](unsigned code, std::string_view bytes) {
          advance_text(glyph_advance(f, code, bytes.size(), f.advance(code, bytes.size())));
        });
    return true;
  }
  ShownArray array;
  bool cut = false, unplaceable = false;
  std::size_t taken = 0;
  each_part(
      parts, f,
      [&](double thousandths) {
        advance_text(-thousandths / 1000 * unit);
        array.gap(thousandths);
      },
      [&](unsigned code, std::string_view bytes) {
        if (unplaceable) return;
        const double width = f.advance(code, bytes.size());
        const double advance = glyph_advance(f, code, bytes.size(), width);
        const Matrix placed = text_to_user();
        std::pair<double, double> at = origin(placed);
        GlyphBox glyph_box = box(width, placed);
        if (f.vertical) {
          // Its origin is where it would stand in horizontal writing, as
          // readers list it.
          const VerticalStep v = vertical_step(f, code, bytes.size());
          glyph_box = box(width, placed, -v.vx, -v.vy);
          at = vertical_origin(placed, v);
        }
        const ShownGlyph glyph{
            glyph_box, at.first, at.second, code, bytes, state_.font_name, &state_.font_object, f.vertical != nullptr};
        if (request_.choice.takes(op, glyph)) {
          if (unit == 0 && advance != 0) {
            unplaceable = true;
            return;
          }
          out_.removed_at.push_back(at);
          if (unit != 0) array.gap(-advance / unit * 1000);
          cut = true;
          ++taken;
          ++out_.removed;
        } else {
          array.glyph(bytes);
        }
        advance_text(advance);
      });
  if (unplaceable) return false;
  // A caller writes in the cut style by the font's resource name.
  if (cut && request_.glyphs_only && state_.font_name.empty()) return false;
  if (cut) {
    replaced = prefix + array.finish();
    if (request_.glyphs_only) describe_cut(op, taken);
  }
  return true;
}

}  // namespace folvane::contentcut
