// A quick look at a file before the long work of a merge or a redaction
// starts (PDFium writing the document out takes a while for a file of a
// million objects): whether its outline, its name trees, or the actions its
// outline items, links and open action start, pass their bounds
// (navigation/walk_limits).
// The walks of the merge and the redaction keep their own bounds; this
// only lets them refuse early.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "navigation/action_walk.h"

class QPDF;

namespace folvane::navigation {

// The Dutch description of the first bound the file passes; nothing when
// it passes none, or when qpdf cannot read it (the later walks decide).
// `password` opens a protected file.
std::optional<std::string> structure_too_large(std::span<const std::uint8_t> file,
                                               const std::optional<std::string>& password);

// The same look taken piece by piece, so that a walk of the page tree made
// for another reason looks at each node's links as it passes: the catalog
// first, then every node of the page tree once. After the first bound
// passed, or anything qpdf cannot read, it looks at nothing more.
class BoundsWalk {
 public:
  // The open action, the outline and the name trees of the catalog.
  void catalog(QPDFObjectHandle root);
  // The actions of the annotations listed on one node of the page tree.
  void node(QPDFObjectHandle node);
  // Whether more nodes can change the answer.
  bool done() const { return stopped_; }
  // The Dutch description of the first bound passed; nothing so far.
  const std::optional<std::string>& passed() const { return passed_; }

 private:
  template <typename Look>
  void guarded(Look look);
  ActionWalk actions_;
  std::optional<std::string> passed_;
  bool stopped_ = false;
};

}  // namespace folvane::navigation
