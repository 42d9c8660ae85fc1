// The file of a document rebuilt after redaction, cleaned of what PDFium's
// page copy brings along: PDFium cannot remove keys, so the copy is written,
// cleaned here with qpdf, and loaded again.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/result.h"
#include "folvane/bridge/types.h"
#include "meta/info_record.h"

namespace folvane::redact {

// The security of the document before the rebuild: its loaded bytes and the
// password it was opened with (kept in memory only, never logged).
struct KeptProtection {
  std::span<const std::uint8_t> source;
  std::string password;
};

// Every page loses /Thumb, /PieceInfo and /Metadata; a Popup whose /Parent
// is not in its page's /Annots goes; an /IRT, /Popup or /Parent that points
// outside the page's /Annots is dropped, so what it pointed to is not
// written. Only objects reachable from the trailer are written.
// Unprotected: the file has no /Info (the information travels as the
// document's snapshot). Protected: the file is written with the old file's
// encryption parameters and `info` as its /Info.
engine::Result<bridge::Bytes> clean_rebuilt_file(const bridge::Bytes& rebuilt,
                                                 const std::optional<KeptProtection>& protection,
                                                 const meta::InfoRecord& info);

}  // namespace folvane::redact
