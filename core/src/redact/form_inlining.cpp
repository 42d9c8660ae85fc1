#include "redact/form_inlining.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contentcut/content_items.h"
#include "merge/name_spelling.h"

namespace folvane::redact {
namespace {

using contentcut::ContentItem;
using contentcut::page_content;
using contentcut::parse_content_items;

// The resource kinds a content stream refers to by name.
constexpr const char* kKinds[] = {"/Font", "/XObject", "/ExtGState", "/ColorSpace", "/Pattern", "/Shading", "/Properties"};

// Old name to new name, by resource kind.
using Renames = std::map<std::string, std::map<std::string, std::string>>;

std::string number_text(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6f", std::fabs(v) < 1e-9 ? 0.0 : v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The numbers of an array of `n` numbers; none otherwise.
std::optional<std::vector<double>> numbers(QPDFObjectHandle array, int n) {
  if (!array.isArray() || array.getArrayNItems() != n) return std::nullopt;
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    if (!item.isNumber() || !std::isfinite(item.getNumericValue())) return std::nullopt;
    out.push_back(item.getNumericValue());
  }
  return out;
}

// Whether a graphics state of the resources makes things see-through or
// blends them: a form drawn as a group looks otherwise than its objects
// drawn one by one.
bool uses_transparency(QPDFObjectHandle resources) {
  if (!resources.isDictionary()) return false;
  QPDFObjectHandle states = resources.getKey("/ExtGState");
  if (!states.isDictionary()) return false;
  for (const std::string& key : states.getKeys()) {
    QPDFObjectHandle state = states.getKey(key);
    if (!state.isDictionary()) continue;
    for (const char* alpha : {"/CA", "/ca"}) {
      QPDFObjectHandle v = state.getKey(alpha);
      if (v.isNumber() && v.getNumericValue() < 1) return true;
    }
    QPDFObjectHandle blend = state.getKey("/BM");
    if (!blend.isNull() && !blend.isNameAndEquals("/Normal") && !blend.isNameAndEquals("/Compatible")) return true;
    QPDFObjectHandle mask = state.getKey("/SMask");
    if (!mask.isNull() && !mask.isNameAndEquals("/None")) return true;
  }
  return false;
}

// Whether the form can be drawn inline but for its group: a box to clip
// to, a matrix if any, no optional content.
bool shape_inlinable(QPDFObjectHandle form) {
  QPDFObjectHandle dict = form.getDict();
  if (!numbers(dict.getKey("/BBox"), 4)) return false;
  if (dict.hasKey("/Matrix") && !numbers(dict.getKey("/Matrix"), 6)) return false;
  return !dict.hasKey("/OC") && !dict.hasKey("/Ref");
}

// Whether the form draws the same inline: shape_inlinable, and no group
// whose transparency would matter.
bool inlinable(QPDFObjectHandle form, QPDFObjectHandle page_resources) {
  QPDFObjectHandle dict = form.getDict();
  if (!shape_inlinable(form)) return false;
  if (dict.hasKey("/Group")) {
    return !uses_transparency(dict.getKey("/Resources")) && !uses_transparency(page_resources);
  }
  return true;
}

bool same_object(QPDFObjectHandle a, QPDFObjectHandle b) {
  return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
}

// The page's resources being written: a copy of its own (or inherited)
// dictionary, whose kinds are copied before their first change.
class MergedResources {
 public:
  explicit MergedResources(QPDFObjectHandle page_resources)
      : dict_(page_resources.isDictionary() ? page_resources.shallowCopy() : QPDFObjectHandle::newDictionary()) {}

  QPDFObjectHandle dict() const { return dict_; }

