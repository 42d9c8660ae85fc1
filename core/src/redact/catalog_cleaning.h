// What a redacted document keeps beside its pages (outlines, name trees,
// destinations, page labels, the open action, viewer settings, links),
// cleaned of the redacted words the way the document information is: a
// text loses the words, a URI action or stream that holds one goes, and a
// destination's name loses the words wherever it is named, so links still
// find it.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <set>

#include "redact/term_removal.h"

namespace folvane::redact {

class CatalogCleaning {
 public:
  CatalogCleaning(QPDF& pdf, const TermRemoval& terms) : pdf_(&pdf), terms_(&terms) {}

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
  QPDFObjectHandle clean_destination_name(QPDFObjectHandle name) const;
  bool is_uri_with_term(QPDFObjectHandle action) const;

  QPDF* pdf_;
  const TermRemoval* terms_;
  std::set<QPDFObjGen> seen_;
};

}  // namespace folvane::redact
