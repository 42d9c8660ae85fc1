// New names for the names of a redacted document that held a redacted
// word (named destinations, the keys of its other name trees), each unique.
// The name trees are read and written anew by navigation/name_tree.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <set>
#include <string>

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

}  // namespace folvane::redact
