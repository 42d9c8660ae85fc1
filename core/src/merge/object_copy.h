// The objects of one document (the source) copied into another by a list
// of work, not by qpdf's copyForeignObject, which follows references by
// recursion: a chain of a million actions must not run the engine thread
// out of stack. Every object is copied once, however often it is reached;
// stream data is read from the source when the copy is written, so the
// source must stay open until then.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace folvane::merge {

class ObjectCopy {
 public:
  explicit ObjectCopy(QPDF& to);

  // The copy of a page of the source, without its page tree (/Parent is left
  // out) and without the keys `left_out`, whose values are not entered
  // either. References to it from what is copied later become its copy.
  QPDFObjectHandle copy_page(QPDFObjectHandle page, const std::set<std::string>& left_out = {});

  // The copy of `value` (direct or indirect) and of everything it reaches.
  // Page tree nodes are not entered: a reference to a page copied before
  // becomes its copy, to any other page or node null.
  QPDFObjectHandle copy(QPDFObjectHandle value);

 private:
  class ForeignStreams;

  // Reserves every object `value` reaches that has no copy yet, then fills
  // the reservations.
  QPDFObjectHandle copy_reaching(QPDFObjectHandle value, bool enter_page, const std::set<std::string>& left_out);
  // A direct value with its references turned into the copies.
  QPDFObjectHandle translated(QPDFObjectHandle value) const;
  QPDFObjectHandle reference(QPDFObjectHandle value) const;

  QPDF* to_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
  std::shared_ptr<ForeignStreams> streams_;
};

}  // namespace folvane::merge
