#include "lock/later_updates.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "lock/qpdf_io.h"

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
// only signature fields or widgets.
bool grows_by_signatures(Handle before, Handle after) {
  std::set<std::string> had;
  for (Handle e : entries(before)) had.insert(e.unparse());
  std::set<std::string> has;
  for (Handle e : entries(after)) {
    has.insert(e.unparse());
    if (!had.count(e.unparse()) && !signature_object(e)) return false;
  }
  return std::includes(has.begin(), has.end(), had.begin(), had.end());
}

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
      if (!grows_by_signatures(key_of(key_of(old_root, "/AcroForm"), "/Fields"), fields)) return false;
      lists_.insert(fields.getObjGen());
    }
    Handle trailer = after_.getTrailer();
    for (const char* key : {"/Root", "/Info", "/Encrypt"}) {
      follow(key_of(trailer, key), false);
    }
    return ok_;
  }

 private:
  // A value inside an object (or the trailer); `changed_slot`: it sits
  // where the update may put new objects.
  void follow(Handle value, bool changed_slot) {
    if (!ok_) return;
    if (value.isIndirect()) return visit(value, changed_slot);
    if (value.isArray()) {
      for (Handle item : value.getArrayAsVector()) follow(item, changed_slot);
    } else if (value.isDictionary()) {
      for (const auto& [key, item] : value.getDictAsMap()) follow(item, changed_slot);
    }
  }

  // The values inside an indirect object (a stream's dictionary for a stream).
  void children(Handle o, bool changed_slot) {
    Handle inside = o.isStream() ? o.getDict() : o;
    if (inside.isArray()) {
      for (Handle item : inside.getArrayAsVector()) follow(item, changed_slot);
    } else if (inside.isDictionary()) {
      for (const auto& [key, item] : inside.getDictAsMap()) follow(item, changed_slot);
    }
  }

  void visit(Handle after, bool changed_slot) {
    const QPDFObjGen og = after.getObjGen();
    Handle before = before_.getObjectByObjGen(og);
    const bool existed = !before.isNull();
    // A reference the revision already had, to an object it did not have:
    // what it shows now is new.
    if (!existed && !after.isNull() && !changed_slot) return fail();
    if (!seen_.insert(og).second) return;
    const bool changed = existed ? !same(before, after) : !after.isNull();
    if (signature_object(after)) {
      // What a signature field or widget holds is signing's; an object of
      // another kind does not become one.
      if (changed && existed && !signature_object(before)) fail();
      return;
    }
    const bool page = named(before, "/Type", "/Page") && named(after, "/Type", "/Page");
    if (page && key_of(after, "/Annots").isIndirect()) {
      if (!grows_by_signatures(key_of(before, "/Annots"), key_of(after, "/Annots"))) return fail();
      lists_.insert(key_of(after, "/Annots").getObjGen());
    }
    if (!changed) return children(after, false);
    if (og == catalog_) {
      if (!same_except(before, after, {"/AcroForm", "/DSS", "/Extensions"})) return fail();
      Handle form = key_of(after, "/AcroForm");
      if (form.isDictionary() && !form.isIndirect()) {
        if (!form_changes_allowed(key_of(before, "/AcroForm"), form)) return fail();
        follow_except(form, {"/Fields"}, key_of(form, "/Fields"));
      } else {
        follow(form, true);
      }
      return follow_except(after, {"/AcroForm", "/DSS", "/Extensions"}, Handle::newNull());
    }
    if (og == form_) {
      if (!form_changes_allowed(before, after)) return fail();
      return follow_except(after, {"/Fields"}, key_of(after, "/Fields"));
    }
    if (page) {
      if (!same_except(before, after, {"/Annots"}) ||
          !grows_by_signatures(key_of(before, "/Annots"), key_of(after, "/Annots"))) {
        return fail();
      }
      return follow_except(after, {"/Annots"}, key_of(after, "/Annots"));
    }
    // The indirect list of the form's fields or of a page's annotations,
    // checked with its owner.
    if (lists_.count(og) && after.isArray()) return children(after, true);
    fail();
  }

  static bool form_changes_allowed(Handle before, Handle after) {
    if (!before.isDictionary()) before = Handle::newDictionary();
    return same_except(before, after, {"/Fields", "/SigFlags"}) &&
           grows_by_signatures(key_of(before, "/Fields"), key_of(after, "/Fields"));
  }

  // The entries of a changed dictionary: `free` ones are not followed, the
  // list `grown` may bring new objects, the others may not.
  void follow_except(Handle dict, std::initializer_list<const char*> free, Handle grown) {
    for (const auto& [key, item] : dict.getDictAsMap()) {
      if (std::find(free.begin(), free.end(), key) != free.end()) continue;
      follow(item, false);
    }
    if (grown.isIndirect()) {
      follow(grown, true);
    } else {
      for (Handle item : entries(grown)) follow(item, true);
    }
  }

  void fail() { ok_ = false; }

  QPDF& before_;
  QPDF& after_;
  QPDFObjGen catalog_;
  QPDFObjGen form_;
  std::set<QPDFObjGen> lists_;
  std::set<QPDFObjGen> seen_;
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
    // Warnings (a wrong /Size and the like) are no reason to refuse: a
    // cross-reference that cannot be followed already threw.
    return Comparison(b, a).run() ? LaterUpdates::signingOnly : LaterUpdates::changed;
  } catch (const std::exception&) {
    return LaterUpdates::unreadable;
  }
}

}  // namespace folvane::lock
