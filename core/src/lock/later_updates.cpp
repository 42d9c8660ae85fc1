#include "lock/later_updates.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "lock/qpdf_io.h"
#include "lock/update_readings.h"

namespace folvane::lock {
namespace {

using Handle = QPDFObjectHandle;

// An entry of a dictionary; null for anything else (without the warning
// qpdf gives for a key asked of another type).
Handle key_of(Handle dict, const char* key) { return dict.isDictionary() ? dict.getKey(key) : Handle::newNull(); }

bool named(Handle dict, const char* key, const char* value) {
  Handle v = key_of(dict, key);
  return v.isName() && v.getName() == value;
}

// A signature field or one of its widgets: a dictionary (no stream) whose
// field type, its own or inherited from its parents, is /Sig, and that is
// no annotation of another kind.
bool signature_object(Handle o) {
  if (!o.isDictionary() || o.isStream()) return false;
  if (o.hasKey("/Subtype") && !named(o, "/Subtype", "/Widget")) return false;
  Handle field = o;
  for (int depth = 0; depth < 32 && field.isDictionary(); ++depth) {
    if (field.hasKey("/FT")) return named(field, "/FT", "/Sig");
    field = key_of(field, "/Parent");
  }
  return false;
}

// An indirect object by what it holds: unparse() alone would give only its
// reference, equal for both revisions.
bool same(Handle before, Handle after) {
  if (before.isStream() != after.isStream()) return false;
  if (!before.isStream()) return before.unparseResolved() == after.unparseResolved();
  if (before.getDict().unparse() != after.getDict().unparse()) return false;
  const std::shared_ptr<Buffer> a = before.getRawStreamData(), b = after.getRawStreamData();
  return a->getSize() == b->getSize() && std::equal(a->getBuffer(), a->getBuffer() + a->getSize(), b->getBuffer());
}

// Two dictionaries equal in every entry but `free`.
bool same_except(Handle before, Handle after, std::initializer_list<const char*> free) {
  if (!before.isDictionary() || !after.isDictionary() || before.isStream() || after.isStream()) return false;
  std::set<std::string> keys = before.getKeys();
  const std::set<std::string> more = after.getKeys();
  keys.insert(more.begin(), more.end());
  for (const std::string& key : keys) {
    if (std::find(free.begin(), free.end(), key) != free.end()) continue;
    if (before.getKey(key).unparse() != after.getKey(key).unparse()) return false;
  }
  return true;
}

std::vector<Handle> entries(Handle list) {
  return list.isArray() ? list.getArrayAsVector() : std::vector<Handle>{};
}

// A list of fields or annotations that keeps every entry it had and adds
// only signature fields or widgets; `ordered`: the entries it had stay
// first, in their order (annotations are drawn in it), the new ones follow.
bool grows_by_signatures(Handle before, Handle after, bool ordered) {
  std::vector<Handle> old_entries = entries(before), new_entries = entries(after);
  std::set<std::string> had;
  for (Handle e : old_entries) had.insert(e.unparse());
  if (ordered) {
    if (new_entries.size() < old_entries.size()) return false;
    for (std::size_t i = 0; i < new_entries.size(); ++i) {
      if (i < old_entries.size() ? new_entries[i].unparse() != old_entries[i].unparse()
                                 : had.count(new_entries[i].unparse()) || !signature_object(new_entries[i])) {
        return false;
      }
    }
    return true;
  }
  std::set<std::string> has;
  for (Handle e : new_entries) {
    has.insert(e.unparse());
    if (!had.count(e.unparse()) && !signature_object(e)) return false;
  }
  return std::includes(has.begin(), has.end(), had.begin(), had.end());
}

// The field a signature field or widget belongs to: itself or the parent
// that names the field type.
Handle field_of(Handle o) {
  for (int depth = 0; depth < 32 && o.isDictionary(); ++depth) {
    if (o.hasKey("/FT")) return o;
    o = key_of(o, "/Parent");
  }
  return Handle::newNull();
}

bool signed_field(Handle o) { return !key_of(field_of(o), "/V").isNull(); }

// Whether a widget draws nothing: it has no appearance, or its /Rect has
// no area.
bool draws_nothing(Handle o) {
  if (!key_of(o, "/AP").isDictionary()) return true;
  Handle rect = key_of(o, "/Rect");
  std::vector<double> n;
  for (Handle v : entries(rect)) {
    if (!v.isNumber()) return true;
    n.push_back(v.getNumericValue());
  }
  return n.size() != 4 || n[0] == n[2] || n[1] == n[3];
}

// What a signer vouches for on a widget of a field that was signed: where
// it is, what it shows and how.
constexpr std::initializer_list<const char*> kShownKeys = {"/Rect", "/AP", "/AS", "/F", "/MK"};

bool keeps(Handle before, Handle after, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (key_of(before, key).unparse() != key_of(after, key).unparse()) return false;
  }
  return true;
}

// Where a slot in a changed object may lead: only to objects the revision
// had (kept), also to objects it did not have (grown), or to new objects
// whose own slots may lead to new objects as well (fresh).
enum class Slot { kept, grown, fresh };

// The walk over the objects the whole file shows, each compared with the
// revision's object of the same number.
class Comparison {
 public:
  Comparison(QPDF& before, QPDF& after) : before_(before), after_(after) {}

