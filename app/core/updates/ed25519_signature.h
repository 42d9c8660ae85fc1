#pragma once
// Checks an Ed25519 signature (RFC 8032) with a raw 32-byte public key.
#include <QByteArray>

namespace folvane::app {

// True only when the key has 32 bytes, the signature 64 and it verifies over
// exactly `message`.
bool ed25519Verifies(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message);

}  // namespace folvane::app
