// Tying a new reply note to its comment in the bytes of a document PDFium
// has just saved whole: an incremental update that rewrites the reply
// (its real text, /IRT, /RT, /NM and, for a review state, /State and
// /StateModel) and, when it needs a name, the comment. Works on the bytes
// alone; never calls PDFium.
//
// PDFium writes the annotations it creates as dictionaries inside the page's
// /Annots array (or inside the array object the page refers to), not as
// objects of their own. Such a reply, or such a parent, gets an object of its
// own in the update (numbers from the old /Size up), and the object that held
// it is rewritten once with references in their places.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comments/raw_objects.h"
#include "engine/result.h"
#include "folvane/bridge/types.h"
#include "incremental/trailer_scan.h"

namespace folvane::comments {

struct ReplyUpdate {
  std::string marker;       // the note's temporary /Contents text
  bridge::u32 parent_index = 0;  // the parent's annotation index on its page
  std::string parent_name;  // the /NM to tie to
  std::string token;        // the call's time token
  std::string text;         // the reply text
  std::optional<std::string> state;
};

// The bytes with the update appended, or a Pdf error "reactie schrijven: "
// and the reason. Nothing is appended unless every lookup succeeded.
engine::Result<bridge::Bytes> write_reply_update(bridge::Bytes bytes, const ReplyUpdate& update);

// The object whose header stands nearest before `pos` and that the
// cross-reference section at `xref` confirms starts there.
std::optional<incremental::ObjectRef> enclosing_object_ref(std::string_view file, std::uint64_t xref,
                                                           std::size_t pos);

// The dictionary of an object, "<<" through its ">>"; nothing when the
// object cannot be found or is not a dictionary.
std::optional<std::string> object_dict_text(std::string_view file, std::uint64_t xref,
                                            const incremental::ObjectRef& object);

// An /Annots array as written: the object that holds it (the page, or the
// array object the page refers to), that object's value, and its entries
// in order (an entry's position is the page's annotation index).
struct AnnotsArray {
  incremental::ObjectRef holder;
  RawObject holder_value;
  std::vector<RawObject> entries;
};

// The /Annots array written in `holder`, when it has one.
std::optional<AnnotsArray> annots_array_in(std::string_view file, std::uint64_t xref,
                                           const incremental::ObjectRef& holder);

// The /Annots array that holds a reference to `object`.
std::optional<AnnotsArray> annots_array_refs(std::string_view file, std::uint64_t xref,
                                             const incremental::ObjectRef& object);

// The dictionary without its closing ">>", then the addition and " >>".
std::string dict_with_addition(std::string_view dict, std::string_view addition);

// The text with the first occurrence of the pattern replaced.
std::string replace_first(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace folvane::comments
