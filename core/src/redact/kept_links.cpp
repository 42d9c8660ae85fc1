#include "redact/kept_links.h"

#include <algorithm>
#include <string>
#include <vector>

#include "comments/comment_annotations.h"
#include "util/utf16le_text.h"

namespace folvane::redact {
namespace {

// PDFium's action types (FPDFAction_GetType).
constexpr unsigned long kGoTo = 1, kRemoteGoTo = 2, kUri = 3, kLaunch = 4, kEmbeddedGoTo = 5;

// The bytes PDFium writes into a buffer it is asked the size of first.
template <class Read>
std::string read_bytes(Read read) {
  const unsigned long length = read(nullptr, 0);
  if (length == 0 || length > (1ul << 24)) return {};
  std::string buffer(length, '\0');
  const unsigned long got = read(buffer.data(), length);
  buffer.resize(std::min(got, length));
  return buffer;
}

// A NUL-terminated byte or UTF-8 string.
template <class Read>
std::string read_string(Read read) {
  std::string text = read_bytes(read);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Whether an appearance stream of the annotation shows text or draws an
// XObject (whose text is not looked into here).
bool appearance_draws_text(const pdfium::Pdfium& api, pdfium::FPDF_ANNOTATION annot) {
  for (int mode = 0; mode < 3; ++mode) {
    const std::string raw = read_bytes([&](void* buffer, unsigned long length) {
      return api.FPDFAnnot_GetAP(annot, mode, static_cast<pdfium::FPDF_WCHAR*>(buffer), length);
    });
    const std::string content = util::pdfium_text_to_utf8(raw.data(), raw.size());
    for (const char* op : {"Tj", "TJ", "'", "\"", "Do"}) {
      if (content.find(op) != std::string::npos) return true;
    }
  }
  return false;
}

bool address_holds(const TermRemoval& terms, const std::string& address) {
  return terms.bytes_hold(address) || terms.holds(address);
}

}  // namespace

bool stays_over_mark(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_ANNOTATION annot,
                     const TermRemoval& terms) {
  if (api.FPDFAnnot_GetSubtype(annot) != pdfium::FPDF_ANNOT_LINK) return false;
  if (terms.holds(comments::annotation_text(api, annot, "Contents")) || appearance_draws_text(api, annot)) {
    return false;
  }
  pdfium::FPDF_LINK link = api.FPDFAnnot_GetLink(annot);
  pdfium::FPDF_ACTION action = link ? api.FPDFLink_GetAction(link) : nullptr;
  if (!action) return true;  // a destination of its own
  switch (api.FPDFAction_GetType(action)) {
    case kGoTo:
      return true;
    case kUri:
      return !address_holds(terms, read_string([&](void* buffer, unsigned long length) {
        return api.FPDFAction_GetURIPath(document, action, buffer, length);
      }));
    case kRemoteGoTo:
    case kLaunch:
    case kEmbeddedGoTo:
      return !address_holds(terms, read_string([&](void* buffer, unsigned long length) {
        return api.FPDFAction_GetFilePath(action, buffer, length);
      }));
    default:
      // An action whose address cannot be read here (a script, a form's
      // submission) goes.
      return false;
  }
}

}  // namespace folvane::redact
