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

}  // namespace

void CatalogCleaning::clean_catalog(QPDFObjectHandle root) {
  for (const std::string& key : root.getKeys()) {
    bool kept = false;
    for (const char* k : kKeptCatalogKeys) kept = kept || key == k;
    if (!kept) root.removeKey(key);
  }
  // The old-style destination dictionary: its names are what links name.
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary() && !terms_->empty()) {
    for (const std::string& key : dests.getKeys()) {
      QPDFObjectHandle renamed = clean_destination_name(QPDFObjectHandle::newName(key));
      if (renamed.getName() == key) continue;
      QPDFObjectHandle value = dests.getKey(key);
      dests.removeKey(key);
      dests.replaceKey(renamed.getName(), value);
    }
  }
  for (const std::string& key : root.getKeys()) {
    if (key == "/Type" || key == "/Pages") continue;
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
    std::optional<QPDFObjectHandle> cleaned =
        std::string(key) == "/Dest" && value.isName() ? clean_destination_name(value) : clean(value);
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

QPDFObjectHandle CatalogCleaning::clean_destination_name(QPDFObjectHandle name) const {
  const std::string text = name.getName().substr(1);
  if (!terms_->holds(text)) return name;
  return QPDFObjectHandle::newName("/" + terms_->without_terms(text));
}

std::optional<QPDFObjectHandle> CatalogCleaning::clean(QPDFObjectHandle value) {
  if (value.isIndirect()) {
    if (!seen_.insert(value.getObjGen()).second) return value;
    if (is_page_node(value)) return value;
  }
  if (value.isString()) {
    const std::string text = value.getUTF8Value();
    if (!terms_->holds(text) && !terms_->bytes_hold(value.getStringValue())) return value;
    QPDFObjectHandle replacement = QPDFObjectHandle::newUnicodeString(terms_->without_terms(text));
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
    if ((key == "/Dest" || key == "/D") && item.isName()) {
      cleaned = clean_destination_name(item);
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
