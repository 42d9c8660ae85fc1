// The actions of one document, walked along /Next (an action or an array
// of them) without recursion, each once however often it is reached.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <set>
#include <vector>

namespace folvane::navigation {

class ActionWalk {
 public:
  // The action dictionaries `start` reaches (itself first, then the ones
  // after it in the order a reader runs them) that this walk has not met
  // before. Throws StructureTooLarge once the walk has met more than
  // kMaxActions.
  std::vector<QPDFObjectHandle> actions(QPDFObjectHandle start);

 private:
  std::set<QPDFObjGen> met_;
  std::size_t count_ = 0;
};

}  // namespace folvane::navigation