  bool run() {
    Handle root = key_of(after_.getTrailer(), "/Root");
    Handle old_root = key_of(before_.getTrailer(), "/Root");
    if (!root.isIndirect() || !old_root.isIndirect() || root.getObjGen() != old_root.getObjGen()) return false;
    catalog_ = root.getObjGen();
    if (Handle form = key_of(root, "/AcroForm"); form.isIndirect()) form_ = form.getObjGen();
    if (Handle fields = key_of(key_of(root, "/AcroForm"), "/Fields"); fields.isIndirect()) {
      if (!grows_by_signatures(key_of(key_of(old_root, "/AcroForm"), "/Fields"), fields, false)) return false;
      lists_.insert(fields.getObjGen());
    }
    Handle trailer = after_.getTrailer();
    follow(key_of(trailer, "/Root"), Slot::kept);
    follow(key_of(trailer, "/Encrypt"), Slot::kept);
    info(key_of(before_.getTrailer(), "/Info"), key_of(trailer, "/Info"));
    return ok_;
  }

 private:
  // A value inside an object (or the trailer), in a slot of that kind.
  void follow(Handle value, Slot slot) {
    if (!ok_) return;
    if (value.isIndirect()) return visit(value, slot);
    if (value.isArray()) {
      for (Handle item : value.getArrayAsVector()) follow(item, slot);
    } else if (value.isDictionary()) {
      for (const auto& [key, item] : value.getDictAsMap()) follow(item, slot);
    }
  }

  // The values inside an indirect object (a stream's dictionary for a stream).
  void children(Handle o, Slot slot) {
    Handle inside = o.isStream() ? o.getDict() : o;
    if (inside.isArray()) {
      for (Handle item : inside.getArrayAsVector()) follow(item, slot);
    } else if (inside.isDictionary()) {
      for (const auto& [key, item] : inside.getDictAsMap()) follow(item, slot);
    }
  }

