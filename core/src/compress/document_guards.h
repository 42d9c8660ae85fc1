// Documents the compression refuses: encrypted ones and signed ones.
#pragma once

#include "compress/qpdf_model.h"

namespace folvane::compress {

inline constexpr const char* kEncryptedRefusal = "dit document is beveiligd en kan niet worden verkleind";
inline constexpr const char* kSignedRefusal =
    "dit document is digitaal ondertekend: verkleinen zou de handtekening ongeldig maken";

// The trailer names an /Encrypt dictionary or the reader decrypted the file.
bool is_encrypted(QPDF& pdf);

// The catalog's /AcroForm (dereferenced) is a dictionary and either its
// /SigFlags, as stored, is an integer with bit 0 set, or some object of the
// document is a dictionary (not a stream) of /Type /Sig.
bool is_signed(QPDF& pdf);

}  // namespace folvane::compress
