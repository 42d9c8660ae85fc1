/*
 * Reads what an update needs from the file's last section, then adds bytes behind the old ones.
 * The functions share no state but the byte buffer, whose current size serves as the offset to
 * record. So order matters: the line break first, then append_objects, whose returned text goes to
 * append_trailer, with nothing inserted ahead of them afterwards. Blanking instead overwrites old
 * bytes and keeps the length.
 */
#include "incremental/update_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "incremental/byte_scan.h"

namespace folvane::incremental {
namespace {

void append(bridge::Bytes& file, std::string_view text) { file.insert(file.end(), text.begin(), text.end()); }

std::string blank_text(ObjectRef ref) {
  return std::to_string(ref.number) + " " + std::to_string(ref.generation) + " obj null";
}

std::string xref_entry(std::uint64_t offset, std::uint64_t generation) {
  char entry[64];
  // Ten digits, a space, five digits, a space, the letter and CR LF make the 20 bytes a table
  // entry must have: offset 1234 gives "0000001234 00000 n".
  std::snprintf(entry, sizeof entry, "%010llu %05llu n\r\n", static_cast<unsigned long long>(offset),
                static_cast<unsigned long long>(generation));
  return entry;
}

}  // namespace

std::variant<PreviousSection, SectionRefusal> read_previous_section(std::string_view file) {
  PreviousSection s;
  const auto startxref = find_startxref(file);
  if (!startxref) return SectionRefusal{"startxref niet gevonden"};
  s.startxref = *startxref;
  const auto trailer = trailer_text(file, s.startxref);
  if (!trailer) return SectionRefusal{"trailer niet gevonden"};
  s.trailer = std::string(*trailer);
  if (find_name_token(s.trailer, "/Encrypt")) return SectionRefusal{"het document is beveiligd"};
  const auto size = trailer_size(s.trailer);
  if (!size) return SectionRefusal{"/Size ontbreekt"};
  // A size equal to the limit still passes, as that number itself can be given out; 8388608 is
  // refused.
  if (*size > kHighestObjectNumber) return SectionRefusal{kNoFreeObjectNumbers};
  s.size = *size;
  const auto root = dict_ref(s.trailer, "/Root");
  if (!root) return SectionRefusal{"/Root ontbreekt"};
  s.root = *root;
  s.root_ref = *trailer_root_ref(s.trailer, "/Root");
  s.info = dict_ref(s.trailer, "/Info");
  if (const auto id = trailer_id(s.trailer)) s.id = std::string(*id);
  return s;
}

void append_line_break_if_needed(bridge::Bytes& file) {
  if (file.empty() || (file.back() != '\n' && file.back() != '\r')) file.push_back('\n');
}

std::string append_objects(bridge::Bytes& file, std::vector<UpdateObject> objects) {
  std::stable_sort(objects.begin(), objects.end(), [](const UpdateObject& a, const UpdateObject& b) {
    return a.number != b.number ? a.number < b.number : a.generation < b.generation;
  });
  std::string xref = "xref\n";
  for (const UpdateObject& o : objects) {
    // The size is read before the header goes in, so the entry points at the first digit of "N G
    // obj".
    xref += std::to_string(o.number) + " 1\n" + xref_entry(file.size(), o.generation);
    append(file, std::to_string(o.number) + " " + std::to_string(o.generation) + " obj\n");
    append(file, o.body);
    append(file, "\nendobj\n");
  }
  return xref;
}

void append_trailer(bridge::Bytes& file, std::string_view xref, std::string_view entries) {
  const std::uint64_t xref_offset = file.size();
  append(file, xref);
  append(file, "trailer\n<<");
  append(file, entries);
  append(file, " >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n");
}

bool can_blank_object(ByteRange range, ObjectRef ref) {
  // The 7 is one space plus the six letters of "endobj": "12 0 obj null" is 13 bytes, so that
  // object needs an extent of at least 20.
  return range.end >= range.begin && range.size() >= blank_text(ref).size() + 7;
}

bool blank_object(bridge::Bytes& file, ByteRange range, ObjectRef ref) {
  if (!can_blank_object(range, ref) || range.end > file.size()) return false;
  const std::string text = blank_text(ref);
  auto* first = file.data() + range.begin;
  // Spaces go in first, since filling afterwards would wipe the header and the closing keyword.
  std::memset(first, ' ', static_cast<std::size_t>(range.size()));
  std::memcpy(first, text.data(), text.size());
  std::memcpy(file.data() + range.end - 6, "endobj", 6);
  return true;
}

}  // namespace folvane::incremental
