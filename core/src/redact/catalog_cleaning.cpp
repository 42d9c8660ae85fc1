#include "redact/catalog_cleaning.h"

#include <array>
#include <string>

namespace folvane::redact {
namespace {

constexpr std::array<const char*, 12> kKeptCatalogKeys = {
    "/Type",     "/Pages",      "/Outlines",   "/Names",
    "/Dests",    "/PageLabels", "/OpenAction", "/PageMode",
    "/PageLayout", "/ViewerPreferences", "/Lang", "/MarkInfo"};

bool is_page_node(QPDFObjectHandle o) {
  if (!o.isDictionary()) return false;
  QPDFObjectHandle type = o.getKey("/Type");
  return type.isName() && (type.getName() == "/Page" || type.getName() == "/Pages");
}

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
    for (const auto& pair : name_tree_pairs(tree.getKey("/Dests"))) names.insert(name_key_text(pair.first));
  }
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary()) {
    for (const std::string& key : dests.getKeys()) names.insert(key.substr(1));
  }
  return names;
}

// Whether an action's /D names a destination of another document.
bool is_remote_action(QPDFObjectHandle dict) {
  QPDFObjectHandle s = dict.getKey("/S");
  return s.isName() && (s.getName() == "/GoToR" || s.getName() == "/GoToE");
}

}  // namespace

CatalogCleaning::CatalogCleaning(QPDF& pdf, const TermRemoval& terms)
    : pdf_(&pdf), terms_(&terms), destinations_(terms, destination_names(pdf.getRoot())) {}

void CatalogCleaning::clean_catalog(QPDFObjectHandle root) {
  for (const std::string& key : root.getKeys()) {
    bool kept = false;
    for (const char* k : kKeptCatalogKeys) kept = kept || key == k;
    if (!kept) root.removeKey(key);
  }
  // The old-style destination dictionary: its names are what links name.
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary() && !terms_->empty()) {
    QPDFObjectHandle renamed = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : dests.ditems()) renamed.replaceKey("/" + destinations_.renamed(key.substr(1)), value);
    for (const std::string& key : dests.getKeys()) dests.removeKey(key);
    for (const auto& [key, value] : renamed.ditems()) dests.replaceKey(key, value);
  }
  QPDFObjectHandle names = root.getKey("/Names");
  if (names.isDictionary() && !terms_->empty()) clean_name_trees(names);
  for (const std::string& key : root.getKeys()) {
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
  if (is_uri_with_term(annotation.getKey("/A"))) return false;
  for (const char* key : {"/A", "/Dest"}) {
    if (!annotation.hasKey(key)) continue;
    QPDFObjectHandle value = annotation.getKey(key);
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

bool CatalogCleaning::is_uri_with_term(QPDFObjectHandle action) const {
  if (!action.isDictionary()) return false;
  QPDFObjectHandle s = action.getKey("/S");
  if (!s.isName() || s.getName() != "/URI") return false;
  QPDFObjectHandle uri = action.getKey("/URI");
  return uri.isString() && (terms_->bytes_hold(uri.getStringValue()) || terms_->holds(uri.getUTF8Value()));
}

QPDFObjectHandle CatalogCleaning::destination_reference(QPDFObjectHandle name) {
  const std::string text = name_key_text(name);
  const std::string renamed = destinations_.renamed(text);
  if (renamed == text) return name;
  return name.isName() ? QPDFObjectHandle::newName("/" + renamed) : QPDFObjectHandle::newUnicodeString(renamed);
}

void CatalogCleaning::clean_name_trees(QPDFObjectHandle names) {
  if (names.isIndirect()) seen_.insert(names.getObjGen());
  for (const std::string& key : names.getKeys()) {
    QPDFObjectHandle tree = names.getKey(key);
    if (!tree.isDictionary()) {
      names.removeKey(key);
      continue;
    }
    const auto pairs = name_tree_pairs(tree);
    std::set<std::string> texts;
    for (const auto& pair : pairs) texts.insert(name_key_text(pair.first));
    NameRenaming own(*terms_, texts);
    NameRenaming& renaming = key == "/Dests" ? destinations_ : own;
    std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> kept;
    bool changed = false;
    for (auto [name, value] : pairs) {
      const std::string text = name_key_text(name);
      const std::string renamed = renaming.renamed(text);
      std::optional<QPDFObjectHandle> cleaned = clean(value);
      if (!cleaned || cleaned->isNull()) {
        changed = true;
        continue;
      }
      const bool same = renamed == text && name.isString();
      changed = changed || !same || !cleaned->isSameObjectAs(value);
      kept.emplace_back(same ? name : QPDFObjectHandle::newUnicodeString(renamed), *cleaned);
    }
    if (changed) names.replaceKey(key, new_name_tree(*pdf_, std::move(kept)));
  }
}

std::optional<QPDFObjectHandle> CatalogCleaning::clean(QPDFObjectHandle value) {
  if (value.isIndirect()) {
    if (!seen_.insert(value.getObjGen()).second) return value;
    if (is_page_node(value)) return value;
  }
  if (value.isString()) {
    const std::string text = value.getUTF8Value();
    const std::string cleaned = terms_->without_terms(text);
    if (cleaned == text) return value;
    QPDFObjectHandle replacement = QPDFObjectHandle::newUnicodeString(cleaned);
    if (!value.isIndirect()) return replacement;
    pdf_->replaceObject(value.getObjGen(), replacement);
    return value;
  }
  if (value.isArray()) {
    for (int i = 0; i < value.getArrayNItems(); ++i) {
      QPDFObjectHandle item = value.getArrayItem(i);
      auto cleaned = clean(item);
      // Taken out as null, so that the pairs of a name tree stay pairs.
      if (!cleaned) {
        value.setArrayItem(i, QPDFObjectHandle::newNull());
      } else if (!cleaned->isSameObjectAs(item)) {
        value.setArrayItem(i, *cleaned);
      }
    }
    return value;
  }
  if (value.isStream()) {
    if (terms_->bytes_hold(stream_text(value))) return std::nullopt;
    clean_dictionary(value.getDict());
    return value;
  }
  if (value.isDictionary()) return clean_dictionary(value);
  return value;
}

std::optional<QPDFObjectHandle> CatalogCleaning::clean_dictionary(QPDFObjectHandle dict) {
  if (is_uri_with_term(dict)) return std::nullopt;
  // An outline item's structure element would carry the structure tree,
  // which is not kept.
  dict.removeKey("/SE");
  for (const std::string& key : dict.getKeys()) {
    QPDFObjectHandle item = dict.getKey(key);
    std::optional<QPDFObjectHandle> cleaned;
    if ((key == "/Dest" || (key == "/D" && !is_remote_action(dict))) && (item.isName() || item.isString())) {
      cleaned = destination_reference(item);
    } else {
      cleaned = clean(item);
    }
    if (!cleaned) {
      dict.removeKey(key);
    } else if (!cleaned->isSameObjectAs(item)) {
      dict.replaceKey(key, *cleaned);
    }
  }
  return dict;
}

}  // namespace folvane::redact