  // The form's resources entered under names free here; the names that
  // changed.
  Renames enter(QPDFObjectHandle form_resources) {
    Renames renames;
    if (!form_resources.isDictionary()) return renames;
    for (const char* kind : kKinds) {
      QPDFObjectHandle given = form_resources.getKey(kind);
      if (!given.isDictionary()) continue;
      for (const std::string& name : given.getKeys()) {
        QPDFObjectHandle value = given.getKey(name);
        QPDFObjectHandle here = dict_.getKey(kind);
        const auto taken = [&](const std::string& n) { return here.isDictionary() && here.hasKey(n); };
        // The name the object already has here (a form drawn twice), else
        // the first free one.
        std::string fresh = name;
        for (int n = 1; taken(fresh) && !same_object(here.getKey(fresh), value); ++n) {
          fresh = name + "_" + std::to_string(n);
        }
        if (!taken(fresh)) writable(kind).replaceKey(fresh, value);
        if (fresh != name) renames[kind][name] = fresh;
      }
    }
    return renames;
  }

  void remove(const std::string& kind, const std::string& name) { writable(kind).removeKey(name); }

  // `value` entered under a name free here, made from `name`; that name.
  std::string add(const std::string& kind, const std::string& name, QPDFObjectHandle value) {
    QPDFObjectHandle here = dict_.getKey(kind);
    std::string fresh = name;
    for (int n = 1; here.isDictionary() && here.hasKey(fresh); ++n) fresh = name + "_" + std::to_string(n);
    writable(kind).replaceKey(fresh, value);
    return fresh;
  }

 private:
  QPDFObjectHandle writable(const std::string& kind) {
    if (copied_.insert(kind).second) {
      QPDFObjectHandle own = dict_.getKey(kind);
      dict_.replaceKey(kind, own.isDictionary() ? own.shallowCopy() : QPDFObjectHandle::newDictionary());
    }
    return dict_.getKey(kind);
  }

  QPDFObjectHandle dict_;
  std::set<std::string> copied_;
};

// A content's items copied with some replaced: item index to new text.
std::string with_replacements(const std::string& content, const std::vector<ContentItem>& items,
                              const std::map<std::size_t, std::string>& replaced) {
  std::string out;
  std::size_t copied = 0;
  for (const auto& [index, text] : replaced) {
    const ContentItem& item = items[index];
    out.append(content, copied, item.offset - copied);
    out += text;
    copied = item.offset + item.length;
  }
  out.append(content, copied, std::string::npos);
  return out;
}

// Calls `visit(index, operator, operand indices)` for each operator of
// the content's items.
template <typename Visit>
void visit_operators(std::vector<ContentItem>& items, Visit visit) {
  std::vector<std::size_t> operands;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].object.isOperator()) {
      operands.push_back(i);
      continue;
    }
    visit(i, items[i].object.getOperatorValue(), operands);
    operands.clear();
  }
}