  void visit(Handle after, Slot slot) {
    const QPDFObjGen og = after.getObjGen();
    Handle before = before_.getObjectByObjGen(og);
    const bool existed = !before.isNull();
    // A reference the revision already had, to an object it did not have:
    // what it shows now is new.
    if (!existed && !after.isNull() && slot == Slot::kept) return fail();
    if (!seen_.insert(og).second) return;
    const bool changed = existed ? !same(before, after) : !after.isNull();
    if (signature_object(after)) return signature(before, after, changed);
    if (!existed && slot == Slot::fresh) return children(after, Slot::fresh);
    const bool page = named(before, "/Type", "/Page") && named(after, "/Type", "/Page");
    if (page && key_of(after, "/Annots").isIndirect()) {
      if (!grows_by_signatures(key_of(before, "/Annots"), key_of(after, "/Annots"), true)) return fail();
      lists_.insert(key_of(after, "/Annots").getObjGen());
    }
    // The catalog and the form are looked into even when they are as they
    // were: what they lead to may have changed in place.
    if (og == catalog_) {
      if (!same_except(before, after, {"/AcroForm", "/DSS", "/Extensions"})) return fail();
      Handle form = key_of(after, "/AcroForm");
      if (form.isDictionary() && !form.isIndirect()) {
        if (!form_changes_allowed(key_of(before, "/AcroForm"), form)) return fail();
        follow_form(key_of(before, "/AcroForm"), form);
      } else {
        follow(form, changed ? Slot::grown : Slot::kept);
      }
      return follow_except(after, {"/AcroForm", "/DSS", "/Extensions"}, Handle::newNull());
    }
    if (og == form_) {
      if (!form_changes_allowed(before, after)) return fail();
      return follow_form(before, after);
    }
    if (!changed) return children(after, Slot::kept);
    if (page) {
      if (!same_except(before, after, {"/Annots"}) ||
          !grows_by_signatures(key_of(before, "/Annots"), key_of(after, "/Annots"), true)) {
        return fail();
      }
      return follow_except(after, {"/Annots"}, key_of(after, "/Annots"));
    }
    // The indirect list of the form's fields or of a page's annotations,
    // checked with its owner.
    if (lists_.count(og) && after.isArray()) return children(after, Slot::grown);
    fail();
  }

  // A signature field or widget. A field signed in the revision keeps what
  // its widgets show; a new or changed one is signed in its own update, or
  // is an empty field that shows nothing.
  void signature(Handle before, Handle after, bool changed) {
    const bool existed = !before.isNull();
    // An object of another kind does not become one.
    if (changed && existed && !signature_object(before)) return fail();
    Slot shown = Slot::kept;
    if (existed && signed_field(before)) {
      if (!keeps(before, after, kShownKeys)) return fail();
    } else if (changed) {
      Handle value = key_of(field_of(after), "/V");
      if (value.isNull() ? !draws_nothing(after) : !signs_itself(value, after.getObjGen())) return fail();
      if (!value.isNull()) return;  // what it shows is its signer's
      shown = Slot::fresh;          // it shows nothing
    }
    for (const char* key : kShownKeys) follow(key_of(after, key), shown);
  }

  // Whether the signature `value` covers the definition of `og` in the
  // file: the field or widget was written before it was signed.
  bool signs_itself(Handle value, QPDFObjGen og) {
    std::vector<long long> range;
    for (Handle n : entries(key_of(value, "/ByteRange"))) range.push_back(n.isInteger() ? n.getIntValue() : -1);
    if (range.size() != 4 || range[0] != 0 || range[1] < 0 || range[2] < range[1] || range[3] < 0) return false;
    if (offsets_.empty()) offsets_ = after_.getXRefTable();
    auto entry = offsets_.find(og);
    if (entry != offsets_.end() && entry->second.getType() == 2) {
      entry = offsets_.find(QPDFObjGen(entry->second.getObjStreamNumber(), 0));
    }
    if (entry == offsets_.end() || entry->second.getType() != 1) return false;
    const long long at = entry->second.getOffset();
    return at < range[1] || (at >= range[2] && at < range[2] + range[3]);
  }

  static bool form_changes_allowed(Handle before, Handle after) {
    if (!before.isDictionary()) before = Handle::newDictionary();
    return same_except(before, after, {"/Fields", "/SigFlags", "/DR"}) &&
           grows_by_signatures(key_of(before, "/Fields"), key_of(after, "/Fields"), false) &&
           resources_grow(key_of(before, "/DR"), key_of(after, "/DR"));
  }

