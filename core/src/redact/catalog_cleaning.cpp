#include "redact/catalog_cleaning.h"

#include <array>
#include <string>

#include "navigation/name_tree.h"
#include "navigation/outline_walk.h"

namespace folvane::redact {
namespace {

// A list of what stays: a catalog key not named here, such as /Metadata or /StructTreeRoot, is
// removed.
constexpr std::array<const char*, 13> kKeptCatalogKeys = {
    "/Type",     "/Pages",      "/Outlines",   "/Names",
    "/Dests",    "/PageLabels", "/OpenAction", "/PageMode",
    "/PageLayout", "/ViewerPreferences", "/Lang", "/MarkInfo", "/AcroForm"};

// Where the walk stops: destinations refer to pages, and going on from one would lead through the
// page tree and the pages' contents.
bool is_page_node(QPDFObjectHandle o) {
  if (!o.isDictionary()) return false;
  QPDFObjectHandle type = o.getKey("/Type");
  return type.isName() && (type.getName() == "/Page" || type.getName() == "/Pages");
}

// Falls back to the raw bytes when the filters cannot be decoded, so that such a stream is still
// searched as it is stored.
std::string stream_text(QPDFObjectHandle stream) {
  try {
    auto data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    auto raw = stream.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  }
}

// The names of the destinations: the keys of the /Dests name tree and of
// the old-style /Dests dictionary.
std::set<std::string> destination_names(QPDFObjectHandle root) {
  std::set<std::string> names;
  QPDFObjectHandle tree = root.getKey("/Names");
  if (tree.isDictionary()) {
    for (const auto& pair : navigation::name_tree_entries(tree.getKey("/Dests"))) {
      names.insert(name_key_text(pair.first));
    }
  }
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary()) {
    // Drops the slash of the PDF name, so that /Intro and the string Intro are one name to the
    // renaming.
    for (const std::string& key : dests.getKeys()) names.insert(key.substr(1));
  }
  return names;
}

// Whether an action's /D names a destination of another document.
bool is_remote_action(QPDFObjectHandle dict) {
  QPDFObjectHandle s = dict.getKey("/S");
  return s.isName() && (s.getName() == "/GoToR" || s.getName() == "/GoToE");
}

// An attachment entry whose embedded file went: its /EF holds no stream.
bool lost_its_file(QPDFObjectHandle attachment) {
  if (!attachment.isDictionary()) return false;
  QPDFObjectHandle files = attachment.getKey("/EF");
  if (!files.isDictionary()) return false;
  // One stream left, under /F or /UF for instance, keeps the entry. An empty /EF counts as lost,
  // while an entry without /EF, which refers to an outside file, does not.
  for (auto [key, file] : files.ditems()) {
    if (file.isStream()) return false;
  }
  return true;
}

}  // namespace

// Keeps pointers to the document, the terms and the attachment reading, which must outlive this
// object.
CatalogCleaning::CatalogCleaning(QPDF& pdf, const TermRemoval& terms, const AttachmentReading& attachments)
    : pdf_(&pdf),
      terms_(&terms),
      attachments_(&attachments),
      destinations_(terms, destination_names(pdf.getRoot())) {}

void CatalogCleaning::clean_catalog(QPDFObjectHandle root) {
  for (const std::string& key : root.getKeys()) {
    bool kept = false;
    for (const char* k : kKeptCatalogKeys) kept = kept || key == k;
    if (!kept) root.removeKey(key);
  }
  // The actions and outline items past their bounds are refused before
  // anything is walked.
  actions_.actions(root.getKey("/OpenAction"));
  QPDFObjectHandle outline = root.getKey("/Outlines");
  if (outline.isDictionary()) {
    for (QPDFObjectHandle item : navigation::outline_items(outline)) actions_.actions(item.getKey("/A"));
  }
  // The old-style destination dictionary: its names are what links name.
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary() && !terms_->empty()) {
    // Collected apart first: written straight into dests, a new name equal to another entry's old
    // name would overwrite that entry. The dictionary itself is then refilled, so references to it
    // stay valid.
    QPDFObjectHandle renamed = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : dests.ditems()) renamed.replaceKey("/" + destinations_.renamed(key.substr(1)), value);
    for (const std::string& key : dests.getKeys()) dests.removeKey(key);
    for (const auto& [key, value] : renamed.ditems()) dests.replaceKey(key, value);
  }
  QPDFObjectHandle names = root.getKey("/Names");
  if (names.isDictionary() && !terms_->empty()) clean_name_trees(names);
  for (const std::string& key : root.getKeys()) {
    // A /Names dictionary belongs to clean_name_trees, and the page tree is not walked from here.
    if (key == "/Type" || key == "/Pages" || (key == "/Names" && names.isDictionary())) continue;
    auto cleaned = clean(root.getKey(key));
    if (!cleaned) {
      root.removeKey(key);
    } else if (!cleaned->isSameObjectAs(root.getKey(key))) {
      root.replaceKey(key, *cleaned);
    }
  }
}

