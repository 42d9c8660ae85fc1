// The first half of signing a PDF: an incremental update with an invisible
// signature field whose /Contents reserves room for the CMS container, the
// digest of the signed byte ranges and the signed attributes over it. The
// private key never comes here; the session waits for its value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bridge/message.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::sign {

// The number of hexadecimal digits reserved in /Contents for a chain whose
// certificates are `chain_octets` long in all.
std::uint64_t reserved_digits(std::uint64_t chain_octets);

// Every refusal is a PDF message "ondertekenen: " + a Dutch text. `now` is
// the moment the certificate must be valid at (Unix seconds); nothing means
// the system clock.
// The input is read in place and hashed there; the update follows it in the
// block the finish answers from, its cross-reference section a table or a
// stream as the input's last one is (only an input whose last section
// cannot be found is rewritten first). Given the call's `message` that the
// input lies in, that block is the message's own, grown (the document is
// neither copied nor moved); otherwise the input is copied once into a new
// block.
engine::Result<bridge::PdfSignRequest> sign_prepare_document(std::span<const std::uint8_t> input,
                                                             bridge::List<bridge::Bytes> chain,
                                                             std::optional<std::string> reason,
                                                             std::optional<std::string> location,
                                                             std::optional<std::string> contact,
                                                             std::optional<std::int64_t> now = std::nullopt,
                                                             bridge::ArgumentMessage* message = nullptr);

}  // namespace folvane::sign
