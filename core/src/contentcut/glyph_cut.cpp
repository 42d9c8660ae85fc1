#include "contentcut/glyph_cut.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjGen.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "contentcut/content_items.h"
#include "contentcut/font_metrics.h"
#include "contentcut/stroke_pieces.h"
#include "merge/name_spelling.h"
#include "redact/hit_rule.h"

namespace folvane::redact {
namespace {

// A PDF matrix [a b c d e f]; points are row vectors: p' = p × M.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// First m, then n.
Matrix times(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.b * n.c,        m.a * n.b + m.b * n.d,        m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,        m.e * n.a + m.f * n.c + n.e,  m.e * n.b + m.f * n.d + n.f};
}

Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

// The state of the graphics state that places glyphs (q and Q save and
// restore it), and the text matrices.
struct Placing {
  Matrix ctm;
  double char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0, size = 0;
  const FontMetrics* font = nullptr;
  double line_width = 1;
  bool dashed = false;
  // What a text edit carries over to the text it writes in place of cut
  // glyphs: the font's resource name, the fill colour's operators as the
  // content writes them (empty: the initial black), the rendering mode.
  std::string font_name, fill_space, fill;
  int render_mode = 0;
};

using Item = ContentItem;

std::string number_text(double v) {
  if (std::fabs(v) < 5e-5) return "0";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string hex_string(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

// A TJ array being written: kept glyph bytes gather into strings, gaps
// into numbers (thousandths of the font size, as TJ counts them).
class ShownArray {
 public:
  void glyph(std::string_view bytes) {
    flush_gap();
    pending_ += bytes;
  }
  void gap(double thousandths) {
    if (!pending_.empty()) {
      parts_.push_back(hex_string(pending_));
      pending_.clear();
    }
    gap_ += thousandths;
  }
  std::string finish() {
    flush_gap();
    if (!pending_.empty()) parts_.push_back(hex_string(pending_));
    std::string out = "[";
    for (std::size_t i = 0; i < parts_.size(); ++i) out += (i ? " " : "") + parts_[i];
    return out + "] TJ";
  }

 private:
  void flush_gap() {
    if (gap_ != 0) parts_.push_back(number_text(gap_));
    gap_ = 0;
  }
  std::vector<std::string> parts_;
  std::string pending_;
  double gap_ = 0;
};

std::optional<double> num(QPDFObjectHandle o) {
  if (!o.isNumber()) return std::nullopt;
  const double v = o.getNumericValue();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

class Cutter {
 public:
  // `state` is the graphics state the content starts from (a form's: its
  // caller's, with the form's matrix); `nesting` counts the forms around it.
  Cutter(QPDF& pdf, QPDFObjectHandle resources, const std::vector<RedactArea>& areas, Placing state = {},
         int nesting = 0)
      : pdf_(&pdf), areas_(areas), resources_(resources), state_(state), nesting_(nesting) {
    QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    fonts_ = fonts.isDictionary() ? fonts : QPDFObjectHandle::newNull();
    properties_ = resources.isDictionary() ? resources.getKey("/Properties") : QPDFObjectHandle::newNull();
  }

  // The resources the cut content needs: the given ones, or a copy in which
  // forms that lost glyphs are replaced.
  QPDFObjectHandle resources() const { return resources_; }
  bool resources_changed() const { return own_resources_; }

  std::optional<CutContent> run(const std::string& content, std::vector<Item>& items) {
    std::vector<std::size_t> operands;  // indices into items
    for (std::size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      if (!item.object.isOperator()) {
        operands.push_back(i);
        continue;
      }
      std::vector<QPDFObjectHandle> args;
      for (std::size_t k : operands) args.push_back(items[k].object);
      const std::size_t start = operands.empty() ? item.offset : items[operands.front()].offset;
      const std::size_t end = item.offset + item.length;
      operands.clear();
      const std::string op = item.object.getOperatorValue();
      if (op == "BMC" || op == "BDC") {
        marked_.push_back({start, end, args, out_.removed});
      } else if (op == "EMC" && !marked_.empty()) {
        close_marked();
      }
      if (text_only_) follow_text_style(op, args, content.substr(start, end - start));
      if (!text_only_ && !path_.open && kPathStarts.find(" " + op + " ") != std::string::npos) {
        path_ = Path{};
        path_.open = true;
        path_.start = start;
      }
      std::optional<std::string> replaced;
      if (!operate(op, args, replaced) || failed_) return std::nullopt;
      if (replaced) edits_.push_back({op_is_paint(op) ? path_start_ : start, end, *replaced});
    }
    if (image_refused_) return std::nullopt;
    while (!marked_.empty()) close_marked();
    for (const auto& [name, draws] : form_draws_) {
      if (draws.first == draws.second) xobjects().removeKey(name);
    }
    std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    std::size_t copied = 0;
    for (const Edit& e : edits_) {
      out_.content.append(content, copied, e.start - copied);
      out_.content += e.text;
      copied = e.end;
    }
    out_.content.append(content, copied, std::string::npos);
    return std::move(out_);
  }

  // The page's glyph ink, which decides for the glyphs at its origins.
  void set_ink(const GlyphInk* ink) { ink_ = ink; }
  // Where the metrics of fonts that are objects of their own are kept.
  void set_font_cache(FontMetricsCache* fonts) { shared_fonts_ = fonts; }
  // Only glyphs are cut: drawings, images and forms are left as they are,
  // and the style of each show operator that loses glyphs is kept.
  void set_text_only() { text_only_ = true; }
  const std::vector<ShownStyle>& cut_styles() const { return cut_styles_; }

  int depth() const { return static_cast<int>(saved_.size()); }
  // Whether an image under an area could not be blackened here (an inline
  // image, samples of another kind); the cut then gives none.
  bool image_refused() const { return image_refused_; }
  bool in_text() const { return in_text_; }
  // Whether glyphs of a font whose widths are unknown were left as they
  // are, and the origins of the glyphs taken out.
  bool unplaced() const { return unplaced_; }
  const std::vector<std::pair<double, double>>& removed_at() const { return removed_at_; }

 private:
  // Follows one operator; a show operator that loses glyphs gets its
  // replacement. False when its glyphs cannot be placed.
  bool operate(const std::string& op, std::vector<QPDFObjectHandle>& args, std::optional<std::string>& replaced) {
    const auto n = [&](std::size_t i) { return i < args.size() ? num(args[i]) : std::nullopt; };
    if (op == "q") {
      saved_.push_back(state_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        state_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm" && args.size() == 6) {
      Matrix m;
      double* fields[6] = {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f};
      for (std::size_t i = 0; i < 6; ++i) {
        if (!n(i)) return true;
        *fields[i] = *n(i);
      }
      state_.ctm = times(m, state_.ctm);
    } else if (op == "BT") {
      in_text_ = true;
      text_ = line_ = Matrix{};
      lost_position_ = false;
    } else if (op == "ET") {
      in_text_ = false;
    } else if (op == "w" && n(0)) {
      state_.line_width = *n(0);
    } else if (op == "d" && !args.empty() && args[0].isArray()) {
      state_.dashed = args[0].getArrayNItems() > 0;
    } else if (op == "gs" && args.size() == 1 && args[0].isName()) {
      graphics_state(args[0].getName());
    } else if (op == "Tc" && n(0)) {
      state_.char_spacing = *n(0);
    } else if (op == "Tw" && n(0)) {
      state_.word_spacing = *n(0);
    } else if (op == "Tz" && n(0)) {
      state_.scale = *n(0) / 100;
    } else if (op == "TL" && n(0)) {
      state_.leading = *n(0);
    } else if (op == "Ts" && n(0)) {
      state_.rise = *n(0);
    } else if (op == "Tf" && args.size() == 2 && args[0].isName() && n(1)) {
      state_.size = *n(1);
      state_.font = font(args[0].getName());
      state_.font_name = args[0].getName();
    } else if (op == "Td" && n(0) && n(1)) {
      move_line(*n(0), *n(1));
    } else if (op == "TD" && n(0) && n(1)) {
      state_.leading = -*n(1);
      move_line(*n(0), *n(1));
    } else if (op == "Tm" && args.size() == 6) {
      Matrix m;
      double* fields[6] = {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f};
      for (std::size_t i = 0; i < 6; ++i) {
        if (!n(i)) return true;
        *fields[i] = *n(i);
      }
      text_ = line_ = m;
      lost_position_ = false;
    } else if (op == "T*") {
      move_line(0, -state_.leading);
    } else if (path_.open && path_op(op, args, replaced)) {
      return true;
    } else if (op == "EI") {
      // An inline image under an area is blackened through the page's
      // objects.
      image_refused_ = image_refused_ || (!text_only_ && unit_square_meets());
    } else if (op == "Do" && args.size() == 1 && args[0].isName() && !text_only_) {
      return form(args[0].getName(), replaced);
    } else if (op == "Tj" && args.size() == 1 && args[0].isString()) {
      return show(args, "", replaced);
    } else if (op == "TJ" && args.size() == 1 && args[0].isArray()) {
      return show(args, "", replaced);
    } else if (op == "'" && args.size() == 1 && args[0].isString()) {
      move_line(0, -state_.leading);
      return show(args, "T* ", replaced);
    } else if (op == "\"" && args.size() == 3 && args[2].isString() && n(0) && n(1)) {
      state_.word_spacing = *n(0);
      state_.char_spacing = *n(1);
      move_line(0, -state_.leading);
      return show({args[2]}, number_text(*n(0)) + " Tw " + number_text(*n(1)) + " Tc T* ", replaced);
    }
    return true;
  }

  // The fill colour and rendering mode as the content sets them.
  void follow_text_style(const std::string& op, const std::vector<QPDFObjectHandle>& args, const std::string& text) {
    if (op == "g" || op == "rg" || op == "k") {
      state_.fill_space.clear();
      state_.fill = text;
    } else if (op == "cs") {
      state_.fill_space = text;
      state_.fill.clear();
    } else if (op == "sc" || op == "scn") {
      state_.fill = text;
    } else if (op == "Tr" && args.size() == 1 && num(args[0])) {
      state_.render_mode = static_cast<int>(*num(args[0]));
    }
  }

  static bool op_is_paint(const std::string& op) { return kPaints.find(" " + op + " ") != std::string::npos; }

  // Follows the construction of a path and, at its painting operator, cuts
  // a fill of rectangles that meet an area: each rectangle becomes the
  // pieces of it outside the areas, so that the drawing under an area is
  // gone and the rest is drawn as before. Other paths are left as they are
  // (what meets an area was pictured before the cut). True when `op` was a
  // path operator.
  bool path_op(const std::string& op, const std::vector<QPDFObjectHandle>& args,
               std::optional<std::string>& replaced) {
    const auto n = [&](std::size_t i) { return i < args.size() ? num(args[i]) : std::nullopt; };
    const auto at = [&](double x, double y) {
      const Matrix& m = state_.ctm;
      return std::pair<double, double>{x * m.a + y * m.c + m.e, x * m.b + y * m.d + m.f};
    };
    if (op == "m" && n(0) && n(1)) {
      path_.subpaths.push_back({at(*n(0), *n(1))});
    } else if (op == "l" && n(0) && n(1) && !path_.subpaths.empty()) {
      path_.subpaths.back().push_back(at(*n(0), *n(1)));
    } else if (op == "re" && n(0) && n(1) && n(2) && n(3)) {
      const double x = *n(0), y = *n(1), w = *n(2), h = *n(3);
      path_.subpaths.push_back({at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h), at(x, y)});
    } else if (op == "h") {
      // The subpath goes back to its start (a stroke draws that side too).
      if (!path_.subpaths.empty() && path_.subpaths.back().size() > 1 &&
          path_.subpaths.back().back() != path_.subpaths.back().front()) {
        path_.subpaths.back().push_back(path_.subpaths.back().front());
      }
    } else if (op == "W" || op == "W*") {
      path_.clips = true;
    } else if (op == "c" || op == "v" || op == "y" || op == "m" || op == "l" || op == "re") {
      path_.plain = false;
    } else if (op_is_paint(op)) {
      path_start_ = path_.start;
      path_.open = false;
      if (op == "f" || op == "F" || (op == "f*" && path_.subpaths.size() == 1)) cut_fill(op, replaced);
      if (op == "S") cut_stroke(replaced);
    } else {
      return false;
    }
    return true;
  }

  // The axis-parallel rectangle a subpath outlines, in user space.
  static std::optional<RedactArea> rectangle(std::vector<std::pair<double, double>> points) {
    if (points.size() == 5 && points[4] == points[0]) points.pop_back();
    if (points.size() != 4) return std::nullopt;
    double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
    for (const auto& [x, y] : points) {
      l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
    }
    constexpr double kEps = 1e-6;
    const auto on = [&](double v, double a, double z) { return std::fabs(v - a) < kEps || std::fabs(v - z) < kEps; };
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& p = points[i];
      const auto& q = points[(i + 1) % 4];
      if (!on(p.first, l, r) || !on(p.second, b, t)) return std::nullopt;
      if (std::fabs(p.first - q.first) > kEps && std::fabs(p.second - q.second) > kEps) return std::nullopt;
    }
    return RedactArea{static_cast<float>(l), static_cast<float>(b), static_cast<float>(r), static_cast<float>(t)};
  }

  void cut_fill(const std::string& op, std::optional<std::string>& replaced) {
    const Matrix& m = state_.ctm;
    if (!path_.plain || path_.clips || path_.subpaths.empty() || m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return;
    std::vector<RedactArea> pieces;
    bool met = false;
    for (const auto& points : path_.subpaths) {
      const auto rect = rectangle(points);
      if (!rect) return;
      std::vector<RedactArea> kept = {*rect};
      for (const RedactArea& a : areas_) {
        std::vector<RedactArea> next;
        for (const RedactArea& k : kept) {
          const bool meets = std::min(k.right, a.right) - std::max(k.left, a.left) > 1e-3f &&
                             std::min(k.top, a.top) - std::max(k.bottom, a.bottom) > 1e-3f;
          if (!meets) {
            next.push_back(k);
            continue;
          }
          met = true;
          const float l = std::max(k.left, a.left), r = std::min(k.right, a.right);
          if (a.left > k.left) next.push_back({k.left, k.bottom, a.left, k.top});
          if (a.right < k.right) next.push_back({a.right, k.bottom, k.right, k.top});
          if (a.bottom > k.bottom) next.push_back({l, k.bottom, r, a.bottom});
          if (a.top < k.top) next.push_back({l, a.top, r, k.top});
        }
        kept = std::move(next);
      }
      pieces.insert(pieces.end(), kept.begin(), kept.end());
    }
    if (!met) return;
    ++out_.cut_drawings;
    // The pieces in the space the path was built in.
    std::string text;
    for (const RedactArea& p : pieces) {
      const double x0 = (p.left - m.e) / m.a, x1 = (p.right - m.e) / m.a;
      const double y0 = (p.bottom - m.f) / m.d, y1 = (p.top - m.f) / m.d;
      text += number_text(std::min(x0, x1)) + " " + number_text(std::min(y0, y1)) + " " +
              number_text(std::fabs(x1 - x0)) + " " + number_text(std::fabs(y1 - y0)) + " re " + op + "\n";
    }
    // Each piece filled on its own: a renderer then draws it as it drew the
    // whole rectangle (aligned to pixels, as a rule is).
    if (!text.empty()) text.pop_back();
    replaced = text;
  }

  // The line width and dash of a named graphics state.
  void graphics_state(const std::string& name) {
    QPDFObjectHandle states = resources_.isDictionary() ? resources_.getKey("/ExtGState") : QPDFObjectHandle::newNull();
    QPDFObjectHandle state = states.isDictionary() ? states.getKey(name) : QPDFObjectHandle::newNull();
    if (!state.isDictionary()) return;
    if (auto width = num(state.getKey("/LW"))) state_.line_width = *width;
    // A font and size set here are those of the text shown after it, as
    // Tf sets them. PDFium, which reads and shows the page (and so places
    // the marks made from hits), takes the size and lays the text out in
    // its stock Helvetica: the glyphs are placed as it places them, and
    // other readers see the gaps of the glyphs taken out in the font named
    // here. It has no resource name a text edit could write.
    QPDFObjectHandle font = state.getKey("/Font");
    if (font.isArray() && font.getArrayNItems() == 2) {
      if (auto size = num(font.getArrayItem(1))) {
        state_.size = *size;
        state_.font =
            font_of(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"), " gs Helvetica");
        state_.font_name.clear();
      }
    }
    QPDFObjectHandle dash = state.getKey("/D");
    if (dash.isArray() && dash.getArrayNItems() > 0) {
      QPDFObjectHandle pattern = dash.getArrayItem(0);
      state_.dashed = pattern.isArray() && pattern.getArrayNItems() > 0;
    }
  }

  // A stroke of straight lines along the axes (a table's lines, an
  // underline, a box's outline) that an area meets across its whole width
  // keeps the pieces of each line outside the areas; the pieces that met
  // at a corner stay one line through it, so that its join is drawn as
  // before. A dashed one, or one an area meets along part of its width
  // only, cannot be cut here: the page then goes through its objects
  // (failed_).
  void cut_stroke(std::optional<std::string>& replaced) {
    const Matrix& m = state_.ctm;
    if (!path_.plain || path_.clips || path_.subpaths.empty()) return;
    for (const auto& points : path_.subpaths) {
      if (points.size() < 2) return;
      // A line in another direction only alone: the join of two such lines
      // may reach farther than their ends.
      for (std::size_t i = 0; i + 1 < points.size() && points.size() > 2; ++i) {
        if (points[i].first != points[i + 1].first && points[i].second != points[i + 1].second) return;
      }
    }
    if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return;
    const auto local = [&](const std::pair<double, double>& p) {
      return number_text((p.first - m.e) / m.a) + " " + number_text((p.second - m.f) / m.d);
    };
    const StrokeFacts stroke{std::max(state_.line_width, 0.0) * std::fabs(m.a),
                             std::max(state_.line_width, 0.0) * std::fabs(m.d), state_.dashed};
    std::string text;
    bool met = false;
    for (const auto& points : path_.subpaths) {
      // The pieces of the subpath's lines, in order; each piece's ends.
      std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> pieces;
      bool cut_here = false;
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto kept = stroke_pieces(points[i], points[i + 1], stroke, areas_, cut_here);
        if (!kept) {
          failed_ = true;
          return;
        }
        pieces.insert(pieces.end(), kept->begin(), kept->end());
      }
      met = met || cut_here;
      const bool closed = points.size() > 2 && points.front() == points.back();
      if (!cut_here) {
        text += local(points[0]) + " m";
        for (std::size_t i = 1; i < points.size(); ++i) {
          text += closed && i + 1 == points.size() ? " h" : " " + local(points[i]) + " l";
        }
        text += "\n";
        continue;
      }
      // A closed outline that lost a piece starts where its first cut is,
      // so that no corner is left as two line ends.
      std::size_t first = 0;
      if (closed) {
        for (std::size_t k = 0; k < pieces.size(); ++k) {
          if (pieces[k].first != pieces[(k + pieces.size() - 1) % pieces.size()].second) {
            first = k;
            break;
          }
        }
      }
      for (std::size_t j = 0; j < pieces.size(); ++j) {
        const auto& piece = pieces[(first + j) % pieces.size()];
        const bool joined = j > 0 && pieces[(first + j - 1) % pieces.size()].second == piece.first;
        if (!joined) text += (j ? "\n" : "") + local(piece.first) + " m";
        text += " " + local(piece.second) + " l";
      }
      if (!pieces.empty()) text += "\n";
    }
    if (!met) return;
    ++out_.cut_drawings;
    replaced = text.empty() ? "" : text + "S";
  }

  void move_line(double x, double y) {
    line_ = times(translation(x, y), line_);
    text_ = line_;
    lost_position_ = false;
  }

  const FontMetrics* font(const std::string& name) {
    if (fonts_.isNull() || !fonts_.hasKey(name)) return nullptr;
    return font_of(fonts_.getKey(name), name);
  }

  // The metrics of a font dictionary; `name` tells a direct one from
  // others.
  const FontMetrics* font_of(QPDFObjectHandle dict, const std::string& name) {
    if (!dict.isDictionary()) return nullptr;
    const QPDFObjGen id = dict.getObjGen();
    if (shared_fonts_ && dict.isIndirect()) {
      auto found = shared_fonts_->find(id);
      if (found == shared_fonts_->end()) found = shared_fonts_->emplace(id, read_font_metrics(dict)).first;
      return found->second ? &*found->second : nullptr;
    }
    const std::string key = dict.isIndirect() ? "#" + std::to_string(id.getObj()) + "/" + std::to_string(id.getGen())
                                              : name;
    auto found = metrics_.find(key);
    if (found == metrics_.end()) found = metrics_.emplace(key, read_font_metrics(dict)).first;
    return found->second ? &*found->second : nullptr;
  }

  // Text space to user space at the current text position: the text
  // matrix, then the CTM.
  Matrix text_to_user() const { return times(text_, state_.ctm); }

  // The box of a glyph of advance `width` (text space of a size-1 font) at
  // the text position whose text-to-user matrix is `placed`.
  GlyphBox box(double width, const Matrix& placed) const {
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
    const auto o = at(0, f.descent), r = at(w, f.descent), t = at(0, f.ascent);
    return {o.first, o.second, r.first - o.first, r.second - o.second, t.first - o.first, t.second - o.second};
  }

  // The text position (with the rise) in user space, for the text-to-user
  // matrix `placed`.
  std::pair<double, double> origin(const Matrix& placed) const {
    return {state_.rise * placed.c + placed.e, state_.rise * placed.d + placed.f};
  }

  // Moves the text position along the text's x axis (the text matrix
  // after a translation by `by`).
  void advance_text(double by) {
    text_.e += by * text_.a;
    text_.f += by * text_.b;
  }

  // Whether an area takes the glyph. The glyph's bounding rectangle is
  // looked at first: an area it misses cannot meet the glyph or hold its
  // centre.
  bool taken_by_area(const GlyphBox& g) const {
    const double xs[4] = {g.x, g.x + g.wx, g.x + g.wx + g.hx, g.x + g.hx};
    const double ys[4] = {g.y, g.y + g.wy, g.y + g.wy + g.hy, g.y + g.hy};
    const double left = std::min({xs[0], xs[1], xs[2], xs[3]}), right = std::max({xs[0], xs[1], xs[2], xs[3]});
    const double bottom = std::min({ys[0], ys[1], ys[2], ys[3]}), top = std::max({ys[0], ys[1], ys[2], ys[3]});
    return std::any_of(areas_.begin(), areas_.end(), [&](const RedactArea& a) {
      if (right < a.left || left > a.right || top < a.bottom || bottom > a.top) return false;
      return area_takes_glyph(g, a);
    });
  }

  // A show operator's string or number (a TJ offset in thousandths).
  struct ShownPart {
    bool number = false;
    double thousandths = 0;
    std::string bytes;
  };

  // Calls `adjust(thousandths)` for each number of the parts and
  // `glyph(code, bytes)` for each character code of their strings, in
  // order.
  template <typename Adjust, typename Glyph>
  static void each_part(const std::vector<ShownPart>& parts, const FontMetrics& f, Adjust adjust, Glyph glyph) {
    for (const ShownPart& part : parts) {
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

  // How far the text position moves after a glyph of advance `width`
  // shown by `bytes`.
  double glyph_advance(const FontMetrics& f, unsigned code, std::size_t length, double width) const {
    const bool space = f.word_space(code, length);
    return (width * state_.size + state_.char_spacing + (space ? state_.word_spacing : 0)) * state_.scale;
  }

  // Whether no glyph of the show operator can go: the rectangle around
  // every glyph box and origin it draws meets no area, and no covered
  // character of the page's ink lies in it. Most operators of a page are
  // far from its marks; they are only followed.
  bool run_clear(const std::vector<ShownPart>& parts, const FontMetrics& f) const {
    const double unit = state_.size * state_.scale;
    double pen = 0, low = 0, high = 0;
    each_part(
        parts, f, [&](double thousandths) { pen -= thousandths / 1000 * unit; },
        [&](unsigned code, std::string_view bytes) {
          const double width = f.advance(code, bytes.size());
          // As box() measures it: a glyph without width still has a sliver.
          const double reach = std::max(width, 1e-3) * unit;
          low = std::min({low, pen, pen + reach});
          high = std::max({high, pen, pen + reach});
          pen += glyph_advance(f, code, bytes.size(), width);
        });
    const double y0 = state_.rise + state_.size * f.descent, y1 = state_.rise + state_.size * f.ascent;
    const double bottom_text = std::min({y0, y1, state_.rise}), top_text = std::max({y0, y1, state_.rise});
    const Matrix m = text_to_user();
    double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
    for (double x : {low, high}) {
      for (double y : {bottom_text, top_text}) {
        const double ux = x * m.a + y * m.c + m.e, uy = x * m.b + y * m.d + m.f;
        l = std::min(l, ux), r = std::max(r, ux), b = std::min(b, uy), t = std::max(t, uy);
      }
    }
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(b) || !std::isfinite(t)) return false;
    // A margin for the rounding in which each glyph's own box is worked out.
    constexpr double kMargin = 1e-3;
    l -= kMargin, b -= kMargin, r += kMargin, t += kMargin;
    for (const RedactArea& a : areas_) {
      if (!(r < a.left || l > a.right || t < a.bottom || b > a.top)) return false;
    }
    return !ink_ || !ink_->covered_within(l, b, r, t);
  }

  bool show(std::vector<QPDFObjectHandle> args, const std::string& prefix,
            std::optional<std::string>& replaced) {
    std::vector<ShownPart> parts;
    bool shows = false;
    for (QPDFObjectHandle part : args[0].isArray() ? args[0].getArrayAsVector() : args) {
      if (auto thousandths = num(part)) {
        parts.push_back({true, *thousandths, {}});
      } else if (part.isString()) {
        parts.push_back({false, 0, part.getStringValue()});
        shows = shows || !parts.back().bytes.empty();
      }
    }
    if (!state_.font) {
      // Nothing can be placed. With the page's ink the glyphs stay as they
      // are, as long as every covered character is found taken out in the
      // end (unplaced_); where the text goes on from is then unknown until
      // it is placed anew.
      if (!shows) return true;
      if (!ink_) return false;
      unplaced_ = lost_position_ = true;
      return true;
    }
    if (lost_position_ && shows) return false;
    const FontMetrics& f = *state_.font;
    const double unit = state_.size * state_.scale;  // text space per TJ thousandth × 1000
    if (run_clear(parts, f)) {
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
          const std::pair<double, double> at = origin(placed);
          bool met = taken_by_area(box(width, placed));
          if (ink_) {
            const GlyphInk::Verdict inked = ink_->at(at.first, at.second);
            if (inked != GlyphInk::Verdict::unknown) met = inked == GlyphInk::Verdict::covered;
          }
          if (met) {
            if (unit == 0 && advance != 0) {
              unplaceable = true;
              return;
            }
            removed_at_.push_back(at);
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
    // A text edit writes the kept style by the font's resource name.
    if (cut && text_only_ && state_.font_name.empty()) return false;
    if (cut) {
      replaced = prefix + array.finish();
      if (text_only_) {
        std::string fill = state_.fill_space;
        if (!fill.empty() && !state_.fill.empty()) fill += " ";
        cut_styles_.push_back({state_.font_name, state_.size, fill + state_.fill, state_.render_mode, taken});
      }
    }
    return true;
  }

  // A form drawn where an area is gets its text cut as the page's: when it
  // loses glyphs, a cut copy is drawn instead under a new name, and a name
  // whose every draw was replaced leaves the resources.
  bool form(const std::string& name, std::optional<std::string>& replaced) {
    QPDFObjectHandle listed = resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle::newNull();
    QPDFObjectHandle x = listed.isDictionary() ? listed.getKey(name) : QPDFObjectHandle::newNull();
    if (!x.isStream()) return true;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isName() && subtype.getName() == "/Image") return image(name, x, replaced);
    if (!subtype.isName() || subtype.getName() != "/Form") return true;
    ++form_draws_[name].first;
    if (nesting_ >= 8) return false;
    Matrix m;
    if (QPDFObjectHandle given = dict.getKey("/Matrix"); given.isArray() && given.getArrayNItems() == 6) {
      double* fields[6] = {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f};
      for (int i = 0; i < 6; ++i) {
        if (auto v = num(given.getArrayItem(i))) *fields[i] = *v;
      }
    }
    Placing inner = state_;
    inner.ctm = times(m, state_.ctm);
    if (QPDFObjectHandle bbox = dict.getKey("/BBox"); bbox.isArray() && bbox.getArrayNItems() == 4) {
      double v[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) v[i] = num(bbox.getArrayItem(i)).value_or(0);
      double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
      for (double x0 : {v[0], v[2]}) {
        for (double y0 : {v[1], v[3]}) {
          const double X = x0 * inner.ctm.a + y0 * inner.ctm.c + inner.ctm.e;
          const double Y = x0 * inner.ctm.b + y0 * inner.ctm.d + inner.ctm.f;
          l = std::min(l, X), r = std::max(r, X), b = std::min(b, Y), t = std::max(t, Y);
        }
      }
      const bool near = std::any_of(areas_.begin(), areas_.end(), [&](const RedactArea& a) {
        return std::min(r, static_cast<double>(a.right)) > std::max(l, static_cast<double>(a.left)) &&
               std::min(t, static_cast<double>(a.top)) > std::max(b, static_cast<double>(a.bottom));
      });
      if (!near) return true;
    }
    std::string content;
    try {
      auto data = x.getStreamData(qpdf_dl_generalized);
      content.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } catch (const std::exception&) {
      return false;
    }
    QPDFObjectHandle own = dict.getKey("/Resources");
    auto items = parse_content_items(*pdf_, content);
    if (!items) return false;
    Cutter cutter(*pdf_, own.isDictionary() ? own : resources_, areas_, inner, nesting_ + 1);
    cutter.set_ink(ink_);
    cutter.set_font_cache(shared_fonts_);
    auto cut = cutter.run(content, *items);
    unplaced_ = unplaced_ || cutter.unplaced_;
    removed_at_.insert(removed_at_.end(), cutter.removed_at_.begin(), cutter.removed_at_.end());
    image_refused_ = image_refused_ || cutter.image_refused();
    if (!cut) return cutter.image_refused();
    if (cut->removed == 0 && cut->cut_drawings == 0) return true;
    out_.removed += cut->removed;
    out_.cut_drawings += cut->cut_drawings;
    QPDFObjectHandle copy = stream_copy(x, cut->content);
    if (own.isDictionary() && cutter.resources_changed()) copy.getDict().replaceKey("/Resources", cutter.resources());
    replaced = draw_instead(name, copy);
    return true;
  }

  // A new stream of the data with the dictionary of `original` (its
  // filters dropped: the data is decoded).
  QPDFObjectHandle stream_copy(QPDFObjectHandle original, std::string data) {
    QPDFObjectHandle copy = QPDFObjectHandle::newStream(pdf_, std::move(data));
    for (const auto& [key, value] : original.getDict().ditems()) {
      if (key != "/Length" && key != "/Filter" && key != "/DecodeParms") copy.getDict().replaceKey(key, value);
    }
    return copy;
  }

  // The XObject `copy` listed under a new name for one draw of `name`: the
  // operator that draws it.
  std::string draw_instead(const std::string& name, QPDFObjectHandle copy) {
    std::string fresh;
    for (int n = 1; fresh.empty() || xobjects().hasKey(fresh); ++n) fresh = name + "_r" + std::to_string(n);
    xobjects().replaceKey(fresh, copy);
    ++form_draws_[name].second;
    return merge::name_token(fresh) + " Do";
  }

  // Whether the unit square, where the current matrix draws an image, meets
  // an area.
  bool unit_square_meets() const {
    const Matrix& m = state_.ctm;
    double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
    for (const double u : {0.0, 1.0}) {
      for (const double v : {0.0, 1.0}) {
        const double x = u * m.a + v * m.c + m.e, y = u * m.b + v * m.d + m.f;
        l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
      }
    }
    return std::any_of(areas_.begin(), areas_.end(), [&](const RedactArea& a) {
      return std::min(r, static_cast<double>(a.right)) - std::max(l, static_cast<double>(a.left)) > 1e-3 &&
             std::min(t, static_cast<double>(a.top)) - std::max(b, static_cast<double>(a.bottom)) > 1e-3;
    });
  }

  // The image's samples, decoded, when they are 8-bit samples of a gray,
  // RGB or CMYK space (direct or ICC-based) without a /Decode or /Mask:
  // the samples and their number per pixel.
  static std::optional<std::pair<std::string, int>> plain_samples(QPDFObjectHandle image) {
    QPDFObjectHandle dict = image.getDict();
    if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()) return std::nullopt;
    if (!dict.getKey("/Decode").isNull() || !dict.getKey("/Mask").isNull()) return std::nullopt;
    const auto bits = num(dict.getKey("/BitsPerComponent"));
    if (!bits || *bits != 8) return std::nullopt;
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    int components = 0;
    if (space.isName()) {
      const std::string n = space.getName();
      components = n == "/DeviceGray" ? 1 : n == "/DeviceRGB" ? 3 : n == "/DeviceCMYK" ? 4 : 0;
    } else if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isNameAndEquals("/ICCBased") &&
               space.getArrayItem(1).isStream()) {
      const auto n = num(space.getArrayItem(1).getDict().getKey("/N"));
      components = n && (*n == 1 || *n == 3 || *n == 4) ? static_cast<int>(*n) : 0;
    }
    if (components == 0) return std::nullopt;
    const auto width = num(dict.getKey("/Width")), height = num(dict.getKey("/Height"));
    if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
    try {
      auto data = image.getStreamData(qpdf_dl_all);
      std::string samples(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      if (samples.size() < static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * components) {
        return std::nullopt;
      }
      return std::pair<std::string, int>{std::move(samples), components};
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // The pixels of an image drawn by the current matrix that lie under the
  // areas (with the cells they touch), set to `value` in each of its
  // `components`; false when none is.
  bool cover_pixels(std::string& samples, int components, int width, int height, unsigned char value,
                    bool cmyk_black) const {
    const Matrix& m = state_.ctm;
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return false;
    bool any = false;
    for (const RedactArea& a : areas_) {
      double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
      for (const double x : {static_cast<double>(a.left), static_cast<double>(a.right)}) {
        for (const double y : {static_cast<double>(a.bottom), static_cast<double>(a.top)}) {
          const double dx = x - m.e, dy = y - m.f;
          const double u = (dx * m.d - dy * m.c) / det, v = (dy * m.a - dx * m.b) / det;
          u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
      }
      const int c0 = std::max(0, static_cast<int>(std::floor(u0 * width)));
      const int c1 = std::min(width, static_cast<int>(std::ceil(u1 * width)));
      const int r0 = std::max(0, static_cast<int>(std::floor((1 - v1) * height)));
      const int r1 = std::min(height, static_cast<int>(std::ceil((1 - v0) * height)));
      for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
          const std::size_t at = (static_cast<std::size_t>(r) * width + c) * components;
          for (int k = 0; k < components; ++k) samples[at + k] = static_cast<char>(value);
          if (cmyk_black) samples[at + 3] = static_cast<char>(255);
          any = true;
        }
      }
    }
    return any;
  }

  // An image drawn over an area: a copy with the pixels under the areas
  // black (and opaque in its soft mask) is drawn instead, under a new name.
  // An image whose samples cannot be read so is refused (image_refused_).
  bool image(const std::string& name, QPDFObjectHandle x, std::optional<std::string>& replaced) {
    ++form_draws_[name].first;
    if (!unit_square_meets()) return true;
    QPDFObjectHandle dict = x.getDict();
    auto samples = plain_samples(x);
    QPDFObjectHandle mask = dict.getKey("/SMask");
    std::optional<std::pair<std::string, int>> mask_samples;
    if (mask.isStream()) mask_samples = plain_samples(mask);
    if (!samples || (mask.isStream() && (!mask_samples || mask_samples->second != 1)) ||
        (!mask.isNull() && !mask.isStream())) {
      image_refused_ = true;
      return true;
    }
    const int width = static_cast<int>(*num(dict.getKey("/Width")));
    const int height = static_cast<int>(*num(dict.getKey("/Height")));
    if (!cover_pixels(samples->first, samples->second, width, height, 0, samples->second == 4)) return true;
    QPDFObjectHandle copy = stream_copy(x, std::move(samples->first));
    if (mask.isStream()) {
      const int mask_width = static_cast<int>(*num(mask.getDict().getKey("/Width")));
      const int mask_height = static_cast<int>(*num(mask.getDict().getKey("/Height")));
      cover_pixels(mask_samples->first, 1, mask_width, mask_height, 255, false);
      copy.getDict().replaceKey("/SMask", stream_copy(mask, std::move(mask_samples->first)));
    }
    ++out_.cut_drawings;
    replaced = draw_instead(name, copy);
    return true;
  }

  // The /XObject dictionary of this content's own copy of its resources.
  QPDFObjectHandle xobjects() {
    if (!own_resources_) {
      resources_ = resources_.isDictionary() ? resources_.shallowCopy() : QPDFObjectHandle::newDictionary();
      QPDFObjectHandle listed = resources_.getKey("/XObject");
      resources_.replaceKey("/XObject",
                            listed.isDictionary() ? listed.shallowCopy() : QPDFObjectHandle::newDictionary());
      own_resources_ = true;
    }
    return resources_.getKey("/XObject");
  }

  // A marked-content sequence that lost glyphs keeps no text that stands in
  // for them: its /ActualText, /Alt and /E go (its other properties, such
  // as /MCID, stay).
  void close_marked() {
    Marked m = marked_.back();
    marked_.pop_back();
    if (out_.removed == m.removed_before || m.args.size() != 2 || !m.args[0].isName()) return;
    QPDFObjectHandle properties = m.args[1];
    if (properties.isName() && properties_.isDictionary()) properties = properties_.getKey(properties.getName());
    if (!properties.isDictionary()) return;
    bool spoken = false;
    for (const char* key : kSpokenKeys) spoken = spoken || properties.hasKey(key);
    if (!spoken) return;
    QPDFObjectHandle kept = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : properties.ditems()) {
      if (std::none_of(std::begin(kSpokenKeys), std::end(kSpokenKeys), [&](const char* k) { return key == k; })) {
        kept.replaceKey(key, value);
      }
    }
    const std::string tag = merge::name_token(m.args[0].getName());
    edits_.push_back({m.start, m.end, tag + " " + kept.unparseResolved() + " BDC"});
  }

  static constexpr const char* kSpokenKeys[] = {"/ActualText", "/Alt", "/E"};

  struct Edit {
    std::size_t start = 0, end = 0;
    std::string text;
  };
  struct Marked {
    std::size_t start = 0, end = 0;
    std::vector<QPDFObjectHandle> args;
    std::size_t removed_before = 0;
  };

  // The path being built: its subpaths' points in user space.
  struct Path {
    bool open = false, plain = true, clips = false;
    std::size_t start = 0;
    std::vector<std::vector<std::pair<double, double>>> subpaths;
  };
  static constexpr std::string_view kPathStarts = " m re ";
  static constexpr std::string_view kPaints = " S s f F f* B B* b b* n ";
  Path path_;
  std::size_t path_start_ = 0;
  bool failed_ = false;  // a drawing met an area that cannot be cut here
  bool image_refused_ = false;
  bool text_only_ = false;
  std::vector<ShownStyle> cut_styles_;

  QPDF* pdf_;
  const std::vector<RedactArea>& areas_;
  const GlyphInk* ink_ = nullptr;
  bool unplaced_ = false, lost_position_ = false;
  std::vector<std::pair<double, double>> removed_at_;
  QPDFObjectHandle resources_;
  bool own_resources_ = false;
  std::map<std::string, std::pair<int, int>> form_draws_;  // drawn, replaced
  QPDFObjectHandle fonts_;
  QPDFObjectHandle properties_;
  std::vector<Edit> edits_;
  std::vector<Marked> marked_;
  std::map<std::string, std::optional<FontMetrics>> metrics_;
  FontMetricsCache* shared_fonts_ = nullptr;  // fonts by object, shared with other cuts in the file
  Placing state_;
  int nesting_ = 0;
  std::vector<Placing> saved_;
  Matrix text_, line_;
  bool in_text_ = false;
  CutContent out_;
};

}  // namespace

bool glyph_meets(const GlyphBox& g, const RedactArea& area) {
  // Separating axes: the area's two and the parallelogram's two normals.
  constexpr double kSlack = 1e-3;
  const double px[4] = {g.x, g.x + g.wx, g.x + g.wx + g.hx, g.x + g.hx};
  const double py[4] = {g.y, g.y + g.wy, g.y + g.wy + g.hy, g.y + g.hy};
  const double ax[4] = {area.left, area.right, area.right, area.left};
  const double ay[4] = {area.bottom, area.bottom, area.top, area.top};
  const double axes[4][2] = {{1, 0}, {0, 1}, {-g.wy, g.wx}, {-g.hy, g.hx}};
  for (const auto& axis : axes) {
    const double len = std::hypot(axis[0], axis[1]);
    if (len == 0) continue;
    double pmin = INFINITY, pmax = -INFINITY, amin = INFINITY, amax = -INFINITY;
    for (int i = 0; i < 4; ++i) {
      const double p = (px[i] * axis[0] + py[i] * axis[1]) / len;
      const double a = (ax[i] * axis[0] + ay[i] * axis[1]) / len;
      pmin = std::min(pmin, p);
      pmax = std::max(pmax, p);
      amin = std::min(amin, a);
      amax = std::max(amax, a);
    }
    if (std::min(pmax, amax) - std::max(pmin, amin) <= kSlack) return false;
  }
  return true;
}

namespace {

// cut_content of content whose items are parsed.
std::optional<CutContent> cut_parsed(QPDF& pdf, const std::string& content, std::vector<ContentItem>& items,
                                     QPDFObjectHandle resources, const std::vector<RedactArea>& areas,
                                     const GlyphInk* ink, FontMetricsCache* fonts) {
  Cutter cutter(pdf, resources, areas);
  cutter.set_ink(ink);
  cutter.set_font_cache(fonts);
  auto cut = cutter.run(content, items);
  if (!cut) return std::nullopt;
  // Glyphs left unplaced are safe only when no covered character of the
  // page is left.
  if (cutter.unplaced() && !ink->taken_out(cutter.removed_at())) return std::nullopt;
  if (cutter.in_text()) cut->content += "\nET";
  for (int i = 0; i < cutter.depth(); ++i) cut->content += "\nQ";
  cut->resources = cutter.resources();
  return cut;
}

}  // namespace

std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const std::vector<RedactArea>& areas, const GlyphInk* ink,
                                      FontMetricsCache* fonts) {
  auto items = parse_content_items(pdf, content);
  if (!items) return std::nullopt;
  return cut_parsed(pdf, content, *items, resources, areas, ink, fonts);
}

std::optional<ShownTextCut> cut_text_only(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                     const std::vector<RedactArea>& areas) {
  auto items = parse_content_items(pdf, content);
  if (!items) return std::nullopt;
  Cutter cutter(pdf, resources, areas);
  cutter.set_text_only();
  auto cut = cutter.run(content, *items);
  if (!cut) return std::nullopt;
  ShownTextCut out;
  out.content = std::move(cut->content);
  if (cutter.in_text()) out.content += "\nET";
  for (int i = 0; i < cutter.depth(); ++i) out.content += "\nQ";
  out.removed = cut->removed;
  out.styles = cutter.cut_styles();
  return out;
}

bool images_cut_in_stream(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas) {
  const auto content = page_content(page);
  if (!content) return false;
  auto items = parse_content_items(pdf, *content);
  if (!items) return false;
  Cutter cutter(pdf, page.getAttribute("/Resources", false), areas);
  cutter.run(*content, *items);
  return !cutter.image_refused();
}

bool cut_page_text(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas,
                   const GlyphInk* ink, FontMetricsCache* fonts, const std::string* content,
                   std::vector<ContentItem>* items) {
  const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  std::optional<CutContent> cut;
  if (content && items) {
    cut = cut_parsed(pdf, *content, *items, resources, areas, ink, fonts);
  } else if (const auto read = page_content(page)) {
    cut = cut_content(pdf, *read, resources, areas, ink, fonts);
  }
  if (!cut) return false;
  std::string out = "q\n" + cut->content + "\nQ\nq 0 g\n";
  for (const RedactArea& a : areas) {
    out += number_text(a.left) + " " + number_text(a.bottom) + " " + number_text(a.right - a.left) + " " +
           number_text(a.top - a.bottom) + " re f\n";
  }
  out += "Q\n";
  page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, out));
  if (cut->resources.isDictionary()) page.getObjectHandle().replaceKey("/Resources", cut->resources);
  return true;
}

}  // namespace folvane::redact
