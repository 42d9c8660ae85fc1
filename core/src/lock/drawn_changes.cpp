#include "lock/drawn_changes.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "lock/qpdf_io.h"

namespace folvane::lock {
namespace {

using Handle = QPDFObjectHandle;
using Pdf = std::unique_ptr<QPDF>;

Handle key_of(Handle dict, const char* key) { return dict.isDictionary() ? dict.getKey(key) : Handle::newNull(); }

// An indirect object as stored: its value with the references in it, and
// a stream's dictionary and raw data.
bool same_object(Handle before, Handle after) {
  if (before.isNull() || before.isStream() != after.isStream()) return false;
  if (!before.isStream()) return before.unparseResolved() == after.unparseResolved();
  if (before.getDict().unparse() != after.getDict().unparse()) return false;
  const std::shared_ptr<Buffer> a = before.getRawStreamData(), b = after.getRawStreamData();
  return a->getSize() == b->getSize() && std::equal(a->getBuffer(), a->getBuffer() + a->getSize(), b->getBuffer());
}

// Whether anything reachable from a value differs from the revision's
// object of the same number, not going into the pages in `pages` (each is
// judged on its own) but the one a walk starts from.
class Reach {
 public:
  Reach(QPDF& before, const std::set<QPDFObjGen>& pages) : before_(before), pages_(pages) {}

  // Everything a page draws from: the page, its resources, contents and
  // annotations with what they refer to; not its place in the page tree.
  bool page_changed(Handle page) {
    seen_.clear();
    seen_.insert(page.getObjGen());
    if (!same_object(before_.getObjectByObjGen(page.getObjGen()), page)) return true;
    for (const auto& [key, item] : page.getDictAsMap()) {
      if (key != "/Parent" && value_changed(item)) return true;
    }
    return false;
  }

  // What the document holds outside its pages that may change how they
  // are drawn: the catalog's entries (its page tree without the pages, its
  // layers, the form's default resources and appearance) but the form's
  // list of fields (whose widgets the pages reach) and what signing keeps
  // (the security store, the extensions).
  bool outside_pages_changed(Handle root, Handle old_root) {
    seen_.clear();
    if (!root.isDictionary() || !old_root.isDictionary()) return true;
    if (!entries_changed(root, old_root, {"/AcroForm", "/DSS", "/Extensions"})) {
      Handle form = key_of(root, "/AcroForm"), old_form = key_of(old_root, "/AcroForm");
      if (form.isIndirect()) seen_.insert(form.getObjGen());
      return entries_changed(form.isDictionary() ? form : Handle::newDictionary(),
                             old_form.isDictionary() ? old_form : Handle::newDictionary(), {"/Fields", "/SigFlags"});
    }
    return true;
  }

 private:
  bool entries_changed(Handle dict, Handle old_dict, std::initializer_list<const char*> free) {
    std::set<std::string> keys = dict.getKeys();
    const std::set<std::string> old_keys = old_dict.getKeys();
    keys.insert(old_keys.begin(), old_keys.end());
    for (const std::string& key : keys) {
      if (std::find(free.begin(), free.end(), key) != free.end()) continue;
      Handle item = dict.getKey(key);
      if (item.unparse() != old_dict.getKey(key).unparse() || value_changed(item)) return true;
    }
    return false;
  }

  bool value_changed(Handle value) {
    if (value.isIndirect()) return object_changed(value);
    if (value.isArray()) {
      for (Handle item : value.getArrayAsVector()) {
        if (value_changed(item)) return true;
      }
    } else if (value.isDictionary()) {
      for (const auto& [key, item] : value.getDictAsMap()) {
        if (value_changed(item)) return true;
      }
    }
    return false;
  }

  bool object_changed(Handle o) {
    const QPDFObjGen og = o.getObjGen();
    if (pages_.count(og) || !seen_.insert(og).second) return false;
    if (!same_object(before_.getObjectByObjGen(og), o)) return true;
    return value_changed(o.isStream() ? o.getDict() : o);
  }

  QPDF& before_;
  const std::set<QPDFObjGen>& pages_;
  std::set<QPDFObjGen> seen_;
};

std::set<QPDFObjGen> page_numbers(const std::vector<Handle>& pages) {
  std::set<QPDFObjGen> out;
  for (const Handle& p : pages) out.insert(p.getObjGen());
  return out;
}

std::optional<std::set<int>> touched_pages(QPDF& before, QPDF& after) {
  const std::vector<Handle>& old_pages = before.getAllPages();
  const std::vector<Handle>& pages = after.getAllPages();
  if (pages.size() != old_pages.size()) return std::nullopt;
  const std::set<QPDFObjGen> numbers = page_numbers(pages);
  Reach reach(before, numbers);
  if (reach.outside_pages_changed(key_of(after.getTrailer(), "/Root"), key_of(before.getTrailer(), "/Root"))) {
    return std::nullopt;
  }
  std::set<int> out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].getObjGen() != old_pages[i].getObjGen() || reach.page_changed(pages[i])) {
      out.insert(static_cast<int>(i));
    }
  }
  return out;
}

