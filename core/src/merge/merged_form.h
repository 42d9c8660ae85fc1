// The interactive forms of merged documents joined into one: every
// document's fields, a top-level field whose name an earlier document
// already uses renamed with the document's place ("naam-2"), so that no two
// documents' fields share a value; /NeedAppearances when any document asked
// for it; one /DR holding every document's resources, a font whose name an
// earlier document uses for another font renamed ("Helv_2") in the
// document's /DA strings and in its fields' own /DR; a document's own /DA
// and /Q carried down to its top-level fields that have none; /CO in
// document order. /XFA is not kept.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "merge/object_copy.h"

namespace folvane::merge {

class MergedForm {
 public:
  // Adds the form of a document (its catalog's /AcroForm, copied by `copy`
  // and changed in the copy); `place` counts from 0.
  void add(QPDFObjectHandle form, ObjectCopy& copy, std::size_t place);

  // The merged form for the catalog, or nothing when no document had
  // fields.
  std::optional<QPDFObjectHandle> form(QPDF& out);

 private:
  // The document's resources joined to /DR; the fonts renamed, by old name.
  std::map<std::string, std::string> add_resources(QPDFObjectHandle resources, ObjectCopy& copy, std::size_t place);

  std::vector<QPDFObjectHandle> fields_, order_;
  std::set<std::string> names_;
  QPDFObjectHandle resources_ = QPDFObjectHandle::newDictionary();
  std::optional<QPDFObjectHandle> appearance_;
  bool need_appearances_ = false;
};

}  // namespace folvane::merge
