// An XMP metadata packet made from the document information alone, for a
// document whose old packet may not be carried over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "meta/info_record.h"

namespace folvane::meta {

// A PDF date (D:YYYYMMDDHHmmSSOHH'mm', any tail missing) as an XMP date;
// absent when it does not start with a four-digit year.
std::optional<std::string> xmp_date(std::string_view pdf_date);

// The packet: dc:title, dc:creator, dc:description, pdf:Keywords,
// xmp:CreatorTool, pdf:Producer, xmp:CreateDate and xmp:ModifyDate for the
// values present, XML-escaped.
std::string xmp_packet(const InfoRecord& info);

}  // namespace folvane::meta
