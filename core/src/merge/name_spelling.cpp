#include "merge/name_spelling.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace folvane::merge {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool writes_hash_as_it_stands() {
  static const bool raw = QPDFObjectHandle::newName("/a#b").unparse() == "/a#b";
  return raw;
}

}  // namespace

std::string name_of_token(const std::string& token) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '#' && i + 2 < token.size() && hex_digit(token[i + 1]) >= 0 && hex_digit(token[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(token[i + 1]) * 16 + hex_digit(token[i + 2]));
      i += 2;
    } else {
      out += token[i];
    }
  }
  return out;
}

std::string name_token(const std::string& name) {
  static const char* const kDelimiters = "()<>[]{}/%#";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (std::size_t i = name.empty() || name[0] != '/' ? 0 : 1; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x21 || c > 0x7e || std::strchr(kDelimiters, static_cast<char>(c)) != nullptr) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void spell_names_for_writing(QPDF& pdf) {
  if (!writes_hash_as_it_stands()) return;
  // The names made here: a direct container reached twice is left as it is
  // the second time.
  std::set<std::string> made;
  const auto respelled = [&made](const std::string& name) -> std::optional<std::string> {
    if (name.find('#') == std::string::npos || made.count(name) != 0) return std::nullopt;
    std::string out;
    for (char c : name) out += c == '#' ? std::string("#23") : std::string(1, c);
    made.insert(out);
    return out;
  };
  // Every container of the file, by a list of work.
  std::vector<QPDFObjectHandle> todo = pdf.getAllObjects();
  todo.push_back(pdf.getTrailer());
  while (!todo.empty()) {
    QPDFObjectHandle item = todo.back();
    todo.pop_back();
    if (item.isStream()) item = item.getDict();
    // A value's new name, if it is a name to respell; containers in it are
    // queued (indirect ones are listed already).
    const auto new_value = [&](QPDFObjectHandle value) -> std::optional<QPDFObjectHandle> {
      if (value.isIndirect()) return std::nullopt;
      if (value.isArray() || value.isDictionary()) todo.push_back(value);
      if (!value.isName()) return std::nullopt;
      const std::optional<std::string> name = respelled(value.getName());
      return name ? std::optional(QPDFObjectHandle::newName(*name)) : std::nullopt;
    };
    if (item.isArray()) {
      const int n = item.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        if (auto value = new_value(item.getArrayItem(i))) item.setArrayItem(i, *value);
      }
    } else if (item.isDictionary()) {
      for (const std::string& key : item.getKeys()) {
        QPDFObjectHandle value = item.getKey(key);
        const std::optional<QPDFObjectHandle> changed = new_value(value);
        if (const std::optional<std::string> new_key = respelled(key)) {
          item.removeKey(key);
          item.replaceKey(*new_key, changed.value_or(value));
        } else if (changed) {
          item.replaceKey(key, *changed);
        }
      }
    }
  }
}

}  // namespace folvane::merge
