#include "redact/name_renaming.h"

#include <algorithm>

namespace folvane::redact {
namespace {

// Pairs in one leaf of a new name tree, and the depth read in an old one.
constexpr std::size_t kLeafPairs = 64;
constexpr int kMaxDepth = 64;

void collect_pairs(QPDFObjectHandle node, std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>>& out,
                   std::set<QPDFObjGen>& seen, int depth) {
  if (!node.isDictionary() || depth > kMaxDepth) return;
  if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;
  QPDFObjectHandle names = node.getKey("/Names");
  if (names.isArray()) {
    for (int i = 0; i + 1 < names.getArrayNItems(); i += 2) {
      out.emplace_back(names.getArrayItem(i), names.getArrayItem(i + 1));
    }
  }
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (kids.isArray()) {
    for (QPDFObjectHandle kid : kids.aitems()) collect_pairs(kid, out, seen, depth + 1);
  }
}

std::string key_bytes(QPDFObjectHandle key) { return key.isString() ? key.getStringValue() : key.getName(); }

QPDFObjectHandle names_array(std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>>::const_iterator first,
                             std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>>::const_iterator last) {
  QPDFObjectHandle names = QPDFObjectHandle::newArray();
  for (auto it = first; it != last; ++it) {
    names.appendItem(it->first);
    names.appendItem(it->second);
  }
  return names;
}

}  // namespace

NameRenaming::NameRenaming(const TermRemoval& terms, std::set<std::string> names)
    : terms_(&terms), taken_(std::move(names)) {
  const std::set<std::string> all = taken_;
  for (const std::string& name : all) renamed(name);
}

std::string NameRenaming::renamed(const std::string& name) {
  if (auto known = renamed_.find(name); known != renamed_.end()) return known->second;
  if (!terms_->holds(name)) return name;
  std::string stem = terms_->without_terms(name);
  if (stem.empty() || terms_->holds(stem)) stem = "bestemming";
  if (terms_->holds(stem)) stem = "d";
  std::string candidate = stem;
  for (int n = 2; taken_.count(candidate) != 0 || terms_->holds(candidate); ++n) {
    candidate = stem + "-" + std::to_string(n);
  }
  taken_.insert(candidate);
  renamed_.emplace(name, candidate);
  return candidate;
}

std::string name_key_text(QPDFObjectHandle key) {
  if (key.isString()) return key.getUTF8Value();
  if (key.isName()) return key.getName().substr(1);
  return {};
}

std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> name_tree_pairs(QPDFObjectHandle node) {
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> pairs;
  std::set<QPDFObjGen> seen;
  collect_pairs(node, pairs, seen, 0);
  return pairs;
}

QPDFObjectHandle new_name_tree(QPDF& pdf, std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return key_bytes(a.first) < key_bytes(b.first); });
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const auto& a, const auto& b) { return key_bytes(a.first) == key_bytes(b.first); }),
              pairs.end());
  QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
  if (pairs.size() <= kLeafPairs) {
    root.replaceKey("/Names", names_array(pairs.begin(), pairs.end()));
    return pdf.makeIndirectObject(root);
  }
  QPDFObjectHandle kids = QPDFObjectHandle::newArray();
  for (std::size_t at = 0; at < pairs.size(); at += kLeafPairs) {
    const std::size_t end = std::min(at + kLeafPairs, pairs.size());
    QPDFObjectHandle leaf = QPDFObjectHandle::newDictionary();
    leaf.replaceKey("/Names", names_array(pairs.begin() + static_cast<std::ptrdiff_t>(at),
                                          pairs.begin() + static_cast<std::ptrdiff_t>(end)));
    leaf.replaceKey("/Limits", QPDFObjectHandle::newArray({QPDFObjectHandle::newString(key_bytes(pairs[at].first)),
                                                           QPDFObjectHandle::newString(key_bytes(pairs[end - 1].first))}));
    kids.appendItem(pdf.makeIndirectObject(leaf));
  }
  root.replaceKey("/Kids", kids);
  return pdf.makeIndirectObject(root);
}

}  // namespace folvane::redact
