// A document's destination names as one list, and a name tree written from
// such a list. Names are kept as the bytes the file holds.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <utility>
#include <vector>

namespace folvane::navigation {

using NamedValue = std::pair<std::string, QPDFObjectHandle>;

// The pairs of a name tree, in the order its nodes hold them. A node met
// twice is read once; a key that is not a string is passed over.
std::vector<NamedValue> name_tree_pairs(QPDFObjectHandle root);

// A new name tree holding `pairs` (keys sorted by their bytes; of keys given
// twice the first is kept): one node up to 64 pairs, otherwise leaves of
// up to 64 pairs under intermediate nodes with their /Limits. Every node is
// an indirect object of `pdf`; the root.
QPDFObjectHandle write_name_tree(QPDF& pdf, std::vector<NamedValue> pairs);

}  // namespace folvane::navigation
