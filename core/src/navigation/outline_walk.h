// The items of an outline, walked level by level along /First and /Next
// without recursion, each once.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <set>
#include <vector>

namespace folvane::navigation {

// The items of one level, from `first` along /Next, leaving out the ones in
// `met` and adding the others to it.
std::vector<QPDFObjectHandle> outline_level(QPDFObjectHandle first, std::set<QPDFObjGen>& met);

// Every item of the outline under `root` (an outline's root or an item),
// each once, a level's items in order. Throws StructureTooLarge past
// kMaxOutlineItems.
std::vector<QPDFObjectHandle> outline_items(QPDFObjectHandle root);

}  // namespace folvane::navigation
