// The interactive form's field tree measured the way PDFium loads it: from
// each entry of /AcroForm /Fields down every /Kids list, along every path,
// to a depth of 32. A tree whose kids repeat (a list naming a child twice,
// or children shared by several parents) makes that walk grow with the
// number of paths, which doubles with every level of doubled kids: a file of
// a few kilobytes holds PDFium's form loading, and so the engine, for
// minutes. Such a form is not handed to PDFium.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class QPDF;

namespace folvane::lock {
class FieldKeys;
}

namespace folvane::engine {

// The fields a form may reach along all its paths before PDFium's form
// loading is left out; real forms stay far below it, and PDFium loads this
// many in well under a second.
inline constexpr std::size_t kMaxFormFieldPaths = 200'000;

// Whether walking the field tree along every path meets more than
// `limit` fields; it stops as soon as it does. `keys`, when given, reads
// the fields' keys (lock/field_keys.h).
bool form_walk_too_long(QPDF& pdf, std::size_t limit = kMaxFormFieldPaths, lock::FieldKeys* keys = nullptr);

// The same for a file; a file qpdf cannot read counts as short (PDFium
// gets its form as before). `password` opens a protected file.
bool form_walk_too_long(std::span<const std::uint8_t> file, const std::optional<std::string>& password);

}  // namespace folvane::engine