bool covers(Handle signature, const std::vector<std::int64_t>& byte_range) {
  Handle range = key_of(signature, "/ByteRange");
  if (!range.isArray() || range.getArrayNItems() != static_cast<int>(byte_range.size())) return false;
  for (std::size_t i = 0; i < byte_range.size(); ++i) {
    Handle n = range.getArrayItem(static_cast<int>(i));
    if (!n.isInteger() || n.getIntValue() != byte_range[i]) return false;
  }
  return true;
}

// The fields of the form's field tree whose value is the signature with
// that byte range.
void fields_signed_by(Handle field, const std::vector<std::int64_t>& byte_range, int depth,
                      std::set<QPDFObjGen>& seen, std::vector<Handle>& out) {
  if (!field.isDictionary() || depth > 32 || (field.isIndirect() && !seen.insert(field.getObjGen()).second)) return;
  if (covers(key_of(field, "/V"), byte_range)) out.push_back(field);
  Handle kids = key_of(field, "/Kids");
  if (!kids.isArray()) return;
  for (Handle kid : kids.getArrayAsVector()) fields_signed_by(kid, byte_range, depth + 1, seen, out);
}

std::array<double, 4> rect_of(Handle widget) {
  std::array<double, 4> out{};
  Handle rect = key_of(widget, "/Rect");
  if (!rect.isArray() || rect.getArrayNItems() != 4) return out;
  for (int i = 0; i < 4; ++i) {
    Handle n = rect.getArrayItem(i);
    out[static_cast<std::size_t>(i)] = n.isNumber() ? n.getNumericValue() : 0.0;
  }
  return out;
}

// The widgets of the later signature's field in the revision it covers,
// on the page whose annotations list them, that `before` did not have.
std::vector<SignedWidget> widgets_signed(QPDF& before, QPDF& signed_revision, const LaterSignature& later) {
  std::vector<Handle> fields;
  std::set<QPDFObjGen> seen;
  Handle form = key_of(key_of(signed_revision.getTrailer(), "/Root"), "/AcroForm");
  Handle list = key_of(form, "/Fields");
  if (list.isArray()) {
    for (Handle field : list.getArrayAsVector()) fields_signed_by(field, later.byte_range, 0, seen, fields);
  }
  std::map<QPDFObjGen, int> page_of;
  const std::vector<Handle>& pages = signed_revision.getAllPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Handle annots = key_of(pages[i], "/Annots");
    if (!annots.isArray()) continue;
    for (Handle a : annots.getArrayAsVector()) {
      if (a.isIndirect()) page_of.emplace(a.getObjGen(), static_cast<int>(i));
    }
  }
  std::vector<SignedWidget> out;
  for (Handle field : fields) {
    std::vector<Handle> widgets = {field};
    if (Handle kids = key_of(field, "/Kids"); kids.isArray()) widgets = kids.getArrayAsVector();
    for (Handle w : widgets) {
      if (!w.isIndirect() || !before.getObjectByObjGen(w.getObjGen()).isNull()) continue;
      const auto page = page_of.find(w.getObjGen());
      if (page != page_of.end()) out.push_back({page->second, rect_of(w)});
    }
  }
  return out;
}

QPDF* loaded(std::variant<Pdf, LoadFailure>& pdf) {
  return std::holds_alternative<Pdf>(pdf) ? std::get<Pdf>(pdf).get() : nullptr;
}

}  // namespace

DrawnChanges drawn_changes(std::span<const std::uint8_t> file, std::size_t revision_end,
                           const std::vector<LaterSignature>& later) {
  DrawnChanges out;
  out.later_widgets.resize(later.size());
  if (revision_end > file.size()) return out;
  auto before = load_pdf(file.first(revision_end), true);
  auto after = load_pdf(file, true);
  QPDF* b = loaded(before);
  QPDF* a = loaded(after);
  if (!b || !a) return out;
  try {
    out.touched = touched_pages(*b, *a);
  } catch (const std::exception&) {
    out.touched.reset();
  }
  for (std::size_t i = 0; i < later.size(); ++i) {
    if (later[i].end > file.size() || later[i].end <= revision_end) continue;
    auto revision = load_pdf(file.first(later[i].end), true);
    QPDF* r = loaded(revision);
    if (!r) continue;
    try {
      out.later_widgets[i] = widgets_signed(*b, *r, later[i]);
    } catch (const std::exception&) {
      out.later_widgets[i].clear();
    }
  }
  return out;
}

}  // namespace folvane::lock
