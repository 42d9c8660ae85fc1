// Finding and binding libpdfium.so.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pdfium/pdfium_api.h"

namespace folvane::pdfium {

inline constexpr const char* kPdfiumFileName = "libpdfium.so";

// The paths tried before the system's search, in order: the given folder,
// then the folder that holds the core library itself.
std::vector<std::string> candidate_paths(const std::optional<std::string>& folder);

// The folder of the binary this code is linked into (libfolvane_core.so, or
// a test program that links the core statically); empty when unknown.
std::string program_folder();

// Loads and binds PDFium: each candidate path in order, then the bare file
// name through the system's search. The first library that resolves every
// function of the table wins, is initialised (FPDF_InitLibrary) and stays
// bound for the life of the process; later calls answer that binding at once. On failure the text reads
// "PDFium niet gevonden (geprobeerd: [...]): " and the reasons each attempt
// failed (a missing file, or the functions a found library lacks).
std::variant<const Pdfium*, std::string> bind_pdfium(const std::optional<std::string>& folder);

// The binding made by bind_pdfium, or null before it succeeded.
const Pdfium* bound_pdfium();

// The candidate list as the failure text writes it: ["a", "b"].
std::string quoted_path_list(const std::vector<std::string>& paths);

}  // namespace folvane::pdfium
