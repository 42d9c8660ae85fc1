/*
 * Cuts a font down to the characters of a text and gives the result a tagged PostScript name.
 * subset_font_program has HarfBuzz make the subset, hashes its bytes into a tag with subset_tag,
 * has name_table_with_postscript_name write a new name table, and then assembles a font from that
 * table and the subset's others. The tag depends on the finished subset, so the name can only be
 * written in this second pass. Failures come back as a message in place of the bytes.
 */
#include "fonts/font_subset.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "util/utf8_codec.h"

namespace folvane::fonts {
namespace {

struct BlobFree {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceFree {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct InputFree {
  void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobFree>;
using Face = std::unique_ptr<hb_face_t, FaceFree>;
using Input = std::unique_ptr<hb_subset_input_t, InputFree>;

constexpr hb_tag_t kNameTag = HB_TAG('n', 'a', 'm', 'e');
constexpr unsigned kPostScriptName = 6;

// Tables the embedded font does without: text in a PDF is placed glyph by
// glyph, never shaped again.
constexpr hb_tag_t kDroppedTables[] = {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                                       HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
                                       HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
                                       HB_TAG('k', 'e', 'r', 'n')};

// Copies the bytes out, so the result does not depend on the blob's lifetime.
bridge::Bytes blob_bytes(hb_blob_t* blob) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  if (data == nullptr) return {};
  return bridge::Bytes(reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
}

// Does not check bounds: the caller must know that at + 1 lies inside the span.
std::uint16_t read16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

void put16(bridge::Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

struct NameRecord {
  std::uint16_t platform, encoding, language, id;
  bridge::Bytes text;
};

std::string postscript_name(hb_face_t* face) {
  unsigned size = 0;
  // A call without a buffer returns the full length. One more byte is reserved for the terminator
  // that HarfBuzz writes, and size then comes back as the count without it.
  const unsigned length = hb_ot_name_get_utf8(face, kPostScriptName, HB_LANGUAGE_INVALID, &size, nullptr);
  std::string name(length + 1, '\0');
  size = static_cast<unsigned>(name.size());
  hb_ot_name_get_utf8(face, kPostScriptName, HB_LANGUAGE_INVALID, &size, name.data());
  name.resize(size);
  // Only the characters a PostScript name may hold.
  std::erase_if(name, [](char c) {
    return c < 33 || c > 126 || std::string_view("[](){}<>/%").find(c) != std::string_view::npos;
  });
  return name.empty() ? std::string("Font") : name;
}

}  // namespace

// The hash takes in the bytes one by one, so equal subsets get equal tags on every run. Its
// base-26 digits, lowest first, become six letters from A to Z.
std::string subset_tag(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag.push_back(static_cast<char>('A' + h % 26));
    h /= 26;
  }
  return tag;
}

// Copies the records of an old name table except the PostScript names, adds the new name for
// Macintosh and Windows, and writes a format 0 table. An empty input is allowed and gives a table
// with just the two new records; one that is cut short or points outside itself gives nothing.
std::optional<bridge::Bytes> name_table_with_postscript_name(std::span<const std::uint8_t> table,
                                                             std::string_view name) {
  std::vector<NameRecord> records;
  if (table.size() >= 6) {
    const std::uint16_t count = read16(table, 2);
    const std::size_t storage = read16(table, 4);
    // The header takes 6 bytes and each record 12, so this one check covers the fixed-size reads
    // in the loop.
    if (6 + std::size_t{count} * 12 > table.size()) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 6 + i * 12;
      NameRecord r{read16(table, at), read16(table, at + 2), read16(table, at + 4), read16(table, at + 6), {}};
      const std::size_t length = read16(table, at + 8), offset = storage + read16(table, at + 10);
      // Language tags (format 1) are not kept, nor the names that use them.
      if (r.id == kPostScriptName || r.language >= 0x8000) continue;
      if (offset + length > table.size()) return std::nullopt;
      r.text.assign(table.begin() + static_cast<std::ptrdiff_t>(offset),
                    table.begin() + static_cast<std::ptrdiff_t>(offset + length));
      records.push_back(std::move(r));
    }
  } else if (!table.empty()) {
    return std::nullopt;
  }
  NameRecord mac{1, 0, 0, kPostScriptName, bridge::Bytes(name.begin(), name.end())};
  NameRecord windows{3, 1, 0x409, kPostScriptName, {}};
  // Windows names are UTF-16 big-endian, so each character gets a zero high byte: "A" becomes 00
  // 41. This holds for ASCII, which is what postscript_name leaves.
  for (char c : name) put16(windows.text, static_cast<std::uint8_t>(c));
  records.push_back(std::move(mac));
  records.push_back(std::move(windows));
  // The format wants its records in this order, and the two new ones were added at the end.
  std::sort(records.begin(), records.end(), [](const NameRecord& a, const NameRecord& b) {
    return std::tie(a.platform, a.encoding, a.language, a.id) < std::tie(b.platform, b.encoding, b.language, b.id);
  });

