// How failures reported by PDFium become EngineErrors.
#pragma once

#include <string>

#include "engine/engine_error.h"
#include "pdfium/pdfium_api.h"

namespace folvane::engine {

// The description of PDFium's last load failure (FPDF_GetLastError). A
// missing or wrong password gives a text that contains "password".
std::string load_failure_description(const pdfium::Pdfium& api);

// A failed document load: a description that mentions a password gives
// PasswordRequired, any other gives Pdf with the description unchanged.
EngineError engine_error_from_load(const std::string& description);

// Any other failure of a PDFium call (a null handle, a false result).
EngineError engine_error_from_pdfium(std::string description);

}  // namespace folvane::engine
