// The bridge records and enums as the application uses them: the shared
// records of the core (same fields, same order), their text and hash, and
// conversions between their UTF-8 texts and QString.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "folvane/bridge/records.h"

namespace folvane::app {

using bridge::PdfBlockEditResult;
using bridge::PdfBlockPlacement;
using bridge::PdfCertificate;
using bridge::PdfComment;
using bridge::PdfCompressed;
using bridge::PdfCompressLevel;
using bridge::PdfDocumentInfo;
using bridge::PdfFallbackFont;
using bridge::PdfFieldKind;
using bridge::PdfFontMatch;
using bridge::PdfInkStroke;
using bridge::PdfLineLayout;
using bridge::PdfLock;
using bridge::PdfLockInfo;
using bridge::PdfMetadata;
using bridge::PdfMetadataEdit;
using bridge::PdfNewField;
using bridge::PdfNormRect;
using bridge::PdfPageSize;
using bridge::PdfRedaction;
using bridge::PdfRendered;
using bridge::PdfSearchHit;
using bridge::PdfSignatureCheck;
using bridge::PdfSignatureInfo;
using bridge::PdfSignatureState;
using bridge::PdfSignerTrust;
using bridge::PdfSignRequest;
using bridge::PdfTextBlock;
using bridge::PdfTextHit;
using bridge::PdfTextItem;
using bridge::PdfTextSelection;

// The text form of an enum value: "PdfLock.sealed".
QString enumText(PdfLock value);
QString enumText(PdfCompressLevel value);
QString enumText(PdfFieldKind value);

// Texts in records are UTF-8.
inline QString fromWire(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::optional<QString> fromWire(const std::optional<std::string>& utf8) {
  if (!utf8) return std::nullopt;
  return fromWire(*utf8);
}
inline std::string toWire(const QString& text) { return text.toStdString(); }
inline std::optional<std::string> toWire(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return toWire(*text);
}

}  // namespace folvane::app

namespace folvane::bridge {

// Records compare by value (operator== over their fields); equal records hash
// alike, so they serve as keys of QHash and QSet.
template <class T>
std::size_t hashValue(const T& value, std::size_t seed);

template <class T>
std::size_t hashValue(const std::vector<T>& values, std::size_t seed) {
  seed = qHash(values.size(), seed);
  for (const auto& v : values) seed = hashValue(v, seed);
  return seed;
}

template <class T>
std::size_t hashValue(const std::optional<T>& value, std::size_t seed) {
  return value ? hashValue(*value, qHash(1, seed)) : qHash(0, seed);
}

template <class T>
std::size_t hashValue(const T& value, std::size_t seed) {
  if constexpr (std::is_enum_v<T>) {
    return qHash(static_cast<std::underlying_type_t<T>>(value), seed);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return qHash(QByteArrayView(value.data(), static_cast<qsizetype>(value.size())), seed);
  } else if constexpr (std::is_same_v<T, bool>) {
    return qHash(value ? 1 : 0, seed);
  } else if constexpr (std::is_floating_point_v<T>) {
    return qHash(value == 0 ? T(0) : value, seed);  // 0.0 and -0.0 are equal
  } else if constexpr (std::is_arithmetic_v<T>) {
    return qHash(value, seed);
  } else {
    std::apply([&](const auto&... field) { ((seed = hashValue(field, seed)), ...); }, value.fields());
    return seed;
  }
}

template <class R>
  requires requires(const R& r) { r.fields(); }
std::size_t qHash(const R& record, std::size_t seed) {
  return hashValue(record, seed);
}

}  // namespace folvane::bridge