  bridge::Bytes out, strings;
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(records.size()));
  // The strings start right after the records: with two records at 6 + 2 * 12 = 30.
  put16(out, static_cast<std::uint16_t>(6 + records.size() * 12));
  for (const NameRecord& r : records) {
    // Offset and length are 16-bit fields. The strings gathered so far are this record's offset,
    // so the size is tested before the text is appended.
    if (strings.size() > 0xFFFF || r.text.size() > 0xFFFF) return std::nullopt;
    for (std::uint16_t v : {r.platform, r.encoding, r.language, r.id, static_cast<std::uint16_t>(r.text.size()),
                            static_cast<std::uint16_t>(strings.size())}) {
      put16(out, v);
    }
    strings.insert(strings.end(), r.text.begin(), r.text.end());
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

util::Expected<bridge::Bytes, std::string> subset_font_program(std::span<const std::uint8_t> program,
                                                               std::string_view text) {
  const std::string kUnreadable = "lettertype kan niet worden gelezen";
  // The upper bound also keeps the cast to HarfBuzz's unsigned length exact.
  if (program.empty() || program.size() > 0x7FFFFFFF) return kUnreadable;
  // READONLY makes the blob refer to the caller's bytes without a copy, so program must stay alive
  // while the blob and its face are in use.
  Blob blob(hb_blob_create_or_fail(reinterpret_cast<const char*>(program.data()),
                                   static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  if (!blob) return kUnreadable;
  Face face(hb_face_create(blob.get(), 0));
  // HarfBuzz returns an empty face and not null for data it cannot parse, so the glyph count is
  // what reveals the failure.
  if (hb_face_get_glyph_count(face.get()) == 0) return kUnreadable;

  Input input(hb_subset_input_create_or_fail());
  if (!input) return std::string("onvoldoende geheugen");
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (char32_t c : util::to_code_points(text)) {
    // Control characters such as line breaks have no glyph to draw and are not requested.
    if (c >= 0x20) hb_set_add(unicodes, c);
  }
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : kDroppedTables) hb_set_add(dropped, tag);
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
  Face subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return std::string("lettertype kan niet worden ingekort");

  // The same font file with the tagged name: every table of the subset, the
  // name table written anew. (A subset face lists no tables: the bytes are
  // read again.)
  Blob subset_bytes(hb_face_reference_blob(subset.get()));
  const bridge::Bytes plain = blob_bytes(subset_bytes.get());
  Face written(hb_face_create(subset_bytes.get(), 0));
  // The tag comes from the subset but the name from the full font. For a font named "Arial" the
  // result has the form "ABCDEF+Arial".
  const std::string tagged = subset_tag(plain) + "+" + postscript_name(face.get());
  Blob old_names(hb_face_reference_table(written.get(), kNameTag));
  const bridge::Bytes names_in = blob_bytes(old_names.get());
  const auto names = name_table_with_postscript_name(names_in, tagged);
  if (!names) return kUnreadable;

  Face builder(hb_face_builder_create());
  // The first call only returns the number of tables. The second fills the vector and sets count
  // to how many were written.
  std::vector<hb_tag_t> tags(hb_face_get_table_tags(written.get(), 0, nullptr, nullptr));
  unsigned count = static_cast<unsigned>(tags.size());
  hb_face_get_table_tags(written.get(), 0, &count, tags.data());
  tags.resize(count);
  // A subset without a name table still has to carry the tagged name.
  if (std::find(tags.begin(), tags.end(), kNameTag) == tags.end()) tags.push_back(kNameTag);
  for (hb_tag_t tag : tags) {
    if (tag == kNameTag) {
      Blob table(hb_blob_create(reinterpret_cast<const char*>(names->data()), static_cast<unsigned>(names->size()),
                                HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
      // The builder keeps its own reference to the table, so the local blob may be released at the
      // end of the block.
      hb_face_builder_add_table(builder.get(), tag, table.get());
    } else {
      Blob table(hb_face_reference_table(written.get(), tag));
      hb_face_builder_add_table(builder.get(), tag, table.get());
    }
  }
  Blob built(hb_face_reference_blob(builder.get()));
  bridge::Bytes out = blob_bytes(built.get());
  if (out.empty()) return std::string("lettertype kan niet worden ingekort");
  return out;
}

}  // namespace folvane::fonts
