// A name tree read as one list, and a name tree written from such a list
// (for the merge's destinations and attached files and the redaction's
// cleaned trees). Names are kept as the bytes the file holds.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <utility>
#include <vector>

namespace folvane::navigation {

using NamedValue = std::pair<std::string, QPDFObjectHandle>;
using NameEntry = std::pair<QPDFObjectHandle, QPDFObjectHandle>;  // key as it stands, value

// Every (key, value) of a name tree, in the order its nodes hold them,
// walked without recursion; a node met twice is read once, and so is a
// /Names array that several leaves share. Throws StructureTooLarge once
// the tree holds more than kMaxNameTreeEntries.
std::vector<NameEntry> name_tree_entries(QPDFObjectHandle root);

// The pairs of a name tree as name_tree_entries reads them, by their keys'
// bytes; a key that is not a string is passed over.
std::vector<NamedValue> name_tree_pairs(QPDFObjectHandle root);

// A new name tree holding `pairs` (keys sorted by their bytes; of keys given
// twice the first is kept): one node up to 64 pairs, otherwise leaves of
// up to 64 pairs under intermediate nodes with their /Limits. Every node is
// an indirect object of `pdf`; the root.
QPDFObjectHandle write_name_tree(QPDF& pdf, std::vector<NamedValue> pairs);

}  // namespace folvane::navigation
