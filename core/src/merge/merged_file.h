// The file of a merge: every page of the documents in order, each
// document's navigation, form and attached files carried along. Outline
// items, named destinations, links and page labels point at the copies of
// their own document's pages.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/result.h"
#include "folvane/bridge/types.h"

namespace folvane::merge {

// The start of the text a merge is refused with.
inline constexpr const char* kMergeFailed = "de documenten kunnen niet worden samengevoegd";

// One document's file, with the password that opens it. The bytes are the
// caller's and stay alive until merged_file returns.
struct MergeSource {
  std::span<const std::uint8_t> file;
  std::optional<std::string> password;
};

// The merged file, unencrypted, without document information. Each
// document's outline follows the one before it at the top level; its named
// destinations keep their names, except that a name an earlier document
// already uses gets the document's place in the list (from 1) after a dash
// ("inleiding-2"), and the links and outline items of that document follow.
// Page labels continue per document: a document without labels numbers its
// pages as they stand in the merged file. The forms become one
// (MergedForm: fields renamed where an earlier document uses their name);
// the attached files one name tree, a name an earlier document's file has
// getting the document's place before its extension ("notitie-2.txt").
// Objects are copied by ObjectCopy, without recursion; an outline or an
// action chain past its bound (navigation/walk_limits) refuses the merge
// with its description. `page_count` is set to the pages written (none:
// the caller refuses). The sources' page trees are known not to loop.
// The pages are written into the file as they are read, each listing's
// own, and let go of (StreamedPages); the rest is built in a model and
// written after them. Each listing gets copies of its own.
engine::Result<bridge::Bytes> merged_file(const std::vector<MergeSource>& sources, int& page_count);

}  // namespace folvane::merge
