/*
 * Builds an incremental update over saved PDF bytes so that a freshly made note becomes a reply to
 * another annotation. The marker text leads to the note's dictionary, that dictionary to the
 * /Annots array, and the parent's index to its entry in that array. Lookups go through the
 * cross-reference section named by startxref, which decides which object headers count. The new
 * object bodies are composed as separate strings first, and the buffer grows only after the last
 * check has passed, because the views used until then point into it.
 */
#include "comments/reply_update.h"

#include <algorithm>
#include <variant>

#include "comments/comment_names.h"
#include "forms/placeholder_lookup.h"
#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"
#include "incremental/object_locate.h"
#include "incremental/update_writer.h"
#include "pdfstr/pdf_strings.h"

namespace folvane::comments {
namespace {

using incremental::ObjectRef;

engine::EngineError failure(const std::string& detail) {
  return engine::EngineError::pdf("reactie schrijven: " + detail);
}

std::string ref_text(const ObjectRef& r) {
  return std::to_string(r.number) + " " + std::to_string(r.generation) + " R";
}

// A header counts only where the cross-reference section puts its object:
// a comment's text that reads like one ("zie 3 0 obj") is no object.
forms::HeaderCheck header_check(std::string_view file, std::uint64_t xref) {
  // The check keeps a view of the file, so it must not outlive the bytes or be used after they
  // change.
  return [file, xref](const forms::ObjectId& id, std::size_t start) {
    const auto range = incremental::find_object(file, xref, id.number, id.generation);
    return range && range->begin == start;
  };
}

// The value written after "N G obj".
std::optional<RawObject> object_value(std::string_view file, std::uint64_t xref, const ObjectRef& object) {
  const auto range = incremental::find_object(file, xref, object.number, object.generation);
  if (!range) return std::nullopt;
  // The range starts at the object number; number, generation and "obj" are read again here to
  // reach the place where the value begins.
  const auto number = incremental::parse_uint(file, static_cast<std::size_t>(range->begin));
  const auto generation = number ? incremental::parse_uint(file, number->end) : std::nullopt;
  if (!generation) return std::nullopt;
  const std::size_t keyword = incremental::skip_whitespace(file, generation->end);
  if (file.compare(keyword, 3, "obj") != 0) return std::nullopt;
  // Ending the search at the object's range keeps an unclosed value from running into the next
  // object.
  return next_object(file, keyword + 3, static_cast<std::size_t>(range->end));
}

std::string_view span(std::string_view file, const RawObject& o) { return file.substr(o.begin, o.end - o.begin); }

// One annotation that moves into an object of its own: its place in the
// holder becomes a reference.
struct Moved {
  // The entry's offsets count from the start of the file, not from the start of its holder.
  RawObject entry;
  ObjectRef object;
};

}  // namespace

std::optional<ObjectRef> enclosing_object_ref(std::string_view file, std::uint64_t xref, std::size_t pos) {
  const auto id = forms::object_before(file, pos, header_check(file, xref));
  if (!id) return std::nullopt;
  return ObjectRef{id->number, id->generation};
}

std::optional<std::string> object_dict_text(std::string_view file, std::uint64_t xref, const ObjectRef& object) {
  const auto value = object_value(file, xref, object);
  if (!value || value->kind != RawKind::dictionary) return std::nullopt;
  return std::string(span(file, *value));
}

// The holder's value may be the array itself or a dictionary with the array written directly under
// /Annots. A page whose /Annots is a reference gives nothing here; its array is found through the
// array object instead.
std::optional<AnnotsArray> annots_array_in(std::string_view file, std::uint64_t xref, const ObjectRef& holder) {
  const auto value = object_value(file, xref, holder);
  if (!value) return std::nullopt;
  std::optional<std::vector<RawObject>> entries;
  if (value->kind == RawKind::array) {
    // A bare array object counts when a page names it as its /Annots.
    if (!incremental::find_bytes(file, "/Annots " + ref_text(holder))) return std::nullopt;
    entries = array_entries(file, value->begin);
  } else if (value->kind == RawKind::dictionary) {
    const auto annots = dict_value(file, value->begin, "/Annots");
    if (!annots || annots->kind != RawKind::array) return std::nullopt;
    entries = array_entries(file, annots->begin);
  }
  if (!entries) return std::nullopt;
  return AnnotsArray{holder, *value, std::move(*entries)};
}

std::optional<AnnotsArray> annots_array_refs(std::string_view file, std::uint64_t xref, const ObjectRef& object) {
  const std::string needle = ref_text(object);
  // The text "N G R" may also occur in strings or under other keys, so a hit is merely a
  // candidate. Its enclosing object must have an /Annots array with that reference among its
  // entries, or the search goes on one byte further.
  for (std::size_t k = file.find(needle); k != std::string_view::npos; k = file.find(needle, k + 1)) {
    // Looking for "3 0 R" also hits the tail of "13 0 R"; a digit in front gives that away.
    if (k > 0 && incremental::is_ascii_digit(file[k - 1])) continue;
    const auto holder = enclosing_object_ref(file, xref, k);
    if (!holder) continue;
    auto array = annots_array_in(file, xref, *holder);
    if (!array) continue;
    const bool holds = std::any_of(array->entries.begin(), array->entries.end(), [&](const RawObject& e) {
      return e.kind == RawKind::reference && e.ref == object;
    });
    if (holds) return array;
  }
  return std::nullopt;
}

std::string dict_with_addition(std::string_view dict, std::string_view addition) {
  // The last two bytes are cut unchecked, so the caller must pass a dictionary that ends in ">>".
  // "<</A 1>>" with " /B 2" becomes "<</A 1 /B 2 >>".
  std::string out(dict.substr(0, dict.size() >= 2 ? dict.size() - 2 : 0));
  out += addition;
  out += " >>";
  return out;
}

std::string replace_first(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string out(text);
  // An empty pattern would match at 0 and insert the replacement there, so it counts as not found.
  const std::size_t at = pattern.empty() ? std::string::npos : out.find(pattern);
  if (at != std::string::npos) out.replace(at, pattern.size(), replacement);
  return out;
}

engine::Result<bridge::Bytes> write_reply_update(bridge::Bytes bytes, const ReplyUpdate& u) {
  const std::string_view file = incremental::as_text(bytes);
  auto section = incremental::read_previous_section(file);
  if (auto* refusal = std::get_if<incremental::SectionRefusal>(&section)) return failure(refusal->reason);
  const auto& previous = std::get<incremental::PreviousSection>(section);
  const std::uint64_t xref = previous.startxref;
  // /Size is one more than the highest object number in use, which makes it the first number free
  // for a new object.
  std::uint64_t next = previous.size;

  // The reply: the innermost dictionary around its marker, in the object
  // the cross-reference table confirms.
  const auto marker = incremental::find_bytes(file, "(" + u.marker + ")");
  // The first hit is taken, so the marker must not occur earlier in the file as a complete string.
  if (!marker) return failure("reactie niet teruggevonden");
  const auto site = forms::placeholder_site(file, *marker + 1, header_check(file, xref));
  if (!site) return failure("reactieobject niet gevonden");
  const std::string_view reply_dict = file.substr(site->dict_begin, site->dict_end - site->dict_begin);
  const ObjectRef reply_holder{site->object.number, site->object.generation};
  // The rewrite below cuts the closing ">>" off this text, so it must first prove to be a readable
  // dictionary.
  if (!incremental::dict_end(reply_dict)) return failure("reactie onleesbaar");

  std::optional<AnnotsArray> annots;
  std::optional<std::size_t> reply_entry;
  // A note that is an object of its own is found in the array by its reference. One written inside
  // another object must have its array in that same object.
  if (site->whole_object) {
    annots = annots_array_refs(file, xref, reply_holder);
  } else {
    annots = annots_array_in(file, xref, reply_holder);
    if (annots) {
      for (std::size_t i = 0; i < annots->entries.size(); ++i) {
        // Equal start offsets identify the note itself, as another entry could have the same
        // content.
        if (annots->entries[i].kind == RawKind::dictionary && annots->entries[i].begin == site->dict_begin) {
          reply_entry = i;
        }
      }
      // An array in the same object that lacks the note is the wrong one, and the parent's index
      // would mean nothing in it.
      if (!reply_entry) annots.reset();
    }
  }
  if (!annots) return failure("/Annots niet gevonden");
  if (u.parent_index >= annots->entries.size()) return failure("opmerking niet gevonden");

  std::vector<Moved> moved;
  const RawObject& parent_entry = annots->entries[u.parent_index];
  ObjectRef parent;
  std::string parent_dict;
  if (parent_entry.kind == RawKind::reference) {
    parent = parent_entry.ref;
    auto dict = object_dict_text(file, xref, parent);
    if (!dict) return failure("opmerking onleesbaar");
    parent_dict = std::move(*dict);
  } else if (parent_entry.kind == RawKind::dictionary) {
    // With /Size 40 and both annotations written inline, the parent becomes object 40, the reply
    // 41, and the new /Size is 42.
    parent = ObjectRef{next++, 0};
    parent_dict = std::string(span(file, parent_entry));
    moved.push_back({parent_entry, parent});
  } else {
    return failure("opmerking onleesbaar");
  }
  ObjectRef reply = reply_holder;
  if (reply_entry) {
    reply = ObjectRef{next++, 0};
    moved.push_back({annots->entries[*reply_entry], reply});
  }

  std::vector<incremental::UpdateObject> objects;
  // The parent gets the name the reply points at when it has none, or when
  // its /NM did not read as a name (an empty string, a name object): the
  // reply then carries the generated name, which the parent must carry too.
  const std::string name_value = pdfstr::pdf_text_string(u.parent_name);
  // Opening at 0 in the copied dictionary makes these offsets relative to parent_dict, so they fit
  // the replacement below but are stale after it.
  const auto nm = dict_value(parent_dict, 0, "/NM");
  bool parent_changed = false;
  if (!nm) {
    parent_dict = dict_with_addition(parent_dict, " /NM " + name_value);
    parent_changed = true;
  } else if (u.parent_name == generated_parent_name(u.token) && span(parent_dict, *nm) != name_value) {
    parent_dict.replace(nm->begin, nm->end - nm->begin, name_value);
    parent_changed = true;
  }
  // A parent that moves out of the array needs a body of its own even when its name stays the
  // same. An unchanged parent that already is an object is left out of the update.
  if (parent_changed || parent_entry.kind == RawKind::dictionary) {
    objects.push_back({parent.number, parent.generation, parent_dict});
  }

  std::string state_part;
  if (u.state) state_part = " /State " + pdfstr::pdf_text_string(*u.state) + " /StateModel (Review)";
  const std::string reply_text =
      dict_with_addition(replace_first(reply_dict, "(" + u.marker + ")", pdfstr::pdf_text_string(u.text)),
                         " /IRT " + ref_text(parent) + " /RT /R /NM " +
                             pdfstr::pdf_text_string(reply_name(u.token, u.parent_name, u.state)) + state_part);
  // A reply that was already an object keeps its number, so this newer body replaces the saved one
  // and the array needs no change for it.
  objects.push_back({reply.number, reply.generation, reply_text});

  if (!moved.empty()) {
    // The holder once, each moved dictionary replaced by its reference;
    // blanks around it, as dictionaries stand back to back in an array.
    const RawObject& value = annots->holder_value;
    std::string body(span(file, value));
    // From back to front, because a reference seldom has the length of the dictionary it replaces.
    // With entries at 10 and 60, replacing the one at 60 first leaves the offset 10 valid.
    std::sort(moved.begin(), moved.end(), [](const Moved& a, const Moved& b) { return a.entry.begin > b.entry.begin; });
    for (const Moved& m : moved) {
      // Subtracting value.begin turns file offsets into offsets within the copied body.
      body.replace(m.entry.begin - value.begin, m.entry.end - m.entry.begin, " " + ref_text(m.object) + " ");
    }
    objects.push_back({annots->holder.number, annots->holder.generation, std::move(body)});
  }

  // Checked after the last number is handed out and before the first byte is appended.
  if (!incremental::within_object_numbers(next)) return failure(incremental::kNoFreeObjectNumbers);
  // /Prev points to the section already in the file, through which readers still find the objects
  // this update leaves alone.
  std::string entries = " /Size " + std::to_string(next) + " /Root " + previous.root_ref + " /Prev " +
                        std::to_string(previous.startxref);
  if (previous.info) entries += " /Info " + ref_text(*previous.info);
  if (previous.id) entries += " /ID " + *previous.id;

  // Growing the buffer may move it, so `file` and the views cut from it must not be used from here
  // on.
  incremental::append_line_break_if_needed(bytes);
  const std::string xref_text = incremental::append_objects(bytes, std::move(objects));
  incremental::append_trailer(bytes, xref_text, entries);
  return bytes;
}

}  // namespace folvane::comments
