/*
 * Edits the catalog and form dictionary as text, so that entries it does not know keep their
 * bytes. catalog_step handles three cases: no /AcroForm yet, one in an object of its own, and one
 * written inside the catalog. The last two go through merge_acroform, which adds fields, then
 * fonts, then a default appearance to a copy of the dictionary. Nothing is written to the file
 * here: the result is a list of objects for the caller to append, and offsets found in a text hold
 * just until that text is edited.
 */
#include "forms/form_dictionary.h"

#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"
#include "incremental/object_locate.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::forms {
namespace {

using incremental::find_name_token;
using incremental::skip_whitespace;

constexpr const char* kUnreadableForm = "formulier van het document onleesbaar";

// Generation 0 is fixed because this is used for objects the batch itself creates: the two fonts
// and a new form dictionary.
std::string ref_text(std::uint64_t number) { return std::to_string(number) + " 0 R"; }

std::string font_entries(const FormContext& c) {
  return "/Helv " + ref_text(c.helv) + " /ZaDb " + ref_text(c.zadb);
}

// The dictionary of an object: from the first "<<" in its bytes to the
// ">>" that closes it.
std::optional<std::string_view> object_dictionary(std::string_view file, std::uint64_t prev,
                                                  incremental::ObjectRef ref) {
  const auto range = incremental::find_object(file, prev, ref.number, ref.generation);
  if (!range) return std::nullopt;
  const std::string_view object = file.substr(static_cast<std::size_t>(range->begin),
                                              static_cast<std::size_t>(range->size()));
  const std::size_t open = object.find("<<");
  if (open == std::string_view::npos) return std::nullopt;
  const auto end = incremental::dict_end(object.substr(open));
  if (!end) return std::nullopt;
  // The end is counted from the "<<", not from the start of the object. The result is a view into
  // the file bytes and lives no longer than they do.
  return object.substr(open, *end);
}

// UTF-8 with ill-formed bytes replaced, white space trimmed at both ends.
std::string clean_list(std::string_view bytes) {
  return std::string(util::trim_whitespace(util::to_utf8(util::to_code_points(bytes))));
}

// /Fields given as a reference: the referenced array's entries and the
// batch's, inline in place of the reference.
std::optional<std::string> inline_referenced_fields(const FormContext& c, std::string text, std::size_t after_key) {
  const auto ref = incremental::dict_ref(text, "/Fields");
  if (!ref) return std::nullopt;
  const auto range = incremental::find_object(c.file, c.prev, ref->number, ref->generation);
  if (!range) return std::nullopt;
  const std::string_view object = c.file.substr(static_cast<std::size_t>(range->begin),
                                                static_cast<std::size_t>(range->size()));
  const std::size_t open = object.find('[');
  if (open == std::string_view::npos) return std::nullopt;
  // An array of references has no brackets of its own, so the first "]" after the "[" closes it.
  const std::size_t close = object.find(']', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string old_list = clean_list(object.substr(open + 1, close - open - 1));

  // The reference runs from its first digit through its "R".
  const std::size_t first = skip_whitespace(text, after_key);
  // Both numbers are used without a test, relying on dict_ref having read a complete reference
  // after the same key.
  const auto number = incremental::parse_uint(text, after_key);
  const auto generation = incremental::parse_uint(text, number->end);
  const std::size_t r = skip_whitespace(text, generation->end);
  // With "5 0 R" in the array and "20 0 R" as the new field, "/Fields 12 0 R" becomes "/Fields [5
  // 0 R 20 0 R]". The array object itself is not changed; the form just stops pointing to it.
  text.replace(first, r + 1 - first, "[" + old_list + " " + c.refs + "]");
  return text;
}

std::optional<std::string> with_fields(const FormContext& c, std::string text) {
  // There are three cases: no key gets a new array, an inline array is extended before its "]",
  // and another value has to be a reference or the merge fails.
  const auto after = find_name_token(text, "/Fields");
  if (!after) return insert_before_dict_close(text, " /Fields [" + c.refs + "]");
  const std::size_t value = skip_whitespace(text, *after);
  if (value < text.size() && text[value] == '[') {
    const std::size_t close = text.find(']', value);
    if (close == std::string::npos) return std::nullopt;
    text.insert(close, " " + c.refs);
    return text;
  }
  return inline_referenced_fields(c, std::move(text), *after);
}

std::string with_fonts(const FormContext& c, std::string text) {
  if (!find_name_token(text, "/DR")) return insert_before_dict_close(text, " /DR << /Font << " + font_entries(c) + " >> >>");
  const auto font = find_name_token(text, "/Font");
  if (!font) return text;
  const std::size_t value = skip_whitespace(text, *font);
  if (text.compare(value, 2, "<<") != 0) return text;
  std::string insertion;
  // A font name found in the form dictionary is not added again, so a second batch does not write
  // a duplicate key and an existing definition stays in force.
  if (!find_name_token(text, "/Helv")) insertion += " /Helv " + ref_text(c.helv);
  if (!find_name_token(text, "/ZaDb")) insertion += " /ZaDb " + ref_text(c.zadb);
  text.insert(value + 2, insertion);
  return text;
}

std::string with_default_appearance(std::string text) {
  // An existing default appearance is kept. The new widgets do not depend on it, since each
  // carries its own /DA; size 0 in the one added here leaves the size to the viewer.
  if (find_name_token(text, "/DA")) return text;
  return insert_before_dict_close(text, " /DA (/Helv 0 Tf 0 g)");
}

}  // namespace

std::string insert_before_dict_close(std::string_view dictionary, std::string_view insertion) {
  // The dictionary must end exactly with ">>": the last two bytes are dropped unseen, and fewer
  // than two would make the length wrap. Callers get that end from dict_end or from an earlier
  // insertion.
  std::string out(dictionary.substr(0, dictionary.size() - 2));
  out.append(insertion);
  out.append(" >>");
  return out;
}

std::optional<std::string> merge_acroform(const FormContext& c, std::string_view form_dictionary) {
  // Extending the fields is the one part that can fail, so it goes first and the others work on
  // its result.
  auto text = with_fields(c, std::string(form_dictionary));
  if (!text) return std::nullopt;
  return with_default_appearance(with_fonts(c, std::move(*text)));
}

util::Expected<std::vector<incremental::UpdateObject>, std::string> catalog_step(const FormContext& c,
                                                                                  std::uint64_t& next) {
  const auto range = incremental::find_object(c.file, c.prev, c.catalog.number, c.catalog.generation);
  if (!range) return std::string("catalogus niet gevonden");
  const std::string_view object = c.file.substr(static_cast<std::size_t>(range->begin),
                                                static_cast<std::size_t>(range->size()));
  const std::size_t open = object.find("<<");
  const auto end = open == std::string_view::npos ? std::nullopt : incremental::dict_end(object.substr(open));
  if (!end) return std::string("catalogus onleesbaar");
  const std::string_view catalog = object.substr(open, *end);

  const auto after = find_name_token(catalog, "/AcroForm");
  if (!after) {
    // A number is taken in this branch alone; the other two reuse the number of the object they
    // rewrite.
    const std::uint64_t form = next++;
    return std::vector<incremental::UpdateObject>{
        {form, 0,
         "<< /Fields [" + c.refs + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << " + font_entries(c) + " >> >> >>"},
        {c.catalog.number, c.catalog.generation, insert_before_dict_close(catalog, " /AcroForm " + ref_text(form))},
    };
  }
  // The catalog needs no rewriting here: the form keeps its number and generation, so the
  // reference in the catalog still leads to it.
  if (const auto ref = incremental::dict_ref(catalog, "/AcroForm")) {
    const auto form = object_dictionary(c.file, c.prev, *ref);
    const auto merged = form ? merge_acroform(c, *form) : std::nullopt;
    if (!merged) return std::string(kUnreadableForm);
    return std::vector<incremental::UpdateObject>{{ref->number, ref->generation, *merged}};
  }
  // Written inline in the catalog: only a dictionary can be extended.
  const std::size_t value = skip_whitespace(catalog, *after);
  if (catalog.compare(value, 2, "<<") != 0) return std::string(kUnreadableForm);
  const auto inline_end = incremental::dict_end(catalog.substr(value));
  const auto merged = inline_end ? merge_acroform(c, catalog.substr(value, *inline_end)) : std::nullopt;
  if (!merged) return std::string(kUnreadableForm);
  // The catalog is put together from the bytes before the form, the merged form and the bytes
  // after it. The merged text may differ in length, so the tail is taken from the old catalog by
  // the old end.
  std::string rewritten(catalog.substr(0, value));
  rewritten += *merged;
  rewritten.append(catalog.substr(value + *inline_end));
  return std::vector<incremental::UpdateObject>{{c.catalog.number, c.catalog.generation, std::move(rewritten)}};
}

}  // namespace folvane::forms