bool CatalogCleaning::keep_link(QPDFObjectHandle annotation) {
  actions_.actions(annotation.getKey("/A"));
  // A URI with a term condemns the whole annotation; what is found below removes or replaces its
  // /A or /Dest and the annotation stays.
  if (is_uri_with_term(annotation.getKey("/A"))) return false;
  for (const char* key : {"/A", "/Dest"}) {
    if (!annotation.hasKey(key)) continue;
    QPDFObjectHandle value = annotation.getKey(key);
    // A name or string here refers to a destination and must follow its renaming; cleaned as
    // ordinary text it could stop matching the table.
    std::optional<QPDFObjectHandle> cleaned = std::string(key) == "/Dest" && (value.isName() || value.isString())
                                                  ? destination_reference(value)
                                                  : clean(value);
    if (!cleaned) {
      annotation.removeKey(key);
    } else if (!cleaned->isSameObjectAs(value)) {
      annotation.replaceKey(key, *cleaned);
    }
  }
  return true;
}

bool CatalogCleaning::keep_attachment(QPDFObjectHandle annotation) {
  QPDFObjectHandle attachment = annotation.getKey("/FS");
  std::optional<QPDFObjectHandle> cleaned = clean(attachment);
  // The dictionary can survive cleaning while the stream in its /EF was dropped, so both cases are
  // checked.
  if (!cleaned || lost_its_file(*cleaned)) {
    file_gone(attachment);
    return false;
  }
  if (!cleaned->isSameObjectAs(attachment)) annotation.replaceKey("/FS", *cleaned);
  return true;
}

bool CatalogCleaning::is_uri_with_term(QPDFObjectHandle action) const {
  if (!action.isDictionary()) return false;
  QPDFObjectHandle s = action.getKey("/S");
  if (!s.isName() || s.getName() != "/URI") return false;
  QPDFObjectHandle uri = action.getKey("/URI");
  return uri.isString() && (terms_->bytes_hold(uri.getStringValue()) || terms_->holds(uri.getUTF8Value()));
}

bool CatalogCleaning::stream_goes(QPDFObjectHandle stream) const {
  // /Type is optional on embedded files, so a stream found under an /EF counts as well. Attached
  // files are read by their format, other streams are searched by their bytes.
  const bool attached = embedded_.count(stream.getObjGen()) != 0 ||
                        stream.getDict().getKey("/Type").isNameAndEquals("/EmbeddedFile");
  if (!attached) return terms_->bytes_hold(stream_text(stream));
  if (terms_->empty()) return false;
  try {
    // A file whose data cannot be decoded cannot be read, and goes.
    const auto data = stream.getStreamData(qpdf_dl_all);
    return attachments_->must_go({data->getBuffer(), data->getSize()});
  } catch (const std::exception&) {
    return true;
  }
}

void CatalogCleaning::file_gone(QPDFObjectHandle file_dict) {
  // Kept by object number, an indirect file dictionary reached from both the name tree and an
  // annotation counts once; a direct one has no number and is merely counted.
  if (file_dict.isIndirect()) {
    gone_files_.insert(file_dict.getObjGen());
  } else {
    ++gone_direct_files_;
  }
}

QPDFObjectHandle CatalogCleaning::destination_reference(QPDFObjectHandle name) {
  const std::string text = name_key_text(name);
  const std::string renamed = destinations_.renamed(text);
  // The same object tells the caller that nothing changed. Otherwise the kind is kept, because
  // names are looked up in the old-style dictionary and strings in the name tree.
  if (renamed == text) return name;
  return name.isName() ? QPDFObjectHandle::newName("/" + renamed) : QPDFObjectHandle::newUnicodeString(renamed);
}

void CatalogCleaning::clean_name_trees(QPDFObjectHandle names) {
  // Marked as seen, so that a reference from elsewhere does not send the walk through these trees
  // as ordinary dictionaries, past the renaming.
  if (names.isIndirect()) seen_.insert(names.getObjGen());
  for (const std::string& key : names.getKeys()) {
    QPDFObjectHandle tree = names.getKey(key);
    if (!tree.isDictionary()) {
      names.removeKey(key);
      continue;
    }
    const auto pairs = navigation::name_tree_entries(tree);
    if (key == "/JavaScript") {
      for (const auto& pair : pairs) actions_.actions(pair.second);
    }
    // The destinations' names were renamed together once; every other
    // tree's names among themselves.
    std::optional<NameRenaming> own;
    if (key != "/Dests") {
      std::set<std::string> texts;
      for (const auto& pair : pairs) texts.insert(name_key_text(pair.first));
      own.emplace(*terms_, std::move(texts));
    }
    NameRenaming& renaming = own ? *own : destinations_;
    std::vector<navigation::NamedValue> kept;
    bool changed = false;
    for (auto [name, value] : pairs) {
      const std::string text = name_key_text(name);
      const std::string renamed = renaming.renamed(text);
      std::optional<QPDFObjectHandle> cleaned = clean(value);
      // An attached file that went takes its entry along: an entry
      // without its data is no attachment.
      if (!cleaned || cleaned->isNull() || (key == "/EmbeddedFiles" && lost_its_file(*cleaned))) {
        if (key == "/EmbeddedFiles") file_gone(value);
        changed = true;
        continue;
      }
      // A key that is not a string object is rewritten even when its text stays the same, since
      // name tree keys are strings.
      const bool same = renamed == text && name.isString();
      changed = changed || !same || !cleaned->isSameObjectAs(value);
      kept.emplace_back(same ? name.getStringValue() : QPDFObjectHandle::newUnicodeString(renamed).getStringValue(),
                        *cleaned);
    }
    // The pairs are a flat copy, so a new key, a replaced value or a dropped entry reaches the
    // document through a rewritten tree. Values changed in place need none.
    if (changed) names.replaceKey(key, navigation::write_name_tree(*pdf_, std::move(kept)));
  }
}

