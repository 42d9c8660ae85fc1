// Small PDFs made by the tests: one page with signature fields whose values
// carry a byte range and a /Contents run, signed by a given signer over the
// octets that range covers; and encrypted copies with chosen permissions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace folvane::test {

using Octets = std::vector<std::uint8_t>;

struct SignatureFieldRecipe {
  // Makes the /Contents octets from the octets the byte range covers; when
  // empty, `contents` goes in as given.
  std::function<Octets(const Octets& signed_ranges)> sign;
  Octets contents;
  std::string time;    // /M as a literal string; none when empty
  std::string reason;  // /Reason; none when empty
  std::size_t reserved_digits = 16384;
};

Octets pdf_with_signature_fields(const std::vector<SignatureFieldRecipe>& fields);

// The file rewritten by qpdf with the standard security handler of revision
// 6 (AES-256), an empty user password and these permissions.
Octets encrypted_copy(const Octets& pdf, bool allow_modify, bool allow_form_filling);

}  // namespace folvane::test
