// The file of a document rebuilt after redaction: the redacted document as
// PDFium wrote it, cleaned with qpdf of what the pages no longer use and of
// what could still hold a redacted word, and written anew.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/result.h"
#include "folvane/bridge/types.h"
#include "meta/info_record.h"
#include "redact/attachment_reading.h"
#include "redact/redacted_word.h"

class QPDF;

namespace folvane::redact {

// The start of the text a rebuild is refused with.
inline constexpr const char* kCleanFailed = "het herbouwde document kan niet worden opgeschoond";

// The security of the document before the rebuild: its loaded bytes and the
// password it was opened with (kept in memory only, never logged).
struct KeptProtection {
  std::span<const std::uint8_t> source;
  std::string password;
};

// The cleaned file, and how many attached files went from it.
struct RebuiltFile {
  bridge::Bytes bytes;
  std::size_t attachments_gone = 0;
};

// The page tree becomes one node over every page (inherited attributes
// pushed down to the pages). Every page loses /Thumb, /PieceInfo and
// /Metadata, and every XObject it draws /PieceInfo, /Metadata and pdfTeX's
// /PTEX.* keys; a Popup whose /Parent is not in its page's /Annots goes; an
// /IRT, /Popup or /Parent (but a widget's, its field) that points outside
// the page's /Annots is dropped, so what it pointed to is not written; a
// link goes when its URI holds a term, a file attachment when its file
// must go (AttachmentReading, with `pdf_text` for attached PDFs). The
// catalog keeps its outlines, name trees, destinations, page labels, open
// action, viewer settings, language, mark information and form (the fields
// still on the pages, prune_form), cleaned of the terms (CatalogCleaning;
// a structure past its bound is refused with its Dutch description); a
// catalog that had XMP gets a packet made from `info`, which is also the
// file's /Info. The trailer keeps /Root, /Info, /ID and /Encrypt, and only
// objects reachable from it are written. Protected: written with the old
// file's encryption parameters; otherwise unencrypted.
// `password` opens `redacted`; `terms` come from significant_terms.
engine::Result<RebuiltFile> clean_rebuilt_file(const bridge::Bytes& redacted,
                                               const std::optional<std::string>& password,
                                               const std::optional<KeptProtection>& protection,
                                               const meta::InfoRecord& info,
                                               const std::vector<RedactedTerm>& terms, const PdfPagesText& pdf_text);

// The same for a file qpdf has read already (of about `size` bytes); `pdf`
// is cleaned in place.
engine::Result<RebuiltFile> clean_read_file(QPDF& pdf, std::size_t size,
                                            const std::optional<KeptProtection>& protection,
                                            const meta::InfoRecord& info, const std::vector<RedactedTerm>& terms,
                                            const PdfPagesText& pdf_text);

}  // namespace folvane::redact
