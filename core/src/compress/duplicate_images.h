// Image streams that are identical, dictionary and stored bytes alike,
// merged into the first copy (the lowest identifier).
#pragma once

#include <unordered_map>

#include "compress/qpdf_model.h"

namespace folvane::compress {

using ReplacementMap = std::unordered_map<QPDFObjGen, QPDFObjectHandle, ObjGenHash>;

// Points every reference to a later copy at the first copy. The copies stay
// in the document; the writer leaves them out once nothing refers to them.
void merge_duplicate_images(QPDF& pdf);

// The later copies, each mapped to its first copy, for a writer that points
// references at the first copy itself.
ReplacementMap duplicate_images(QPDF& pdf);

// Rewrites every reference inside `object` (arrays, dictionaries, a stream's
// dictionary; never following a reference) whose identifier is a key of
// `replacements`.
void remap_references(QPDFObjectHandle object, const ReplacementMap& replacements);

}  // namespace folvane::compress
