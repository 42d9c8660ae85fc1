// The eight document-information values of a PDF (/Info), and the rules
// every reader and the properties edit apply to them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "folvane/bridge/records.h"

namespace folvane::meta {

// In /Info key order.
enum class InfoField : std::size_t { Title, Author, Subject, Keywords, Creator, Producer, CreationDate, ModDate };

inline constexpr std::size_t kInfoFieldCount = 8;
// The /Info keys, which are also PDFium's information tags.
inline constexpr std::array<std::string_view, kInfoFieldCount> kInfoKeys = {
    "Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate"};

// The product's display name, written where PDFium would name itself.
inline constexpr std::string_view kProductName = "Folvane";

struct InfoRecord {
  std::array<std::optional<std::string>, kInfoFieldCount> values;

  std::optional<std::string>& operator[](InfoField f) { return values[static_cast<std::size_t>(f)]; }
  const std::optional<std::string>& operator[](InfoField f) const { return values[static_cast<std::size_t>(f)]; }
  // Field by field; absent equals only absent, texts byte for byte.
  bool operator==(const InfoRecord&) const = default;
};

// A value as PDFium or the user gives it: trimmed of white space at both
// ends, an empty result absent.
std::optional<std::string> info_value(std::string_view text);

// When Creator or Producer reads "pdfium" (trimmed, any ASCII case), both
// become the product's name where they are absent or name PDFium; all other
// values stay as they are.
InfoRecord normalise_producer(const InfoRecord& record);

// The properties as the bridge reports them, the dates as display text.
bridge::PdfMetadata to_pdf_metadata(const InfoRecord& record, bool editable);

// The record after the user's edit of the six editable values (each trimmed;
// absent or blank clears), with ModDate set to `mod_date` (the PDF date of
// now); nothing when the six values equal the current ones.
std::optional<InfoRecord> apply_metadata_edit(const InfoRecord& current, const bridge::PdfMetadataEdit& edit,
                                              std::string_view mod_date);

}  // namespace folvane::meta
