// The PDF object model the compression run works on (qpdf), with the
// identifier hash the passes use for their sets and maps.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace folvane::compress {

struct ObjGenHash {
  std::size_t operator()(const QPDFObjGen& og) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(static_cast<std::uint32_t>(og.getObj())) << 16 ^
                                      static_cast<std::uint64_t>(og.getGen() & 0xFFFF));
  }
};

using ObjectIdSet = std::unordered_set<QPDFObjGen, ObjGenHash>;

// Lets go of an object's value in a reading, so that its memory is freed.
// It is replaced by a value that is not null: qpdf passes over a key whose
// reference leads to null, and a dictionary written later must keep its
// keys that refer to the object.
inline void let_go(QPDF& pdf, QPDFObjGen og) { pdf.replaceObject(og, QPDFObjectHandle::newInteger(0)); }

}  // namespace folvane::compress
