// The messages of the certificate store, shown after "PDF-fout: ".
#pragma once

#include <cstdio>
#include <string>

#include "engine/engine_error.h"

namespace folvane::certstore {

inline constexpr const char* kNotFound = "het certificaat is niet meer gevonden";
inline constexpr const char* kCancelled = "ondertekenen geannuleerd";
inline constexpr const char* kWrongPfxPassword = "het wachtwoord van het certificaatbestand klopt niet";
inline constexpr const char* kNoKeyedCertificate = "in dit bestand staat geen certificaat met sleutel";

inline engine::EngineError store_error(std::string text) { return engine::EngineError::pdf(std::move(text)); }

// "certificaatarchief openen mislukt (systeemfout {})"
inline engine::EngineError store_open_failed(long code) {
  return store_error("certificaatarchief openen mislukt (systeemfout " + std::to_string(code) + ")");
}

// "de sleutel van dit certificaat is niet bereikbaar (smartcard aangesloten?) (systeemfout {})"
inline engine::EngineError key_unreachable(long code) {
  return store_error("de sleutel van dit certificaat is niet bereikbaar (smartcard aangesloten?) (systeemfout " +
                     std::to_string(code) + ")");
}

// "ondertekenen met de sleutel mislukt (0x{})", eight upper-case hexadecimal digits.
inline engine::EngineError signing_failed(unsigned long status) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08lX", status & 0xFFFFFFFFul);
  return store_error(std::string("ondertekenen met de sleutel mislukt (0x") + hex + ")");
}

// "het certificaatbestand kon niet worden gelezen (systeemfout {})"
inline engine::EngineError pfx_unreadable(unsigned long code) {
  return store_error("het certificaatbestand kon niet worden gelezen (systeemfout " + std::to_string(code) + ")");
}

}  // namespace folvane::certstore
