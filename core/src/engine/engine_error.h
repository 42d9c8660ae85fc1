// The error of every engine and document operation. It leaves the core only
// as its text; the application looks for "wachtwoord" and "MISSING_GLYPHS:"
// inside it, so the wording is fixed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace folvane::engine {

// Carries a kind with at most one payload, a text or a number, and turns them into the fixed Dutch
// wording only when message() is called. The constructor is private, so new errors come from the
// factories, which pair each kind with the payload its message uses. Callers can branch on kind()
// without parsing text.
class EngineError {
 public:
  enum class Kind : std::uint8_t {
    NotStarted = 0,
    Engine = 1,
    PasswordRequired = 2,
    UnknownDocument = 3,
    PageMissing = 4,
    Pdf = 5,
    File = 6,
    MissingGlyphs = 7,
  };

  static EngineError not_started() { return EngineError(Kind::NotStarted, {}, 0); }
  static EngineError engine(std::string cause) { return EngineError(Kind::Engine, std::move(cause), 0); }
  static EngineError password_required() { return EngineError(Kind::PasswordRequired, {}, 0); }
  static EngineError unknown_document(std::uint32_t doc) { return EngineError(Kind::UnknownDocument, {}, doc); }
  // Takes the index as doc_page received it, counted from zero: index 3, the fourth page, reads
  // "pagina 3 bestaat niet".
  static EngineError page_missing(std::uint32_t page) { return EngineError(Kind::PageMissing, {}, page); }
  static EngineError pdf(std::string cause) { return EngineError(Kind::Pdf, std::move(cause), 0); }
  static EngineError file(std::string cause) { return EngineError(Kind::File, std::move(cause), 0); }
  static EngineError missing_glyphs(std::string chars) { return EngineError(Kind::MissingGlyphs, std::move(chars), 0); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::uint32_t number() const { return number_; }

  // engine_error_message
  std::string message() const {
    // Has no default case, so a compiler that checks enum switches can point out a new Kind
    // without a message.
    switch (kind_) {
      case Kind::NotStarted: return "de PDF-engine is nog niet gestart";
      case Kind::Engine: return "PDF-engine: " + detail_;
      case Kind::PasswordRequired: return "dit document is beveiligd met een wachtwoord";
      case Kind::UnknownDocument: return "onbekend document (" + std::to_string(number_) + ")";
      case Kind::PageMissing: return "pagina " + std::to_string(number_) + " bestaat niet";
      case Kind::Pdf: return "PDF-fout: " + detail_;
      case Kind::File: return "bestandsfout: " + detail_;
      // The characters follow the colon directly, without the space the other prefixes have: "ab"
      // gives "MISSING_GLYPHS:ab".
      case Kind::MissingGlyphs: return "MISSING_GLYPHS:" + detail_;
    }
    // Reached only by a value outside the enumerators.
    return detail_;
  }

 private:
  // The payload a kind does not use is empty or 0, so detail() and number() can be read for every
  // kind.
  EngineError(Kind kind, std::string detail, std::uint32_t number)
      : kind_(kind), detail_(std::move(detail)), number_(number) {}

  Kind kind_;
  std::string detail_;
  std::uint32_t number_;
};

}  // namespace folvane::engine
