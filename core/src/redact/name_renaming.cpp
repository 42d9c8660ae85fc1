#include "redact/name_renaming.h"

namespace folvane::redact {

NameRenaming::NameRenaming(const TermRemoval& terms, std::set<std::string> names)
    : terms_(&terms), taken_(std::move(names)) {
  const std::set<std::string> all = taken_;
  for (const std::string& name : all) renamed(name);
}

std::string NameRenaming::renamed(const std::string& name) {
  if (auto known = renamed_.find(name); known != renamed_.end()) return known->second;
  // A name without a term keeps itself; that answer is kept too, so that
  // each name is searched for the terms once.
  if (!terms_->holds(name)) return renamed_.emplace(name, name).first->second;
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

}  // namespace folvane::redact
