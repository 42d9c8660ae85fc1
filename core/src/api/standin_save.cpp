// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<u32> pdf_add_recognized_text(u32, u32, List<PdfRecognizedText>) { return unavailable(); }
Outcome<PdfLock> pdf_adopt_signatures(u32, Bytes) { return unavailable(); }
Outcome<PdfMetadata> pdf_get_metadata(u32) { return unavailable(); }
Outcome<PdfLockInfo> pdf_inspect_lock(Bytes) { return unavailable(); }
Outcome<bool> pdf_page_needs_ocr(u32, u32) { return unavailable(); }
Outcome<Unit> pdf_save(u32, Str) { return unavailable(); }
Outcome<Bytes> pdf_save_bytes(u32) { return unavailable(); }
Outcome<Bytes> pdf_save_bytes_locked(u32, PdfLock) { return unavailable(); }
Outcome<Unit> pdf_save_locked(u32, Str, PdfLock) { return unavailable(); }
Outcome<PdfMetadata> pdf_set_metadata(u32, PdfMetadataEdit) { return unavailable(); }

}  // namespace folvane::api
