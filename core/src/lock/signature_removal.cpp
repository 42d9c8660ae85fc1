/*
 * Deletes signed signature fields by marking first and changing afterwards. One pass over the
 * file's objects collects the ids of the fields and of their values; then references to the fields
 * are cut from arrays, the marked objects become null, the catalog is cleaned and the file is
 * written out. Marking has to be complete before anything is changed, since a child field may take
 * its /FT and /V from a parent that is itself marked. The caller's bytes are replaced only when
 * the new file is ready.
 */
#include "lock/signature_removal.h"

#include <vector>

#include "incremental/live_refs.h"
#include "lock/qpdf_io.h"

namespace folvane::lock {
namespace {

using incremental::ObjectIdSet;

// A name of three letters equal to "Sig"; nothing when /FT is not a name.
std::optional<bool> names_sig(QPDFObjectHandle field_type) {
  if (!field_type.isName()) return std::nullopt;
  return field_type.getName() == "/Sig";
}

// The dictionary that /Parent refers to, when it is a reference to one.
std::optional<QPDFObjectHandle> parent_of(QPDFObjectHandle dict) {
  QPDFObjectHandle parent = dict.getKey("/Parent");
  if (!parent.isIndirect() || !parent.isDictionary()) return std::nullopt;
  return parent;
}

// The dictionary's own /FT decides when it is a name, even if it names another type; otherwise the
// direct parent is asked, and no ancestor above it.
bool is_signature_field(QPDFObjectHandle dict) {
  if (const auto own = names_sig(dict.getKey("/FT"))) return *own;
  auto parent = parent_of(dict);
  return parent && names_sig(parent->getKey("/FT")).value_or(false);
}

// The field's value: its own /V, else its parent's.
std::optional<QPDFObjectHandle> signature_value(QPDFObjectHandle dict) {
  QPDFObjectHandle value;
  if (dict.hasKey("/V")) {
    value = dict.getKey("/V");
  } else {
    auto parent = parent_of(dict);
    if (!parent || !parent->hasKey("/V")) return std::nullopt;
    value = parent->getKey("/V");
  }
  if (value.isNull()) return std::nullopt;
  return value;
}

// Ids of the objects to blank. `removed` holds fields and parents and also drives the cutting of
// array entries; `values` holds signature values, whose references are not searched for.
struct Marks {
  ObjectIdSet removed;
  std::vector<QPDFObjGen> values;
};

Marks mark_signed_fields(std::vector<QPDFObjectHandle>& objects) {
  Marks marks;
  for (QPDFObjectHandle& object : objects) {
    if (!object.isDictionary() || !is_signature_field(object)) continue;
    auto value = signature_value(object);
    if (!value) continue;
    marks.removed.insert(object.getObjGen());
    // A parent is taken along only if it carries /FT itself; one without it stays and merely loses
    // the field from its /Kids.
    if (auto parent = parent_of(object); parent && parent->hasKey("/FT")) {
      marks.removed.insert(parent->getObjGen());
    }
    if (value->isIndirect()) marks.values.push_back(value->getObjGen());
  }
  return marks;
}

void cut_references(std::vector<QPDFObjectHandle>& objects, const ObjectIdSet& removed) {
  for (QPDFObjectHandle& object : objects) {
    if (object.isArray()) {
      incremental::retain_live_refs(object, removed);
    } else if (object.isDictionary()) {
      for (const char* key : {"/Annots", "/Fields", "/Kids"}) {
        QPDFObjectHandle entry = object.getKey(key);
        // An array that is an object of its own comes by in `objects` and is cut by the branch
        // above, so only direct arrays are handled here.
        if (entry.isArray() && !entry.isIndirect()) incremental::retain_live_refs(entry, removed);
      }
    }
  }
}

// Drops the catalog's /Perms and the form's /SigFlags. A form dictionary
// held directly in the catalog is no object of its own, so its /Fields is
// cut here as well.
void clean_catalog(QPDF& pdf, const ObjectIdSet& removed) {
  QPDFObjectHandle root = pdf.getTrailer().getKey("/Root");
  if (!root.isDictionary()) return;
  root.removeKey("/Perms");
  QPDFObjectHandle form = root.getKey("/AcroForm");
  if (!form.isDictionary()) return;
  form.removeKey("/SigFlags");
  QPDFObjectHandle fields = form.getKey("/Fields");
  if (!form.isIndirect() && fields.isArray() && !fields.isIndirect()) incremental::retain_live_refs(fields, removed);
}

engine::EngineError failure(const std::string& cause) {
  return engine::EngineError::pdf("handtekening verwijderen mislukt: " + cause);
}

}  // namespace

// An empty result means success, both when fields were removed and when none was found.
std::optional<engine::EngineError> remove_signed_fields(bridge::Bytes& bytes) {
  auto loaded = load_pdf(bytes);
  if (auto* f = std::get_if<LoadFailure>(&loaded)) return failure(f->text);
  QPDF& pdf = *std::get<std::unique_ptr<QPDF>>(loaded);
  try {
    if (pdf.isEncrypted()) return engine::EngineError::pdf("handtekening verwijderen: het document is versleuteld");
    std::vector<QPDFObjectHandle> objects = pdf.getAllObjects();
    const Marks marks = mark_signed_fields(objects);
    if (marks.removed.empty()) return std::nullopt;
    cut_references(objects, marks.removed);
    for (const QPDFObjGen& og : marks.removed) pdf.replaceObject(og, QPDFObjectHandle::newNull());
    for (const QPDFObjGen& og : marks.values) pdf.replaceObject(og, QPDFObjectHandle::newNull());
    clean_catalog(pdf, marks.removed);
    bytes = write_pdf(pdf, bytes.size(), [](QPDFWriter&) {});
  } catch (const std::exception& e) {
    return failure(e.what());
  }
  return std::nullopt;
}

}  // namespace folvane::lock
