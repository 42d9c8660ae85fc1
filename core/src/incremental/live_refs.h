// Cutting references to deleted objects out of arrays of the parsed object
// model (qpdf), used when signature fields are removed at save.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_set>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace folvane::incremental {

struct ObjGenHash {
  std::size_t operator()(const QPDFObjGen& og) const noexcept {
    return std::hash<long long>()((static_cast<long long>(og.getObj()) << 16) ^ og.getGen());
  }
};

using ObjectIdSet = std::unordered_set<QPDFObjGen, ObjGenHash>;

// Drops every element of the array that is an indirect reference to an
// identifier in `removed`; other elements keep their order.
void retain_live_refs(QPDFObjectHandle array, const ObjectIdSet& removed);

}  // namespace folvane::incremental
