#include "contentcut/content_cutter.h"

#include <algorithm>
#include <cmath>

#include "contentcut/content_writing.h"
#include "merge/name_spelling.h"

namespace folvane::contentcut {

Cutter::Cutter(QPDF& pdf, QPDFObjectHandle resources, const CutRequest& request, Placing state, int nesting)
    : pdf_(&pdf), request_(request), resources_(resources), state_(state), nesting_(nesting) {
  QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  fonts_ = fonts.isDictionary() ? fonts : QPDFObjectHandle::newNull();
  properties_ = resources.isDictionary() ? resources.getKey("/Properties") : QPDFObjectHandle::newNull();
}

std::optional<CutContent> Cutter::run(const std::string& content, std::vector<ContentItem>& items) {
  std::vector<std::size_t> operands;  // indices into items
  std::vector<ContentObject> args;    // the operator's operands, the list kept from one to the next
  for (std::size_t i = 0; i < items.size(); ++i) {
    ContentItem& item = items[i];
    if (!item.object.isOperator()) {
      operands.push_back(i);
      continue;
    }
    args.clear();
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
    if (request_.glyphs_only) follow_text_style(op, args, content.substr(start, end - start));
    if (!request_.glyphs_only && !path_.open && kPathStarts.find(" " + op + " ") != std::string::npos) {
      path_ = Path{};
      path_.open = true;
      path_.start = start;
    }
    before_ = {0, in_text_, state_.ctm, line_, text_, state_.size * state_.scale, {}, leading_at_bt_};
    const bool shows = op == "Tj" || op == "TJ" || op == "'" || op == "\"";
    if (shows) before_.moves = moves_;
    const std::size_t described = out_.operators.size();
    std::optional<std::string> replaced;
    if (!operate(op, args, replaced) || failed_) return std::nullopt;
    follow_line_moves(op, content, start, end);
    if (replaced) {
      edits_.push_back({op_is_paint(op) ? path_start_ : start, end, *replaced,
                        out_.operators.size() > described ? described : SIZE_MAX});
    }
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
    if (e.described != SIZE_MAX) out_.operators[e.described].place.offset = out_.content.size();
    out_.content += e.text;
    copied = e.end;
  }
  out_.content.append(content, copied, std::string::npos);
  return std::move(out_);
}

// Follows one operator; a show operator that loses glyphs gets its
// replacement. False when its glyphs cannot be placed.
bool Cutter::operate(const std::string& op, std::vector<ContentObject>& args, std::optional<std::string>& replaced) {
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
    state_.font_set = true;
    state_.font = font(args[0].getName());
    state_.font_name = args[0].getName();
    state_.font_object = fonts_.isNull() ? QPDFObjectHandle::newNull() : fonts_.getKey(args[0].getName());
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
    image_refused_ = image_refused_ || (!request_.glyphs_only && unit_square_meets());
  } else if (op == "Do" && args.size() == 1 && args[0].isName() && !request_.glyphs_only) {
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

// The operators that placed the current line since BT, as written.
void Cutter::follow_line_moves(const std::string& op, const std::string& content, std::size_t start,
                               std::size_t end) {
  if (op == "BT") {
    moves_.clear();
    leading_at_bt_ = state_.leading;
  } else if (op == "Tm") {
    moves_ = content.substr(start, end - start) + "\n";
  } else if (op == "Td" || op == "TD" || op == "TL") {
    moves_ += content.substr(start, end - start) + "\n";
  } else if (op == "T*" || op == "'" || op == "\"") {
    moves_ += "T*\n";
  }
}

// The fill colour and rendering mode as the content sets them.
void Cutter::follow_text_style(const std::string& op, const std::vector<ContentObject>& args, const std::string& text) {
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

// The line width and dash of a named graphics state.
void Cutter::graphics_state(const std::string& name) {
  QPDFObjectHandle states = resources_.isDictionary() ? resources_.getKey("/ExtGState") : QPDFObjectHandle::newNull();
  QPDFObjectHandle state = states.isDictionary() ? states.getKey(name) : QPDFObjectHandle::newNull();
  if (!state.isDictionary()) return;
  if (auto width = num(state.getKey("/LW"))) state_.line_width = *width;
  // A font and size set here are those of the text shown after it, as
  // Tf sets them. PDFium, which reads and shows the page (and so places
  // the marks made from hits), takes the size and lays the text out in
  // its stock Helvetica: the glyphs are placed as it places them, and
  // other readers see the gaps of the glyphs taken out in the font named
  // here. It has no resource name a text edit could write. A composite
  // font of vertical writing is the exception: PDFium lists none of its
  // glyphs where it shows them, and they are placed down the page as every
  // other reader places them (and the find reads them, search/vertical_chars).
  QPDFObjectHandle font = state.getKey("/Font");
  if (font.isArray() && font.getArrayNItems() == 2) {
    if (auto size = num(font.getArrayItem(1))) {
      QPDFObjectHandle named = font.getArrayItem(0);
      const FontMetrics* own = named.isDictionary() && named.getKey("/Subtype").isNameAndEquals("/Type0")
                                   ? font_of(named, " gs " + name)
                                   : nullptr;
      state_.size = *size;
      state_.font_set = true;
      state_.font = own && own->vertical ? own
                                         : font_of(QPDFObjectHandle::parse(
                                                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
                                                   " gs Helvetica");
      state_.font_name.clear();
      state_.font_object = named;
    }
  }
  QPDFObjectHandle dash = state.getKey("/D");
  if (dash.isArray() && dash.getArrayNItems() > 0) {
    QPDFObjectHandle pattern = dash.getArrayItem(0);
    state_.dashed = pattern.isArray() && pattern.getArrayNItems() > 0;
  }
}

void Cutter::move_line(double x, double y) {
  line_ = times(translation(x, y), line_);
  text_ = line_;
  lost_position_ = false;
}

const FontMetrics* Cutter::font(const std::string& name) {
  if (fonts_.isNull() || !fonts_.hasKey(name)) return nullptr;
  return font_of(fonts_.getKey(name), name);
}

// The metrics of a font dictionary; `name` tells a direct one from
// others.
const FontMetrics* Cutter::font_of(QPDFObjectHandle dict, const std::string& name) {
  if (!dict.isDictionary()) return nullptr;
  const QPDFObjGen id = dict.getObjGen();
  if (request_.fonts && dict.isIndirect()) return placing_metrics(dict, *request_.fonts);
  const std::string key = dict.isIndirect() ? "#" + std::to_string(id.getObj()) + "/" + std::to_string(id.getGen())
                                            : name;
  auto found = metrics_.find(key);
  if (found == metrics_.end()) found = metrics_.emplace(key, read_placing_metrics(dict)).first;
  return found->second ? &*found->second : nullptr;
}

// A marked-content sequence that lost glyphs keeps no text that stands in
// for them: its /ActualText, /Alt and /E go (its other properties, such
// as /MCID, stay).
void Cutter::close_marked() {
  Marked m = marked_.back();
  marked_.pop_back();
  if (out_.removed == m.removed_before || m.args.size() != 2 || !m.args[0].isName()) return;
  QPDFObjectHandle properties = m.args[1].handle();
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

}  // namespace folvane::contentcut
