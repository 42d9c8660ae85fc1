#pragma once
// The secure store's file: "FVS1", a keeper byte (1: the key is in the
// keyring, 2: in the key file), a 12-byte nonce, the AES-256-GCM ciphertext
// of the contents and the 16-byte tag; the first five bytes are the
// associated data.
#include <QByteArray>
#include <optional>

namespace folvane::app::store_cipher {

enum class Keeper : unsigned char { keyring = 1, keyFile = 2 };

inline constexpr int kKeySize = 32;

// 32 bytes from the system's secure random source.
QByteArray newKey();
QByteArray seal(Keeper keeper, const QByteArray& key, const QByteArray& plain);
// The keeper named by a store file's header, or none when the header is not
// one of ours.
std::optional<Keeper> keeperOf(const QByteArray& file);
// The contents, or none when the file is damaged or sealed with another key.
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& file);

}  // namespace folvane::app::store_cipher