// The form's content, decoded; none when it cannot be read.
std::optional<std::string> form_content(QPDFObjectHandle form) {
  try {
    auto data = form.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The form's content with its names renamed, every q closed and no Q
// closing what it did not open; none when it cannot be read. `drawn`
// gathers the XObject names it draws.
std::optional<std::string> renamed_content(QPDF& pdf, QPDFObjectHandle form, const Renames& renames,
                                           std::set<std::string>& drawn) {
  const std::optional<std::string> read = form_content(form);
  if (!read) return std::nullopt;
  const std::string& content = *read;
  auto items = parse_content_items(content);
  if (!items) return std::nullopt;
  std::map<std::size_t, std::string> replaced;
  int depth = 0;
  const auto rename = [&](std::size_t index, const char* kind) {
    const contentcut::ContentObject& name = (*items)[index].object;
    if (!name.isName()) return;
    std::string now = name.getName();
    const auto of_kind = renames.find(kind);
    if (of_kind != renames.end()) {
      const auto found = of_kind->second.find(now);
      if (found != of_kind->second.end()) {
        now = found->second;
        replaced[index] = merge::name_token(now);
      }
    }
    if (std::string(kind) == "/XObject") drawn.insert(now);
  };
  visit_operators(*items, [&](std::size_t at, const std::string& op, const std::vector<std::size_t>& operands) {
    if (op == "q") ++depth;
    if (op == "Q" && depth-- == 0) {
      depth = 0;
      replaced[at] = "";
    }
    if (operands.empty()) return;
    if (op == "Tf") rename(operands.front(), "/Font");
    if (op == "Do") rename(operands.back(), "/XObject");
    if (op == "gs") rename(operands.back(), "/ExtGState");
    if (op == "sh") rename(operands.back(), "/Shading");
    if (op == "cs" || op == "CS") rename(operands.back(), "/ColorSpace");
    if (op == "scn" || op == "SCN") rename(operands.back(), "/Pattern");
    if ((op == "BDC" || op == "DP") && operands.size() == 2) rename(operands.back(), "/Properties");
    if (op == "ID") {
      for (std::size_t k = 0; k + 1 < operands.size(); ++k) {
        const contentcut::ContentObject& key = (*items)[operands[k]].object;
        if (key.isNameAndEquals("/CS") || key.isNameAndEquals("/ColorSpace")) rename(operands[k + 1], "/ColorSpace");
      }
    }
  });
  std::string out = with_replacements(content, *items, replaced);
  for (; depth > 0; --depth) out += "\nQ";
  return out;
}

// A form's content without its text, or with nothing but its text (every
// other drawing gone, the state that places the text kept); none when it
// cannot be read or, without its text, would clip otherwise (text drawn
// as a clip).
std::optional<std::string> form_content_part(QPDF& pdf, QPDFObjectHandle form, bool text) {
  const std::optional<std::string> read = form_content(form);
  if (!read) return std::nullopt;
  const std::string& content = *read;
  auto items = parse_content_items(content);
  if (!items) return std::nullopt;
  static const std::set<std::string> kPaint = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*"};
  std::map<std::size_t, std::string> replaced;
  bool clips = false;
  const auto drop = [&](std::size_t at, const std::vector<std::size_t>& operands, const std::string& by) {
    for (std::size_t k : operands) replaced[k] = "";
    replaced[at] = by;
  };
  visit_operators(*items, [&](std::size_t at, const std::string& op, const std::vector<std::size_t>& operands) {
    if (op == "Tr" && !operands.empty() && (*items)[operands.back()].object.isNumber() &&
        (*items)[operands.back()].object.getNumericValue() >= 4) {
      clips = true;
    }
    if (!text) {
      if (op == "Tj" || op == "TJ") drop(at, operands, "");
      if (op == "'") drop(at, operands, "T*");
      if (op == "\"" && operands.size() == 3) {
        replaced[operands[2]] = "";
        replaced[operands[1]] = (*items)[operands[1]].object.unparse() + " Tc";
        replaced[operands[0]] = (*items)[operands[0]].object.unparse() + " Tw";
        replaced[at] = "T*";
      }
      return;
    }
    if (kPaint.count(op)) replaced[at] = "n";
    if (op == "sh" || op == "Do" || op == "BI" || op == "ID" || op == "EI") drop(at, operands, "");
  });
  if (clips) return std::nullopt;
  return with_replacements(content, *items, replaced);
}

// A form of the page that stays a form (a transparency group) but draws
// text: its drawing without the text, drawn as a form, and its text after
// it in the page's own content, so that a picture made of the drawing
// leaves the text as text. Text over the group's drawing looks the same so;
// text the group draws under its drawing then lies on top. None when the
// form draws no text or cannot be parted.
std::optional<std::pair<QPDFObjectHandle, QPDFObjectHandle>> text_apart(QPDF& pdf, QPDFObjectHandle form) {
  auto without = form_content_part(pdf, form, false);
  auto only = form_content_part(pdf, form, true);
  if (!without || !only) return std::nullopt;
  if (*without == form_content(form)) return std::nullopt;
  QPDFObjectHandle drawing = form.copyStream();
  drawing.replaceStreamData(*without, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  QPDFObjectHandle text = form.copyStream();
  text.replaceStreamData(*only, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  text.getDict().removeKey("/Group");
  return std::make_pair(pdf.makeIndirectObject(drawing), text);
}

// The form's drawing in place of its `Do`.
std::optional<std::string> drawn_inline(QPDF& pdf, QPDFObjectHandle form, const Renames& renames,
                                        std::set<std::string>& drawn) {
  QPDFObjectHandle dict = form.getDict();
  const std::vector<double> box = *numbers(dict.getKey("/BBox"), 4);
  const std::vector<double> m = numbers(dict.getKey("/Matrix"), 6).value_or(std::vector<double>{1, 0, 0, 1, 0, 0});
  auto inner = renamed_content(pdf, form, renames, drawn);
  if (!inner) return std::nullopt;
  std::string out = "q ";
  for (double v : m) out += number_text(v) + " ";
  out += "cm " + number_text(std::min(box[0], box[2])) + " " + number_text(std::min(box[1], box[3])) + " " +
         number_text(std::fabs(box[2] - box[0])) + " " + number_text(std::fabs(box[3] - box[1])) + " re W n\n";
  return out + *inner + "\nQ";
}

}  // namespace

bool inline_forms(QPDF& pdf, QPDFPageObjectHelper page, const std::set<std::size_t>& ordinals, std::size_t drawn) {
  if (ordinals.empty()) return false;
  const auto content = page_content(page);
  if (!content) return false;
  auto items = parse_content_items(*content);
  if (!items) return false;
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
  MergedResources merged(resources);
  std::map<std::size_t, std::string> replaced;
  std::map<std::string, int> draws_left;  // a form's name: its draws that stay
  std::set<std::string> inlined, still_drawn;
  std::size_t ordinal = 0;
  visit_operators(*items, [&](std::size_t at, const std::string& op, const std::vector<std::size_t>& operands) {
    if (op != "Do" || operands.empty()) return;
    const contentcut::ContentObject& name = (*items)[operands.back()].object;
    if (!name.isName() || !xobjects.isDictionary()) return;
    QPDFObjectHandle form = xobjects.getKey(name.getName());
    if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form")) return;
    const std::size_t k = ordinal++;
    ++draws_left[name.getName()];
    if (!ordinals.count(k)) return;
    if (!inlinable(form, resources)) {
      // A group keeps its drawing as a form; its text is drawn here.
      if (!shape_inlinable(form) || !form.getDict().hasKey("/Group")) return;
      auto parts = text_apart(pdf, form);
      if (!parts) return;
      auto text = drawn_inline(pdf, parts->second, merged.enter(form.getDict().getKey("/Resources")), still_drawn);
      if (!text) return;
      const std::string drawing = merged.add("/XObject", name.getName(), parts->first);
      replaced[operands.back()] = merge::name_token(drawing);
      replaced[at] = "Do\n" + *text;
      --draws_left[name.getName()];
      inlined.insert(name.getName());
      return;
    }
    QPDFObjectHandle form_resources = form.getDict().getKey("/Resources");
    const Renames renames = merged.enter(form_resources);
    auto text = drawn_inline(pdf, form, renames, still_drawn);
    if (!text) return;
    // The operand and the operator give way to the drawing.
    replaced[operands.back()] = *text;
    replaced[at] = "";
    --draws_left[name.getName()];
    inlined.insert(name.getName());
  });
  if (ordinal != drawn || replaced.empty()) return false;
  for (const std::string& name : inlined) {
    if (draws_left[name] == 0 && !still_drawn.count(name)) merged.remove("/XObject", name);
  }
  QPDFObjectHandle object = page.getObjectHandle();
  object.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, with_replacements(*content, *items, replaced)));
  object.replaceKey("/Resources", merged.dict());
  return true;
}

}  // namespace folvane::redact
