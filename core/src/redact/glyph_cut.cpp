/*
 * Takes the glyphs that lie under given areas out of page content while the remaining text keeps
 * its place. cut_page_text joins the page's streams, cut_content parses them into items with byte
 * offsets, and Cutter follows the operators in order, tracking the matrices and text settings that
 * place each glyph. glyph_meets decides whether a glyph goes, and a show operator that loses one
 * is written anew as a TJ array whose numbers fill the gaps. Changes are gathered as byte ranges
 * and spliced in at the end, so content outside them is copied byte for byte. When shown text
 * cannot be placed there is no result at all, and the page is left as it was.
 */
#include "redact/glyph_cut.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjGen.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "redact/font_metrics.h"

namespace folvane::redact {
namespace {

// A PDF matrix [a b c d e f]; points are row vectors: p' = p × M.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// First m, then n.
Matrix times(const Matrix& m, const Matrix& n) {
  // With row vectors the left factor acts first, so the order of arguments matters: a shift by 5
  // and then a scaling by 2 puts the origin at 10, the scaling and then the shift puts it at 5.
  return {m.a * n.a + m.b * n.c,        m.a * n.b + m.b * n.d,        m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,        m.e * n.a + m.f * n.c + n.e,  m.e * n.b + m.f * n.d + n.f};
}

Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

// The state of the graphics state that places glyphs (q and Q save and
// restore it), and the text matrices.
struct Placing {
  Matrix ctm;
  // `scale` is the Tz percentage divided by 100, so 1 is normal width. The spacings, leading and
  // rise are kept as the operators give them, not yet multiplied by anything.
  double char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0, size = 0;
  // Points into Cutter's metrics_; null before the first Tf and when the font is missing or its
  // metrics could not be read, in which case show refuses any text.
  const FontMetrics* font = nullptr;
};

// One parsed item of the stream and where its bytes lie.
struct Item {
  QPDFObjectHandle object;
  std::size_t offset = 0, length = 0;
};

// Gathers the parsed objects with their byte ranges, since edits are later made on the original
// bytes and not on the objects.
class Collector : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<Item> items;
  void handleObject(QPDFObjectHandle o, size_t offset, size_t length) override {
    items.push_back({o, offset, length});
  }
  void handleEOF() override {}
};

std::string number_text(double v) {
  // Anything that would round to zero is caught first, or a tiny negative value would come out as
  // "-0". Fixed notation is used because PDF numbers have no exponent form; 12.5 is printed as
  // "12.5000" and trimmed to "12.5".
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
  // The bytes are read unsigned, so that codes from 128 up do not give a negative index into the
  // digits. Hex spares escaping parentheses and backslashes: the bytes of "A(" become <4128>.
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
  // At most one of pending_ and gap_ holds something at a time: a glyph first writes out the gap,
  // and a gap first writes out the string. This keeps the parts in the order they were shown.
  void glyph(const std::string& bytes) {
    flush_gap();
    pending_ += bytes;
  }
  void gap(double thousandths) {
    if (!pending_.empty()) {
      parts_.push_back(hex_string(pending_));
      pending_.clear();
    }
    // Neighbouring gaps add up to one number: a cut glyph of -500, an adjustment of 20 and another
    // cut of -500 are written as -980.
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

// Follows one content stream and collects its edits. It serves a single run, which moves the
// result out; depth and in_text are meant to be asked afterwards, for what the content left open.
class Cutter {
 public:
  Cutter(QPDFObjectHandle resources, const std::vector<RedactArea>& areas) : areas_(areas) {
    QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    fonts_ = fonts.isDictionary() ? fonts : QPDFObjectHandle::newNull();
    properties_ = resources.isDictionary() ? resources.getKey("/Properties") : QPDFObjectHandle::newNull();
  }

  std::optional<CutContent> run(const std::string& content, std::vector<Item>& items) {
    std::vector<std::size_t> operands;  // indices into items
    for (std::size_t i = 0; i < items.size(); ++i) {
      Item item = items[i];
      if (!item.object.isOperator()) {
        operands.push_back(i);
        continue;
      }
      std::vector<QPDFObjectHandle> args;
      for (std::size_t k : operands) args.push_back(items[k].object);
      // The range reaches from the first operand to the end of the operator, so a replacement
      // takes the operands along. Ranges of different operators therefore do not overlap.
      const std::size_t start = operands.empty() ? item.offset : items[operands.front()].offset;
      const std::size_t end = item.offset + item.length;
      operands.clear();
      const std::string op = item.object.getOperatorValue();
      if (op == "BMC" || op == "BDC") {
        // The count of glyphs removed so far is noted here and compared when the sequence ends. As
        // the count only grows, a glyph lost in a nested sequence also counts for the sequences
        // around it.
        marked_.push_back({start, end, args, out_.removed});
      } else if (op == "EMC" && !marked_.empty()) {
        close_marked();
      }
      std::optional<std::string> replaced;
      if (!operate(op, args, replaced)) return std::nullopt;
      if (replaced) edits_.push_back({start, end, *replaced});
    }
    while (!marked_.empty()) close_marked();
    // Edits do not arrive in content order: that of a BDC is added only at its EMC, after those of
    // the show operators inside it. The splicing below needs rising offsets.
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

  int depth() const { return static_cast<int>(saved_.size()); }
  bool in_text() const { return in_text_; }

 private:
  // Follows one operator; a show operator that loses glyphs gets its
  // replacement. False when its glyphs cannot be placed.
  bool operate(const std::string& op, std::vector<QPDFObjectHandle>& args, std::optional<std::string>& replaced) {
    // A missing or non-numeric operand gives nothing, and the operators that need it then leave
    // the state unchanged.
    const auto n = [&](std::size_t i) { return i < args.size() ? num(args[i]) : std::nullopt; };
    if (op == "q") {
      // The text settings and the font are saved along with the matrix, but text_ and line_ are
      // not part of Placing, so Q does not touch them.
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
        // The matrix is filled in a local first, so a bad operand leaves the current one whole.
        if (!n(i)) return true;
        *fields[i] = *n(i);
      }
      // The new matrix goes on the left because it applies to coordinates before the matrix
      // already in force.
      state_.ctm = times(m, state_.ctm);
    } else if (op == "BT") {
      in_text_ = true;
      text_ = line_ = Matrix{};
    } else if (op == "ET") {
      in_text_ = false;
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
    } else if (op == "Td" && n(0) && n(1)) {
      move_line(*n(0), *n(1));
    } else if (op == "TD" && n(0) && n(1)) {
      // TD also sets the leading, with the sign turned: after `0 -14 TD` the leading is 14, and a
      // following T* moves down by 14 again.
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
    } else if (op == "T*") {
      move_line(0, -state_.leading);
    } else if (op == "Tj" && args.size() == 1 && args[0].isString()) {
      return show(args, "", replaced);
    } else if (op == "TJ" && args.size() == 1 && args[0].isArray()) {
      return show(args, "", replaced);
    } else if (op == "'" && args.size() == 1 && args[0].isString()) {
      // ' and " move to the next line before they show. Their replacement is a TJ, which does not
      // do that, so the prefix writes the T* out, and for " the two spacings as well, since they
      // stay in force for later text.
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

  void move_line(double x, double y) {
    // Line moves count from the start of the current line, not from where the last glyph ended, so
    // line_ is moved and text_ starts over from it.
    line_ = times(translation(x, y), line_);
    text_ = line_;
  }

  const FontMetrics* font(const std::string& name) {
    if (fonts_.isNull() || !fonts_.hasKey(name)) return nullptr;
    QPDFObjectHandle dict = fonts_.getKey(name);
    const QPDFObjGen id = dict.getObjGen();
    // An indirect font is known by its object number, so several names for it share one reading; a
    // direct one is known by its resource name. A failed reading is stored too and not tried
    // again.
    const std::string key = dict.isIndirect() ? "#" + std::to_string(id.getObj()) + "/" + std::to_string(id.getGen())
                                              : name;
    auto found = metrics_.find(key);
    if (found == metrics_.end()) found = metrics_.emplace(key, read_font_metrics(dict)).first;
    return found->second ? &*found->second : nullptr;
  }

  // The box of a glyph of advance `width` (text space of a size-1 font) at
  // the current text position.
  GlyphBox box(double width) const {
    const FontMetrics& f = *state_.font;
    // Takes a size-1 glyph to page space: font size, horizontal scale and rise first, then the
    // text matrix, then the current matrix.
    const Matrix glyph = times(Matrix{state_.size * state_.scale, 0, 0, state_.size, 0, state_.rise},
                               times(text_, state_.ctm));
    const auto at = [&](double x, double y) {
      return std::pair<double, double>{x * glyph.a + y * glyph.c + glyph.e, x * glyph.b + y * glyph.d + glyph.f};
    };
    // A glyph without width still has a sliver, so that it can be met.
    const double w = std::max(width, 1e-3);
    const auto o = at(0, f.descent), r = at(w, f.descent), t = at(0, f.ascent);
    // A corner and two edge vectors, so that turned or slanted text keeps its true shape. With
    // identity matrices, size 10, width 0.5, descent -0.2 and ascent 0.8, the corner is (0, -2)
    // and the edges are (5, 0) and (0, 10).
    return {o.first, o.second, r.first - o.first, r.second - o.second, t.first - o.first, t.second - o.second};
  }

  // Walks the shown strings glyph by glyph, moving text_ along whether a glyph is kept or cut, and
  // builds the replacement array as it goes. False means that the whole content cannot be cut.
  bool show(std::vector<QPDFObjectHandle> args, const std::string& prefix, std::optional<std::string>& replaced) {
    std::vector<QPDFObjectHandle> parts;
    if (args[0].isArray()) {
      parts = args[0].getArrayAsVector();
    } else {
      parts.push_back(args[0]);
    }
    if (!state_.font) {
      // Nothing can be placed; fine only when nothing is shown.
      for (auto p : parts) {
        if (p.isString() && !p.getStringValue().empty()) return false;
      }
      return true;
    }
    const FontMetrics& f = *state_.font;
    const double unit = state_.size * state_.scale;  // text space per TJ thousandth × 1000
    ShownArray array;
    bool cut = false;
    for (QPDFObjectHandle part : parts) {
      if (auto adjust = num(part)) {
        // TJ numbers are subtracted: 120 at size 10 and normal scale moves the position back by
        // 1.2.
        text_ = times(translation(-*adjust / 1000 * unit, 0), text_);
        array.gap(*adjust);
        continue;
      }
      if (!part.isString()) continue;
      const std::string bytes = part.getStringValue();
      const std::size_t step = f.two_byte ? 2 : 1;
      for (std::size_t i = 0; i + step <= bytes.size(); i += step) {
        const unsigned code =
            f.two_byte ? (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])
                       : static_cast<unsigned char>(bytes[i]);
        const double width = f.advance(code);
        // Word spacing applies to the single-byte code 32 only, not to two-byte codes.
        const bool space = !f.two_byte && code == 32;
        // The horizontal scale applies to the spacings as well: width 0.5 at size 10 with a
        // character spacing of 1 and a scale of 0.5 advances by (5 + 1) × 0.5 = 3.
        const double advance =
            (width * state_.size + state_.char_spacing + (space ? state_.word_spacing : 0)) * state_.scale;
        const GlyphBox g = box(width);
        const bool met = std::any_of(areas_.begin(), areas_.end(), [&](const RedactArea& a) { return glyph_meets(g, a); });
        if (met) {
          // With a font size of zero a TJ number moves nothing, so an advance that comes from
          // spacing alone could not be made up for and later glyphs would shift.
          if (unit == 0 && advance != 0) return false;
          // The gap stands for the full advance, spacings included, turned back into TJ units: an
          // advance of 5 with a unit of 10 gives -500, which TJ turns into a move of 5 again.
          if (unit != 0) array.gap(-advance / unit * 1000);
          cut = true;
          ++out_.removed;
        } else {
          array.glyph(bytes.substr(i, step));
        }
        text_ = times(translation(advance, 0), text_);
      }
    }
    // Without a cut the array is thrown away and the operator keeps its original bytes.
    if (cut) replaced = prefix + array.finish();
    return true;
  }

  // A marked-content sequence that lost glyphs keeps no text that stands in
  // for them: its /ActualText, /Alt and /E go (its other properties, such
  // as /MCID, stay).
  void close_marked() {
    Marked m = marked_.back();
    marked_.pop_back();
    // A BMC has a tag but no properties, so it ends here, as does a sequence in which no glyph was
    // removed.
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
    // The properties are written out in the operator itself, even where it named them through the
    // resources: `/Span /P1 BDC` with an /MCID of 3 and an /ActualText becomes `/Span << /MCID 3
    // >> BDC`.
    edits_.push_back({m.start, m.end, m.args[0].unparse() + " " + kept.unparseResolved() + " BDC"});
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

  // Held by reference: the caller's areas must outlive the Cutter.
  const std::vector<RedactArea>& areas_;
  QPDFObjectHandle fonts_;
  QPDFObjectHandle properties_;
  std::vector<Edit> edits_;
  std::vector<Marked> marked_;
  // The font pointers in state_ and saved_ point into this map, so it must be a container whose
  // elements stay put when others are added, as std::map's do.
  std::map<std::string, std::optional<FontMetrics>> metrics_;
  Placing state_;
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
  // Two convex shapes are apart exactly when their projections on one of these axes are. An edge
  // of no length gives no axis and is skipped.
  for (const auto& axis : axes) {
    // Dividing by the length keeps the projections in page units, so the slack means the same on
    // each axis.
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
    // Shapes that merely touch do not meet: a glyph from 0 to 5 beside an area starting at 5
    // overlaps by 0 and stays.
    if (std::min(pmax, amax) - std::max(pmin, amin) <= kSlack) return false;
  }
  return true;
}

std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const std::vector<RedactArea>& areas) {
  Collector collector;
  try {
    // Parsing the joined bytes as one stream makes the offsets the collector notes index straight
    // into `content`.
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content);
    QPDFObjectHandle::parseContentStream(stream, &collector);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  Cutter cutter(resources, areas);
  auto cut = cutter.run(content, collector.items);
  if (!cut) return std::nullopt;
  // Whatever the content left open is closed, the text object first and then each q. Otherwise the
  // closing Q that cut_page_text adds would be taken by an inner q, and the boxes would be drawn
  // under the content's own matrix.
  if (cutter.in_text()) cut->content += "\nET";
  for (int i = 0; i < cutter.depth(); ++i) cut->content += "\nQ";
  return cut;
}

bool cut_page_text(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas) {
  std::string content;
  try {
    for (QPDFObjectHandle stream : page.getPageContents()) {
      if (!stream.isStream()) continue;
      auto data = stream.getStreamData(qpdf_dl_generalized);
      content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      // The line break keeps the last token of one stream from running into the first of the next.
      content += "\n";
    }
  } catch (const std::exception&) {
    return false;
  }
  auto cut = cut_content(pdf, content, page.getAttribute("/Resources", false), areas);
  if (!cut) return false;
  // The content is wrapped in q and Q so that the boxes are drawn in the page's initial
  // coordinates, the ones the areas are given in. Each area is filled black whether or not a glyph
  // was removed there; one from (10, 20) to (110, 35) becomes `10 20 100 15 re f`.
  std::string out = "q\n" + cut->content + "\nQ\nq 0 g\n";
  for (const RedactArea& a : areas) {
    out += number_text(a.left) + " " + number_text(a.bottom) + " " + number_text(a.right - a.left) + " " +
           number_text(a.top - a.bottom) + " re f\n";
  }
  out += "Q\n";
  // The page is changed only here, after everything that can fail, so a false return leaves its
  // contents as they were.
  page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, out));
  return true;
}

}  // namespace folvane::redact
