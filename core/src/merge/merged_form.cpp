#include "merge/merged_form.h"

#include <sstream>

#include "merge/name_spelling.h"

namespace folvane::merge {
namespace {

// The field dictionaries under the form's /Fields, each once, walked along
// /Kids by a list of work; `top` gets the fields the form lists itself
// (below a node without a name, its kids).
std::vector<QPDFObjectHandle> field_nodes(QPDFObjectHandle fields, std::vector<QPDFObjectHandle>& top) {
  std::vector<QPDFObjectHandle> nodes;
  std::set<QPDFObjGen> met;
  std::vector<std::pair<QPDFObjectHandle, bool>> todo;  // node, whether its name is a top-level one
  const std::vector<QPDFObjectHandle> listed = fields.getArrayAsVector();
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) todo.emplace_back(*it, true);
  while (!todo.empty()) {
    auto [node, is_top] = todo.back();
    todo.pop_back();
    if (!node.isDictionary()) continue;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) continue;
    nodes.push_back(node);
    const bool named = node.getKey("/T").isString();
    if (is_top && named) top.push_back(node);
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    const std::vector<QPDFObjectHandle> list = kids.getArrayAsVector();
    for (auto it = list.rbegin(); it != list.rend(); ++it) todo.emplace_back(*it, is_top && !named);
  }
  return nodes;
}

// A /DA string with the font names of `fonts` replaced (the name before
// the size and Tf). The string spells a name as the PDF does ("/#23F"),
// the map holds it as the object model does ("/#F").
std::string renamed_fonts(const std::string& da, const std::map<std::string, std::string>& fonts) {
  std::istringstream in(da);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  bool changed = false;
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    if (tokens[i] != "Tf") continue;
    const auto found = fonts.find(name_of_token(tokens[i - 2]));
    if (found == fonts.end()) continue;
    tokens[i - 2] = name_token(found->second);
    changed = true;
  }
  if (!changed) return da;
  std::string out;
  for (const std::string& token : tokens) out += (out.empty() ? "" : " ") + token;
  return out;
}

// A field's own /DR with the renamed fonts it holds also under their new
// names, as a new direct dictionary (the old one may be shared): a reader
// looks up the font of the field's /DA there first.
void rename_own_fonts(QPDFObjectHandle node, const std::map<std::string, std::string>& fonts) {
  QPDFObjectHandle resources = node.getKey("/DR");
  if (!resources.isDictionary()) return;
  QPDFObjectHandle own = resources.getKey("/Font");
  if (!own.isDictionary()) return;
  QPDFObjectHandle renamed = own.shallowCopy();
  bool changed = false;
  for (const auto& [name, unique] : fonts) {
    if (!own.hasKey(name)) continue;
    renamed.replaceKey(unique, own.getKey(name));
    changed = true;
  }
  if (!changed) return;
  QPDFObjectHandle copy = resources.shallowCopy();
  copy.replaceKey("/Font", renamed);
  node.replaceKey("/DR", copy);
}

}  // namespace

void MergedForm::add(QPDFObjectHandle form, ObjectCopy& copy, std::size_t place) {
  if (!form.isDictionary() || !form.getKey("/Fields").isArray()) return;
  // The fields are renamed in their copies: the document stays as it is.
  QPDFObjectHandle fields = copy.copy(form.getKey("/Fields"));
  std::vector<QPDFObjectHandle> top;
  const std::vector<QPDFObjectHandle> nodes = field_nodes(fields, top);
  if (nodes.empty()) return;

  const std::string suffix = "-" + std::to_string(place + 1);
  for (QPDFObjectHandle field : top) {
    const std::string name = field.getKey("/T").getUTF8Value();
    std::string unique = name;
    while (!names_.insert(unique).second) unique += suffix;
    if (unique != name) field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(unique));
  }

  const std::map<std::string, std::string> fonts = add_resources(form.getKey("/DR"), copy, place);
  QPDFObjectHandle da = form.getKey("/DA");
  if (da.isString()) da = QPDFObjectHandle::newString(renamed_fonts(da.getStringValue(), fonts));
  if (!appearance_ && da.isString()) appearance_ = da;
  for (QPDFObjectHandle node : nodes) {
    QPDFObjectHandle own = node.getKey("/DA");
    if (own.isString() && !fonts.empty()) {
      node.replaceKey("/DA", QPDFObjectHandle::newString(renamed_fonts(own.getStringValue(), fonts)));
    }
    if (!fonts.empty()) rename_own_fonts(node, fonts);
  }
  // What the document's fields inherit from its own form, they now hold
  // themselves, unless the merged form gives them the same.
  for (QPDFObjectHandle field : top) {
    if (da.isString() && !field.hasKey("/DA") &&
        !(appearance_ && appearance_->getStringValue() == da.getStringValue())) {
      field.replaceKey("/DA", da);
    }
    if (form.getKey("/Q").isInteger() && !field.hasKey("/Q")) field.replaceKey("/Q", form.getKey("/Q"));
  }

  QPDFObjectHandle need = form.getKey("/NeedAppearances");
  need_appearances_ = need_appearances_ || (need.isBool() && need.getBoolValue());
  for (QPDFObjectHandle field : fields.getArrayAsVector()) {
    if (field.isDictionary()) fields_.push_back(field);
  }
  QPDFObjectHandle order = form.getKey("/CO");
  if (order.isArray()) {
    for (QPDFObjectHandle field : copy.copy(order).getArrayAsVector()) {
      if (field.isDictionary()) order_.push_back(field);
    }
  }
}

std::map<std::string, std::string> MergedForm::add_resources(QPDFObjectHandle resources, ObjectCopy& copy,
                                                             std::size_t place) {
  std::map<std::string, std::string> fonts;
  if (!resources.isDictionary()) return fonts;
  QPDFObjectHandle copied = copy.copy(resources);
  for (auto [category, entries] : copied.ditems()) {
    if (!entries.isDictionary()) continue;
    QPDFObjectHandle merged = resources_.getKey(category);
    if (!merged.isDictionary()) {
      merged = QPDFObjectHandle::newDictionary();
      resources_.replaceKey(category, merged);
    }
    for (auto [name, value] : entries.ditems()) {
      if (!merged.hasKey(name)) {
        merged.replaceKey(name, value);
        continue;
      }
      // Only a font is named by the fields (in /DA); another resource of
      // the same name keeps the earlier document's.
      if (category != "/Font" || merged.getKey(name).isSameObjectAs(value)) continue;
      std::string unique = name + "_" + std::to_string(place + 1);
      while (merged.hasKey(unique)) unique += "_" + std::to_string(place + 1);
      merged.replaceKey(unique, value);
      fonts.emplace(name, unique);
    }
  }
  return fonts;
}

std::optional<QPDFObjectHandle> MergedForm::form(QPDF& out) {
  if (fields_.empty()) return std::nullopt;
  QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
  form.replaceKey("/Fields", QPDFObjectHandle::newArray(fields_));
  if (need_appearances_) form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
  if (!resources_.getKeys().empty()) form.replaceKey("/DR", resources_);
  if (appearance_) form.replaceKey("/DA", *appearance_);
  if (!order_.empty()) form.replaceKey("/CO", QPDFObjectHandle::newArray(order_));
  return out.makeIndirectObject(form);
}

}  // namespace folvane::merge