// The queue is empty on return, so lost_its_file can be asked about the result at once.
std::optional<QPDFObjectHandle> CatalogCleaning::clean(QPDFObjectHandle value) {
  std::optional<QPDFObjectHandle> result = meet(value);
  drain();
  return result;
}

// Gives nothing when the value must go, the same object when it stays or was changed in place, and
// a new object when the holder must store it instead. Containers are queued rather than entered,
// so deep nesting does not deepen the call stack.
std::optional<QPDFObjectHandle> CatalogCleaning::meet(QPDFObjectHandle value) {
  if (value.isIndirect()) {
    const QPDFObjGen og = value.getObjGen();
    // What went once goes wherever else it is referred to.
    if (dropped_.count(og) != 0) return std::nullopt;
    // A dropped object is in seen_ too, which is why dropped_ is asked first. Cycles, such as an
    // outline item's /Parent, end here.
    if (!seen_.insert(og).second) return value;
    if (is_page_node(value)) return value;
  }
  if (value.isString()) {
    const std::string text = value.getUTF8Value();
    const std::string cleaned = terms_->without_terms(text);
    if (cleaned == text) return value;
    QPDFObjectHandle replacement = QPDFObjectHandle::newUnicodeString(cleaned);
    if (!value.isIndirect()) return replacement;
    // Replaced under its object number, so that its other references get the cleaned text as well
    // and the holder needs no change.
    pdf_->replaceObject(value.getObjGen(), replacement);
    return value;
  }
  // Decided before anything is queued, so that a URI action with a term goes whole instead of
  // having its string cleaned.
  const bool goes = value.isStream() ? stream_goes(value) : is_uri_with_term(value);
  if (goes) {
    if (value.isIndirect()) dropped_.insert(value.getObjGen());
    return std::nullopt;
  }
  if (value.isStream()) {
    // A stream that stays keeps its data, which was searched just above; its dictionary is still
    // to be cleaned.
    todo_.push_back(value.getDict());
  } else if (value.isArray() || value.isDictionary()) {
    todo_.push_back(value);
  }
  return value;
}

void CatalogCleaning::drain() {
  while (!todo_.empty()) {
    // Taken off before cleaning, because meet pushes onto the same stack.
    QPDFObjectHandle container = todo_.back();
    todo_.pop_back();
    if (container.isArray()) {
      clean_array(container);
    } else {
      clean_dictionary(container);
    }
  }
}

void CatalogCleaning::clean_array(QPDFObjectHandle array) {
  for (int i = 0; i < array.getArrayNItems(); ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    auto cleaned = meet(item);
    // Taken out as null, so that the pairs of a name tree stay pairs.
    if (!cleaned) {
      array.setArrayItem(i, QPDFObjectHandle::newNull());
    } else if (!cleaned->isSameObjectAs(item)) {
      array.setArrayItem(i, *cleaned);
    }
  }
}

void CatalogCleaning::clean_dictionary(QPDFObjectHandle dict) {
  // An outline item's structure element would carry the structure tree,
  // which is not kept.
  dict.removeKey("/SE");
  for (const std::string& key : dict.getKeys()) {
    QPDFObjectHandle item = dict.getKey(key);
    // Noted before meet reaches these streams, so that stream_goes knows them as attached files.
    if (key == "/EF" && item.isDictionary()) {
      for (auto [name, file] : item.ditems()) {
        if (file.isStream()) embedded_.insert(file.getObjGen());
      }
    }
    std::optional<QPDFObjectHandle> cleaned;
    // The /D of a remote action names a destination in another document, which is not renamed, so
    // it is cleaned as plain text. Explicit destination arrays go through meet, which stops at
    // their page.
    if ((key == "/Dest" || (key == "/D" && !is_remote_action(dict))) && (item.isName() || item.isString())) {
      cleaned = destination_reference(item);
    } else {
      cleaned = meet(item);
    }
    if (!cleaned) {
      dict.removeKey(key);
    } else if (!cleaned->isSameObjectAs(item)) {
      dict.replaceKey(key, *cleaned);
    }
  }
}

}  // namespace folvane::redact
