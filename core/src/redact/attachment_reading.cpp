#include "redact/attachment_reading.h"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <vector>

#include "util/packed_file.h"
#include "util/plain_text.h"
#include "util/rtf_text.h"
#include "util/utf16le_text.h"
#include "util/zip_archive.h"

namespace folvane::redact {
namespace {

// Files inside files (a PDF in an archive in a PDF) are read this deep.
constexpr int kMaxDepth = 4;
// What one archive or packed file may unpack to.
constexpr std::uint64_t kMaxUnpacked = std::uint64_t{256} << 20;
// Text is searched in pieces of this many bytes, each reaching this far
// into the next.
constexpr std::size_t kPiece = std::size_t{1} << 20, kOverlap = 4096;

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string_view text_of(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

bool is_pdf(std::span<const std::uint8_t> data) {
  const std::string_view head = text_of(data.first(std::min<std::size_t>(data.size(), 1024)));
  return head.find("%PDF-") != std::string_view::npos;
}

// Markup without its tags: the text of elements that follow each other
// runs together.
std::string without_tags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_tag = false;
  for (char c : text) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

AttachmentReading::AttachmentReading(const TermRemoval& terms, PdfPagesText pdf_text)
    : terms_(&terms), pdf_text_(std::move(pdf_text)) {}

bool AttachmentReading::must_go(std::span<const std::uint8_t> data, int depth, bool archived) const {
  if (terms_->empty()) return false;
  if (depth > kMaxDepth) return true;
  if (is_pdf(data)) return pdf_must_go(data, depth);
  if (util::looks_like_zip(data)) return zip_must_go(data, depth);
  if (const util::Packing packing = util::packing_of(data); packing != util::Packing::none) {
    // A packed file that does not unpack, or would unpack to more than
    // an archive may, cannot be read.
    const std::optional<std::string> inner = util::unpacked(data, packing, kMaxUnpacked);
    return !inner || must_go(bytes_of(*inner), depth + 1, archived);
  }
  if (text_holds(text_of(data))) return true;
  if (util::looks_like_rtf(data)) return text_holds(util::rtf_text(text_of(data)));
  // UTF-16 in either byte order; a byte order mark reads as a character
  // that holds nothing.
  if (text_holds(util::utf16le_to_utf8(data.data(), data.size())) ||
      text_holds(util::utf16be_to_utf8(data.data(), data.size()))) {
    return true;
  }
  // Text in a single-byte code page. A file that is no text at all is
  // one whose words cannot be read here: it goes, unless it is a part of
  // an archive read here (a picture in an office document), which is
  // searched by its bytes only.
  if (!util::reads_as_text(data)) return !archived;
  const bool high = std::any_of(data.begin(), data.end(), [](std::uint8_t b) { return b >= 0x80; });
  return high && text_holds(util::windows1252_to_utf8(text_of(data)));
}

bool AttachmentReading::text_holds(std::string_view text) const {
  if (terms_->bytes_hold(text) || searched_text_holds(text)) return true;
  if (text.find('<') == std::string_view::npos) return false;
  const std::string plain = without_tags(text);
  return terms_->bytes_hold(plain) || searched_text_holds(plain);
}

bool AttachmentReading::searched_text_holds(std::string_view text) const {
  // The search takes four bytes a character and more: a large file is
  // searched a piece at a time, the pieces overlapping by more than any
  // word is long.
  for (std::size_t from = 0;; from += kPiece) {
    if (terms_->holds(text.substr(from, kPiece + kOverlap))) return true;
    if (text.size() - from <= kPiece + kOverlap) return false;
  }
}

bool AttachmentReading::zip_must_go(std::span<const std::uint8_t> data, int depth) const {
  const auto entries = util::zip_entries(data, kMaxUnpacked);
  if (!entries) return true;
  return std::any_of(entries->begin(), entries->end(), [&](const util::ZipEntry& entry) {
    return terms_->bytes_hold(entry.name) || must_go(bytes_of(entry.data), depth + 1, true);
  });
}

bool AttachmentReading::pdf_must_go(std::span<const std::uint8_t> data, int depth) const {
  const std::optional<std::string> pages = pdf_text_ ? pdf_text_(data) : std::nullopt;
  if (!pages || text_holds(*pages)) return true;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("bijlage", reinterpret_cast<const char*>(data.data()), data.size());
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
      // The object's strings and names, and those of the values held in it.
      std::vector<QPDFObjectHandle> todo{object.isStream() ? object.getDict() : object};
      while (!todo.empty()) {
        QPDFObjectHandle value = todo.back();
        todo.pop_back();
        if (value.isString()) {
          if (terms_->bytes_hold(value.getStringValue()) || text_holds(value.getUTF8Value())) return true;
        } else if (value.isName()) {
          if (terms_->bytes_hold(value.getName())) return true;
        } else if (value.isArray() && !value.isIndirect()) {
          for (QPDFObjectHandle item : value.aitems()) todo.push_back(item);
        } else if (value.isDictionary() && (!value.isIndirect() || value.isSameObjectAs(object))) {
          for (auto [key, item] : value.ditems()) {
            if (terms_->bytes_hold(key)) return true;
            todo.push_back(item);
          }
        } else if (value.isIndirect() && value.isSameObjectAs(object) && value.isArray()) {
          for (QPDFObjectHandle item : value.aitems()) todo.push_back(item);
        }
      }
      if (!object.isStream()) continue;
      std::shared_ptr<Buffer> decoded;
      try {
        decoded = object.getStreamData(qpdf_dl_all);
      } catch (const std::exception&) {
        decoded = object.getRawStreamData();
      }
      const std::span<const std::uint8_t> content(decoded->getBuffer(), decoded->getSize());
      const bool attached = object.getDict().getKey("/Type").isNameAndEquals("/EmbeddedFile");
      if (attached ? must_go(content, depth + 1, false) : terms_->bytes_hold(text_of(content))) return true;
    }
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

}  // namespace folvane::redact
