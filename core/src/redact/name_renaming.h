// New names for the names of a redacted document that held a redacted
// word (named destinations, the keys of its other name trees), each unique,
// and the name trees written anew with them.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "redact/term_removal.h"

namespace folvane::redact {

class NameRenaming {
 public:
  // `names`: every name there is, as text.
  NameRenaming(const TermRemoval& terms, std::set<std::string> names);

  // The name a thing named `name` has from now on: `name` itself when it
  // holds no term; otherwise the name without the terms, made unique with
  // "-2", "-3", ... when another name has it ("bestemming" when nothing is
  // left). The same name always gets the same answer, and no two names get
  // one answer.
  std::string renamed(const std::string& name);

 private:
  const TermRemoval* terms_;
  std::set<std::string> taken_;
  std::map<std::string, std::string> renamed_;
};

// A name tree's key as text; a name (a malformed key) without its slash.
std::string name_key_text(QPDFObjectHandle key);

// The pairs (key, value) of the name tree below `node`, each node read
// once.
std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> name_tree_pairs(QPDFObjectHandle node);

// A new name tree of `pairs`, sorted by their keys' bytes, with the right
// /Limits; of pairs with the same key the first one is kept.
QPDFObjectHandle new_name_tree(QPDF& pdf, std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> pairs);

}  // namespace folvane::redact
