/*
 * Turns the bytes of a character code into text by two routes: ranges read from a /ToUnicode CMap,
 * and an ICU converter picked by the name of a predefined CMap. Building from a font fills both
 * where it can, and a lookup tries the ranges first, turning to the converter only for codes that
 * no range covers. A code neither route can tell gives an empty string, not an error.
 */
#include "search/code_text.h"

#include <unicode/ucnv.h>

#include <exception>
#include <memory>

#include <qpdf/QPDFObjectHandle.hh>

#include "contentcut/cmap_codes.h"
#include "contentcut/cmap_tokens.h"
#include "util/utf16le_text.h"

namespace folvane::search {
namespace {

// Whether the token is a hex string (an empty one included).
bool is_hex(const std::optional<std::string>& token) { return token && !token->empty() && token->front() == '<'; }

// The bytes of a hex string token.
std::string bytes_of(const std::string& token) { return contentcut::hex_bytes(std::string_view(token).substr(1)); }

// UTF-16BE bytes as code points.
std::u32string utf16_text(std::string_view bytes) { return util::utf16be_code_points(bytes.data(), bytes.size()); }

// A converter from `charset` that stops at the first byte it cannot
// decode; none where ICU has no such character set.
std::shared_ptr<UConverter> open_converter(const std::string& charset) {
  UErrorCode status = U_ZERO_ERROR;
  // The shared pointer runs ucnv_close even on a null converter, which ICU accepts, so a failed
  // open needs no separate path.
  std::shared_ptr<UConverter> converter(ucnv_open(charset.c_str(), &status), ucnv_close);
  if (U_FAILURE(status) || !converter) return nullptr;
  // By default ICU puts U+FFFD for bytes it cannot decode and reports success; with the stop
  // callback they become an error, which text() turns into an empty result.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return U_FAILURE(status) ? nullptr : converter;
}

// A name shorter than the prefix is simply unequal, as substr clamps the length.
bool starts(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

}  // namespace

CodeText CodeText::from_cmap(std::string_view cmap) {
  CodeText out;
  contentcut::CmapTokens tokens(cmap, true);
  // Each inner loop ends at the first token that is not a hex string, normally the section's end
  // keyword, and this loop then goes on to the next section. A CMap may hold several sections;
  // their entries gather in one list in file order.
  for (auto token = tokens.next(); token; token = tokens.next()) {
    if (*token == "beginbfchar") {
      for (auto code = tokens.next(); is_hex(code); code = tokens.next()) {
        const auto text = tokens.next();
        if (!is_hex(text)) break;
        // A bfchar entry is kept as a range whose low and high codes are equal, so text() needs
        // one lookup for both kinds.
        out.ranges_.push_back({bytes_of(*code), bytes_of(*code), {utf16_text(bytes_of(*text))}});
      }
    } else if (*token == "beginbfrange") {
      for (auto low = tokens.next(); is_hex(low); low = tokens.next()) {
        const auto high = tokens.next();
        auto text = tokens.next();
        if (!is_hex(high) || !text) break;
        Range range{bytes_of(*low), bytes_of(*high), {}};
        if (*text == "[") {
          for (text = tokens.next(); is_hex(text); text = tokens.next()) {
            range.texts.push_back(utf16_text(bytes_of(*text)));
          }
        } else if (is_hex(text)) {
          range.texts.push_back(utf16_text(bytes_of(*text)));
        }
        // text() compares codes bytewise and relies on both ends having one length and on at least
        // one text being there, so an entry that breaks either rule is dropped.
        if (range.low.size() == range.high.size() && !range.texts.empty()) out.ranges_.push_back(std::move(range));
      }
    }
  }
  return out;
}

// The first three tests look anywhere in the name, since the encoding form stands in the middle
// ("UniJIS-UTF16-H" gives UTF-16BE). The EUC-JP names are matched whole, because "EUC-H" also ends
// names of other character sets, such as "GBK-EUC-H".
std::string CodeText::charset_of(std::string_view name) {
  if (name.find("UCS2") != std::string_view::npos || name.find("UTF16") != std::string_view::npos) {
    return "UTF-16BE";
  }
  if (name.find("UTF8") != std::string_view::npos) return "UTF-8";
  if (name.find("UTF32") != std::string_view::npos) return "UTF-32BE";
  if (name.find("RKSJ") != std::string_view::npos) return "windows-31j";
  if (name == "EUC-H" || name == "EUC-V") return "EUC-JP";
  if (starts(name, "GBK2K")) return "GB18030";
  if (starts(name, "GBK-EUC") || starts(name, "GBKp-EUC")) return "GBK";
  if (starts(name, "GB-EUC") || starts(name, "GBpc-EUC")) return "GB2312";
  if (starts(name, "HKscs-B5")) return "Big5-HKSCS";
  if (starts(name, "B5pc") || starts(name, "ETen-B5") || starts(name, "ETenms-B5")) return "Big5";
  if (starts(name, "KSCms-UHC")) return "windows-949";
  if (starts(name, "KSC-EUC") || starts(name, "KSCpc-EUC")) return "EUC-KR";
  return {};
}

std::optional<CodeText> CodeText::of(QPDFObjectHandle font) {
  try {
    CodeText out;
    QPDFObjectHandle to_unicode = font.getKey("/ToUnicode");
    if (to_unicode.isStream()) {
      const auto data = to_unicode.getStreamData(qpdf_dl_generalized);
      out = from_cmap(std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
    }
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    // qpdf names keep their leading slash, which charset_of does not expect. An /Encoding that is
    // a stream names no character set and leaves only the /ToUnicode ranges.
    const std::string charset = encoding.isName() ? charset_of(encoding.getName().substr(1)) : std::string();
    if (out.ranges_.empty() && charset.empty()) return std::nullopt;
    // The converter may still be null here when ICU lacks the character set; text() checks for
    // that.
    if (!charset.empty()) out.converter_ = open_converter(charset);
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::u32string CodeText::text(std::string_view bytes) const {
  for (const Range& r : ranges_) {
    // For codes of one length, bytewise order is numeric order, so this tests low <= code <= high.
    // The first range that matches decides, even if its text is empty; the converter is not asked
    // then.
    if (bytes.size() != r.low.size() || bytes < std::string_view(r.low) || bytes > std::string_view(r.high)) continue;
    const unsigned offset = contentcut::code_value(bytes) - contentcut::code_value(r.low);
    // With an array of texts the offset picks the entry, and a code past the array's end has no
    // text.
    if (r.texts.size() > 1 || r.low == r.high) return offset < r.texts.size() ? r.texts[offset] : std::u32string();
    std::u32string text = r.texts.front();
    // Only the last code point is counted on: with low <0003> and text "fa", code <0005> has
    // offset 2 and reads "fc".
    if (!text.empty()) text.back() += offset;
    return text;
  }
  if (!converter_) return {};
  // Each conversion starts afresh (ucnv_toUChars resets the converter), so
  // a code that did not decode leaves nothing behind for the next.
  UChar units[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      ucnv_toUChars(converter_.get(), units, 16, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  // Text longer than the 16 units also lands here, as ICU reports the overflow as a failure.
  if (U_FAILURE(status) || length <= 0) return {};
  std::string be;
  for (int32_t i = 0; i < length; ++i) {
    // The units are written high byte first whatever the machine's byte order, so 0x3042 becomes
    // 30 42, the form utf16_text reads.
    be.push_back(static_cast<char>(units[i] >> 8));
    be.push_back(static_cast<char>(units[i] & 0xFF));
  }
  return utf16_text(be);
}

}  // namespace folvane::search
