// Appending an incremental update to the bytes of a PDF file as they are:
// new objects, one cross-reference subsection per object, and a trailer that
// points back to the previous section. Used by every raw writer of the core
// (document information, form fields, comment replies, signatures).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folvane/bridge/types.h"
#include "incremental/object_locate.h"
#include "incremental/trailer_scan.h"

namespace folvane::incremental {

// The highest object number an update gives out: the limit PDF sets for the
// numbers a reader must accept. An object numbered beyond it is one that
// readers may not find (PDFium stops at 24 Mi, other readers earlier).
inline constexpr std::uint64_t kHighestObjectNumber = 8388607;

// Whether an update that ends with /Size `size` numbers its objects within
// kHighestObjectNumber.
inline bool within_object_numbers(std::uint64_t size) { return size <= kHighestObjectNumber + 1; }

// The Dutch reason when the file's numbers leave no room for new objects.
inline constexpr const char* kNoFreeObjectNumbers =
    "het document heeft geen vrije objectnummers meer (een toevoeging zou voor PDF-lezers onvindbaar zijn)";

// What an update needs of the file's last cross-reference section.
struct PreviousSection {
  std::uint64_t startxref = 0;          // offset of the section, for /Prev
  std::string trailer;                  // its trailer dictionary, copied
  std::uint64_t size = 0;               // /Size: the first free object number
  ObjectRef root;                       // /Root
  std::string root_ref;                 // /Root as "N G R"
  std::optional<ObjectRef> info;        // /Info
  std::optional<std::string> id;        // the /ID array text, byte for byte
};

// The Dutch reason when the section cannot carry an update: "startxref niet
// gevonden", "trailer niet gevonden", "het document is beveiligd" (the
// trailer names /Encrypt), "/Size ontbreekt", kNoFreeObjectNumbers (not one
// more object would be within the limit) or "/Root ontbreekt".
struct SectionRefusal {
  std::string reason;
};

std::variant<PreviousSection, SectionRefusal> read_previous_section(std::string_view file);

// One object of an update: its body is the dictionary (and stream) without
// the "N G obj" header and "endobj".
struct UpdateObject {
  std::uint64_t number = 0;
  std::uint64_t generation = 0;
  std::string body;
};

// One line feed when the file is empty or does not end in LF or CR.
void append_line_break_if_needed(bridge::Bytes& file);

// Appends the objects in ascending object number, each as "N G obj\n",
// body, "\nendobj\n"; answers the cross-reference text for them ("xref\n"
// and one one-entry subsection per object).
std::string append_objects(bridge::Bytes& file, std::vector<UpdateObject> objects);

// Appends the cross-reference text, "trailer\n<<", the entries (each written
// by the caller as " /Key value"), " >>\nstartxref\n", the section's offset
// and "\n%%EOF\n".
void append_trailer(bridge::Bytes& file, std::string_view xref, std::string_view entries);

// Overwrites an object in place within its old extent: "N G obj null",
// spaces, and "endobj" as the last six bytes, so every offset stays valid.
// False (and nothing written) when the range is not at least 7 bytes longer
// than "N G obj null".
bool can_blank_object(ByteRange range, ObjectRef ref);
bool blank_object(bridge::Bytes& file, ByteRange range, ObjectRef ref);

}  // namespace folvane::incremental
