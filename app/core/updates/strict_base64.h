#pragma once
// Base64 of RFC 4648 (standard alphabet, padded), read strictly: no white
// space, no other characters, and only the one canonical spelling of each
// byte string, so a changed character never decodes to the same bytes.
#include <QByteArray>
#include <optional>

namespace folvane::app {

std::optional<QByteArray> decodeStrictBase64(const QByteArray& text);

}  // namespace folvane::app
