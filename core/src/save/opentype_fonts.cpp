#include "save/opentype_fonts.h"

#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "incremental/byte_scan.h"
#include "lock/qpdf_io.h"

namespace folvane::save {
namespace {

constexpr std::string_view kTrueTypeCid = "/CIDFontType2";

std::uint32_t be(std::span<const std::uint8_t> b, std::size_t at, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = v << 8 | b[at + i];
  return v;
}

// The CFF table of an OpenType program; empty when there is none.
std::span<const std::uint8_t> cff_table(std::span<const std::uint8_t> program) {
  if (program.size() < 12 || be(program, 0, 4) != 0x4F54544F) return {};  // "OTTO"
  const std::size_t tables = be(program, 4, 2);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (record + 16 > program.size()) return {};
    if (be(program, record, 4) != 0x43464620) continue;  // "CFF "
    const std::size_t offset = be(program, record + 8, 4), length = be(program, record + 12, 4);
    if (offset > program.size() || length > program.size() - offset) return {};
    return program.subspan(offset, length);
  }
  return {};
}

// An INDEX at `at`: its first element, and where the INDEX ends.
struct IndexRead {
  std::span<const std::uint8_t> first;
  std::size_t end = 0;
};

std::optional<IndexRead> read_index(std::span<const std::uint8_t> cff, std::size_t at) {
  if (at + 2 > cff.size()) return std::nullopt;
  const std::size_t count = be(cff, at, 2);
  if (count == 0) return IndexRead{{}, at + 2};
  if (at + 3 > cff.size()) return std::nullopt;
  const std::size_t width = cff[at + 2];
  if (width < 1 || width > 4) return std::nullopt;
  const std::size_t offsets = at + 3;
  if (offsets + (count + 1) * width > cff.size()) return std::nullopt;
  const std::size_t data = offsets + (count + 1) * width - 1;  // offsets count from 1
  const std::size_t first = be(cff, offsets, width), second = be(cff, offsets + width, width);
  const std::size_t last = be(cff, offsets + count * width, width);
  if (first < 1 || second < first || last < second || data + last > cff.size()) return std::nullopt;
  return IndexRead{cff.subspan(data + first, second - first), data + last};
}

// Whether a Top DICT holds the ROS operator (12 30) of a CID-keyed font;
// nothing when the DICT cannot be read to its end.
std::optional<bool> has_ros(std::span<const std::uint8_t> dict) {
  for (std::size_t i = 0; i < dict.size();) {
    const std::uint8_t b = dict[i];
    if (b == 12) {
      if (i + 1 >= dict.size()) return std::nullopt;
      if (dict[i + 1] == 30) return true;
      i += 2;
    } else if (b <= 21) {
      ++i;
    } else if (b == 28) {
      i += 3;
    } else if (b == 29) {
      i += 5;
    } else if (b == 30) {  // a real: nibbles up to one of 0xF
      ++i;
      while (i < dict.size() && (dict[i] & 0x0F) != 0x0F && (dict[i] >> 4) != 0x0F) ++i;
      ++i;
    } else if (b >= 32 && b <= 246) {
      ++i;
    } else if (b >= 247 && b <= 254) {
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return false;
}

// The CID fonts a font object stands for: itself when it is one, or the
// descendants of a Type0 font.
std::vector<QPDFObjectHandle> cid_fonts(QPDFObjectHandle font) {
  if (!font.isDictionary()) return {};
  if (font.getKey("/Subtype").isNameAndEquals(std::string(kTrueTypeCid))) return {font};
  std::vector<QPDFObjectHandle> out;
  QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
  if (font.getKey("/Subtype").isNameAndEquals("/Type0") && descendants.isArray()) {
    for (QPDFObjectHandle d : descendants.getArrayAsVector()) {
      if (d.isDictionary() && d.getKey("/Subtype").isNameAndEquals(std::string(kTrueTypeCid))) out.push_back(d);
    }
  }
  return out;
}

// Stores one TrueType CID font whose program is a name-keyed OpenType CFF
// program as a CFF CID font; false when it is none.
bool store_as_cff(QPDFObjectHandle font) {
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return false;
  QPDFObjectHandle program = descriptor.getKey("/FontFile2");
  if (!program.isStream()) return false;
  const auto data = program.getStreamData(qpdf_dl_generalized);
  if (!opentype_cff_by_glyph_index({data->getBuffer(), data->getSize()})) return false;
  font.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType0"));
  font.removeKey("/CIDToGIDMap");  // only a TrueType CID font has one
  QPDFObjectHandle dict = program.getDict();
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/OpenType"));
  dict.removeKey("/Length1");  // the length of a TrueType program
  descriptor.removeKey("/FontFile2");
  descriptor.replaceKey("/FontFile3", program);
  return true;
}

}  // namespace

bool opentype_cff_by_glyph_index(std::span<const std::uint8_t> program) {
  const std::span<const std::uint8_t> cff = cff_table(program);
  if (cff.size() < 4) return false;
  const auto names = read_index(cff, cff[2]);  // after the header of hdrSize octets
  if (!names) return false;
  const auto top = read_index(cff, names->end);
  if (!top || top->first.empty()) return false;
  const std::optional<bool> cid_keyed = has_ros(top->first);
  return cid_keyed && !*cid_keyed;
}

std::optional<bridge::Bytes> with_opentype_fonts_as_cff(const bridge::Bytes& saved) {
  const std::string_view text = incremental::as_text(saved);
  std::vector<std::size_t> mentions;
  for (std::size_t at = text.find(kTrueTypeCid); at != std::string_view::npos;
       at = text.find(kTrueTypeCid, at + kTrueTypeCid.size())) {
    mentions.push_back(at);
  }
  if (mentions.empty()) return std::nullopt;

  auto loaded = lock::load_pdf(saved);
  if (!std::holds_alternative<std::unique_ptr<QPDF>>(loaded)) return std::nullopt;
  QPDF& pdf = *std::get<std::unique_ptr<QPDF>>(loaded);
  try {
    // The objects that hold a mention, by where the cross-reference table
    // puts them: only those are read.
    std::vector<std::pair<qpdf_offset_t, QPDFObjGen>> starts;
    for (const auto& [id, entry] : pdf.getXRefTable()) {
      if (entry.getType() == 1) starts.emplace_back(entry.getOffset(), id);
    }
    std::sort(starts.begin(), starts.end());
    std::set<QPDFObjGen> holders;
    for (const std::size_t at : mentions) {
      auto after = std::upper_bound(starts.begin(), starts.end(), std::make_pair(static_cast<qpdf_offset_t>(at), QPDFObjGen()),
                                    [](const auto& a, const auto& b) { return a.first < b.first; });
      if (after != starts.begin()) holders.insert(std::prev(after)->second);
    }
    bool changed = false;
    for (const QPDFObjGen& id : holders) {
      for (QPDFObjectHandle font : cid_fonts(pdf.getObject(id))) changed = store_as_cff(font) || changed;
    }
    if (!changed) return std::nullopt;
    return lock::write_pdf(pdf, saved.size() + saved.size() / 16 + 4096, [](QPDFWriter&) {});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace folvane::save
