// What a redacted document keeps beside its pages (outlines, name trees,
// destinations, page labels, the open action, viewer settings, links),
// cleaned of the redacted words the way the document information is: a
// text loses the words, a URI action or stream that holds one goes, and a
// destination whose name holds one is renamed (NameRenaming) wherever it is
// named, so every link and outline item still finds it; a name tree with a
// renamed or removed entry is written anew, sorted.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <set>

#include "redact/name_renaming.h"
#include "redact/term_removal.h"

namespace folvane::redact {

class CatalogCleaning {
 public:
  // Reads the names of the document's destinations.
  CatalogCleaning(QPDF& pdf, const TermRemoval& terms);

  // Keeps only the catalog entries a redacted document carries over
  // (/Outlines, /Names, /Dests, /PageLabels, /OpenAction, /PageMode,
  // /PageLayout, /ViewerPreferences, /Lang, /MarkInfo), each cleaned.
  void clean_catalog(QPDFObjectHandle root);

  // A page's link annotation: false when it must go (a URI holding a
  // word); otherwise its destination and action are cleaned.
  bool keep_link(QPDFObjectHandle annotation);

 private:
  // Cleans what `value` reaches, in place; a new direct value to put in its
  // place, or nothing to take it out. Pages are not entered.
  std::optional<QPDFObjectHandle> clean(QPDFObjectHandle value);
  std::optional<QPDFObjectHandle> clean_dictionary(QPDFObjectHandle dict);
  // A destination named by a name or a string, under its new name.
  QPDFObjectHandle destination_reference(QPDFObjectHandle name);
  // The catalog's /Names: each name tree with an entry renamed or removed is
  // written anew.
  void clean_name_trees(QPDFObjectHandle names);
  bool is_uri_with_term(QPDFObjectHandle action) const;

  QPDF* pdf_;
  const TermRemoval* terms_;
  NameRenaming destinations_;
  std::set<QPDFObjGen> seen_;
};

}  // namespace folvane::redact
