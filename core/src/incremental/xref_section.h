// The cross-reference section that closes an incremental update, in the form
// of the file's last section: a classic table with its trailer, or a
// cross-reference stream whose dictionary carries the trailer entries and
// which lists itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::incremental {

// One object of the update and where its "N G obj" starts in the file.
struct XrefEntry {
  std::uint64_t number = 0;
  std::uint64_t generation = 0;
  std::uint64_t offset = 0;
};

// Whether the section at `offset` is a classic table ("xref") or an object
// whose dictionary says /Type /XRef. Neither: the offset is damaged.
enum class SectionKind { table, stream, unknown };
SectionKind section_kind(std::string_view file, std::uint64_t offset);

// The text of the section that starts at file offset `at`: "xref", one
// subsection per run of consecutive numbers (no free-list entry),
// "trailer\n<< /Size " `size`, `trailer_entries` (each " /Key value"), " >>",
// "startxref", `at` and "%%EOF".
std::string xref_table_section(std::vector<XrefEntry> entries, std::uint64_t at, std::uint64_t size,
                               std::string_view trailer_entries);

// The text of a cross-reference stream object numbered `size` (the first
// free number; /Size becomes size + 1) that starts at file offset `at` and
// lists `entries` and itself, uncompressed, followed by "startxref", `at` and
// "%%EOF". Its dictionary holds /Type /XRef, /Size, /W, /Index, /Length and
// `trailer_entries`.
std::string xref_stream_section(std::vector<XrefEntry> entries, std::uint64_t at, std::uint64_t size,
                                std::string_view trailer_entries);

}  // namespace folvane::incremental
