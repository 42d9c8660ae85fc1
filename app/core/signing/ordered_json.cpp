/*
 * Writes a tree of JSON values as compact UTF-8 text, with object members in the order they were
 * added. write() visits the variant and calls itself for nested arrays and objects, with all
 * levels appending to the one buffer that compact() returns. Strings and member names share
 * writeString, and real numbers go through realNumberText.
 */
#include "core/signing/ordered_json.h"

#include <charconv>
#include <cmath>

namespace folvane::app {
namespace {

void writeString(QByteArray& out, const QString& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append('"');
  const QByteArray utf8 = text.toUtf8();
  for (const char c : utf8) {
    // Bytes of multi-byte characters are 0x80 or higher; as a signed char they could be negative
    // and pass for control characters below.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (u < 0x20) {
          out.append("\\u00");
          out.append(kHex[u >> 4]);
          out.append(kHex[u & 0xF]);
        } else {
          out.append(c);
        }
    }
  }
  out.append('"');
}

}  // namespace

// The value must already be an object, otherwise std::get throws std::bad_variant_access. A
// repeated key is not merged: both members are written, and find() returns the first.
OrderedJson& OrderedJson::add(const QString& key, OrderedJson value) {
  std::get<Members>(_value).emplace_back(key, std::move(value));
  return *this;
}

OrderedJson& OrderedJson::append(OrderedJson value) {
  std::get<Elements>(_value).push_back(std::move(value));
  return *this;
}

// The pointer refers into the member list, so a later add() to this object can make it dangle.
const OrderedJson* OrderedJson::find(const QString& key) const {
  for (const auto& [name, value] : members()) {
    if (name == key) return &value;
  }
  return nullptr;
}

QByteArray OrderedJson::compact() const {
  QByteArray out;
  write(out);
  return out;
}

void OrderedJson::write(QByteArray& out) const {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.append("null");
        } else if constexpr (std::is_same_v<T, bool>) {
          out.append(v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, qint64>) {
          out.append(QByteArray::number(v));
        } else if constexpr (std::is_same_v<T, double>) {
          out.append(realNumberText(v));
        } else if constexpr (std::is_same_v<T, QString>) {
          writeString(out, v);
        } else if constexpr (std::is_same_v<T, Elements>) {
          out.append('[');
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out.append(',');
            v[i].write(out);
          }
          out.append(']');
        } else {
          out.append('{');
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out.append(',');
            writeString(out, v[i].first);
            out.append(':');
            v[i].second.write(out);
          }
          out.append('}');
        }
      },
      _value);
}

QByteArray realNumberText(double value) {
  // JSON has no infinity or NaN; such a value never comes from page fractions.
  if (!std::isfinite(value)) return QByteArrayLiteral("null");
  if (value == 0) value = 0;  // no "-0.0"
  // Fixed notation can be long: the largest double has 309 digits before the point.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  QByteArray text(buffer, error == std::errc() ? end - buffer : 0);
  // to_chars writes 3.0 as "3", which would read as an integer, so it becomes "3.0".
  if (!text.contains('.')) text.append(".0");
  return text;
}

}  // namespace folvane::app