  // The form's default resources keep what they had and may gain fonts.
  static bool resources_grow(Handle before, Handle after) {
    if (!before.isDictionary()) before = Handle::newDictionary();
    if (!after.isDictionary()) return before.getKeys().empty() && after.isNull();
    Handle old_fonts = key_of(before, "/Font"), fonts = key_of(after, "/Font");
    if (!same_except(before, after, {"/Font"})) return false;
    if (!old_fonts.isDictionary()) return old_fonts.isNull() && (fonts.isNull() || fonts.isDictionary());
    if (!fonts.isDictionary()) return false;
    for (const std::string& key : old_fonts.getKeys()) {
      if (old_fonts.getKey(key).unparse() != fonts.getKey(key).unparse()) return false;
    }
    return true;
  }

  // The form's entries: its fields may grow by signature fields, its
  // default resources by fonts, which may be new objects.
  void follow_form(Handle before, Handle form) {
    follow_except(form, {"/Fields", "/DR"}, key_of(form, "/Fields"));
    Handle resources = key_of(form, "/DR");
    if (resources.isIndirect()) seen_.insert(resources.getObjGen());
    if (!resources.isDictionary()) return;
    follow_except(resources, {"/Font"}, Handle::newNull());
    Handle fonts = key_of(resources, "/Font"), old_fonts = key_of(key_of(before, "/DR"), "/Font");
    if (fonts.isIndirect()) seen_.insert(fonts.getObjGen());
    if (!fonts.isDictionary()) return;
    for (const auto& [key, font] : fonts.getDictAsMap()) {
      follow(font, key_of(old_fonts, key.c_str()).isNull() ? Slot::fresh : Slot::kept);
    }
  }

  // The document information may change its /ModDate and /Producer only.
  void info(Handle before, Handle after) {
    if (!after.isDictionary()) return follow(after, Slot::kept);
    if (!same_except(before.isDictionary() ? before : Handle::newDictionary(), after, {"/ModDate", "/Producer"})) {
      return fail();
    }
    if (after.isIndirect()) seen_.insert(after.getObjGen());
    follow_except(after, {"/ModDate", "/Producer"}, Handle::newNull());
  }

  // The entries of a changed dictionary: `free` ones are not followed, the
  // list `grown` may bring new objects, the others may not.
  void follow_except(Handle dict, std::initializer_list<const char*> free, Handle grown) {
    for (const auto& [key, item] : dict.getDictAsMap()) {
      if (std::find(free.begin(), free.end(), key) != free.end()) continue;
      follow(item, Slot::kept);
    }
    if (grown.isIndirect()) {
      follow(grown, Slot::grown);
    } else {
      for (Handle item : entries(grown)) follow(item, Slot::grown);
    }
  }

  void fail() { ok_ = false; }

  QPDF& before_;
  QPDF& after_;
  QPDFObjGen catalog_;
  QPDFObjGen form_;
  std::set<QPDFObjGen> lists_;
  std::set<QPDFObjGen> seen_;
  std::map<QPDFObjGen, QPDFXRefEntry> offsets_;  // the file's, read when first asked
  bool ok_ = true;
};

}  // namespace

LaterUpdates later_updates(std::span<const std::uint8_t> file, std::size_t revision_end) {
  if (revision_end > file.size()) return LaterUpdates::unreadable;
  auto before = load_pdf(file.first(revision_end), true);
  auto after = load_pdf(file, true);
  if (!std::holds_alternative<std::unique_ptr<QPDF>>(before) || !std::holds_alternative<std::unique_ptr<QPDF>>(after)) {
    return LaterUpdates::unreadable;
  }
  QPDF& b = *std::get<std::unique_ptr<QPDF>>(before);
  QPDF& a = *std::get<std::unique_ptr<QPDF>>(after);
  try {
    // An update that readers can read in two ways shows what each of them
    // chooses: no comparison of one reading vouches for the other.
    if (!updates_read_one_way(file, revision_end, b, a)) return LaterUpdates::ambiguous;
    // Warnings (a wrong /Size and the like) are no reason to refuse: a
    // cross-reference that cannot be followed already threw.
    return Comparison(b, a).run() ? LaterUpdates::signingOnly : LaterUpdates::changed;
  } catch (const std::exception&) {
    return LaterUpdates::unreadable;
  }
}

}  // namespace folvane::lock
