// The second half of signing a PDF: the signature value wrapped in the CMS
// container, written into the reserved /Contents run of the session's file,
// and the result checked before it is handed back.
#pragma once

#include <cstdint>
#include <span>

#include "bridge/reply_frame.h"
#include "engine/result.h"
#include "folvane/bridge/types.h"

namespace folvane::sign {

// Takes the session (it is spent whatever happens) and answers the signed
// file, or a PDF message "ondertekenen: " + a Dutch text.
engine::Result<bridge::Bytes> sign_finish_document(std::uint32_t session, const bridge::Bytes& signature);

// The same, the signed file answered as the success frame of the reply, in
// the block it was prepared in (no copy of the document).
engine::Result<bridge::ReplyFrame> sign_finish_frame(std::uint32_t session, const bridge::Bytes& signature);

// Drops a pending session; an unknown id is ignored.
void sign_cancel(std::uint32_t session);

// Writes the container as upper-case hexadecimal digits from `start` over
// the reserved run of `length` digits; the digits after it stay "0". False
// (nothing written) when it does not fit.
bool write_container(std::span<std::uint8_t> file, std::uint64_t start, std::uint64_t length, const bridge::Bytes& container);

}  // namespace folvane::sign
