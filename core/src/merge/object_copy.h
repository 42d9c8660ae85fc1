// The objects of one document (the source) copied into another by a list
// of work, not by qpdf's copyForeignObject, which follows references by
// recursion: a chain of a million actions must not run the engine thread
// out of stack. Every object is copied once, however often it is reached;
// stream data is read from the source when the copy is written, so the
// source must stay open until then.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace folvane::merge {

// Whether an object is a page or a node of a page tree (by its /Type).
bool is_page_node(QPDFObjectHandle o);

class ObjectCopy {
 public:
  // What stands for a page of the source in `to` (the page is copied
  // elsewhere), by the page's object; nothing for an object that is no
  // such page.
  using PageStandIn = std::function<std::optional<QPDFObjectHandle>(QPDFObjGen)>;

  ObjectCopy(QPDF& to, PageStandIn pages);

  // The copy of `value` (direct or indirect) and of everything it reaches.
  // Page tree nodes are not entered: a reference to a page the stand-ins
  // know becomes its stand-in, to any other page or node null.
  QPDFObjectHandle copy(QPDFObjectHandle value);

 private:
  class ForeignStreams;

  // Reserves every object `value` reaches that has no copy yet, then fills
  // the reservations.
  QPDFObjectHandle copy_reaching(QPDFObjectHandle value);
  // A direct value with its references turned into the copies.
  QPDFObjectHandle translated(QPDFObjectHandle value) const;
  QPDFObjectHandle reference(QPDFObjectHandle value) const;

  QPDF* to_;
  PageStandIn pages_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
  std::shared_ptr<ForeignStreams> streams_;
};

}  // namespace folvane::merge
