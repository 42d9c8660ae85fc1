/*
 * Turns PDFium's last load error into Dutch text and that text into an EngineError, with the
 * wording itself carrying the error kind from one step to the next.
 */
#include "engine/pdfium_failure.h"

#include <algorithm>
#include <cctype>

#include "engine/page_tree_check.h"

namespace folvane::engine {

std::string load_failure_description(const pdfium::Pdfium& api) {
  switch (api.FPDF_GetLastError()) {
    case pdfium::FPDF_ERR_FILE: return "het bestand kan niet worden gelezen";
    case pdfium::FPDF_ERR_FORMAT: return kUnreadableDocument;
    // The English word in brackets must stay: engine_error_from_load searches for it, and
    // "wachtwoord" alone would give a plain Pdf error.
    case pdfium::FPDF_ERR_PASSWORD: return "ontbrekend of onjuist wachtwoord (password)";
    case pdfium::FPDF_ERR_SECURITY: return "deze beveiliging wordt niet ondersteund";
    case pdfium::FPDF_ERR_PAGE: return "de pagina kan niet worden gelezen";
    default: return "onbekende fout bij het laden";
  }
}

EngineError engine_error_from_load(const std::string& description) {
  std::string lower = description;
  // Taken as unsigned char because std::tolower is undefined for negative values, which bytes of
  // non-ASCII text can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("password") != std::string::npos) return EngineError::password_required();
  return EngineError::pdf(description);
}

EngineError engine_error_from_pdfium(std::string description) { return EngineError::pdf(std::move(description)); }

}  // namespace folvane::engine
