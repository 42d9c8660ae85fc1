#include "core/updates/strict_base64.h"

namespace folvane::app {

std::optional<QByteArray> decodeStrictBase64(const QByteArray& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // Unused bits must be zero and padding exactly as long as needed.
  if (decoded.decoded.toBase64() != text) return std::nullopt;
  return decoded.decoded;
}

}  // namespace folvane::app
