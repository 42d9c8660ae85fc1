// The signature vault: its blob layout, purposes, key handling and refusals,
// and blobs read and written by an independent AES-GCM implementation.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/signatures/secure_vault.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

// Encrypts and decrypts with a key held in an in-memory store, so a test can set, withdraw or
// spoil that key before the vault looks it up. A purpose string goes in with the plaintext and
// must be given again on decryption; a blob made under one purpose is refused under another. The
// fixture stores these 32 bytes as base64, while the older-key test and the Python script take
// them directly, so blobs made without the fixture's vault can still be opened with the same key.
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

class SecureVaultTest : public ::testing::Test {
 protected:
  // The body runs after both members are built, so the key arrives when the vault already exists.
  // A test may still replace it, as long as it does so before its first vault call.
  SecureVaultTest() { keys->value = QString::fromLatin1(kKey.toBase64()); }
  std::shared_ptr<MemoryVaultKeys> keys = std::make_shared<MemoryVaultKeys>();
  SecureVault vault{keys};
};

TEST_F(SecureVaultTest, EmptyPlaintextIsThirtyTwoBytesAndComesBack) {
  // With no plaintext only the frame is left: 4 bytes of magic, 12 of nonce and a 16-byte GCM tag,
  // 32 in all.
  const QByteArray blob = resultOf(vault.encrypt({}, QStringLiteral("signatures")));
  ASSERT_EQ(blob.size(), 32);
  EXPECT_TRUE(blob.startsWith("ZQV1"));
  EXPECT_TRUE(SecureVault::isEncrypted(blob));
  EXPECT_EQ(resultOf(vault.decrypt(blob, QStringLiteral("signatures"))), QByteArray());
}

TEST_F(SecureVaultTest, FreshNonceEveryTimeAndLengthOfPlaintext) {
  const QByteArray a = resultOf(vault.encrypt("hallo", QStringLiteral("signatures")));
  const QByteArray b = resultOf(vault.encrypt("hallo", QStringLiteral("signatures")));
  EXPECT_NE(a, b);
  // Bytes 4 to 15 are the nonce. Comparing them directly matters because GCM breaks down when one
  // key meets the same nonce twice.
  EXPECT_NE(a.mid(4, 12), b.mid(4, 12));
  // GCM does not pad, so five bytes of text add exactly five to the 32 of the frame.
  EXPECT_EQ(a.size(), 32 + 5);
  EXPECT_EQ(resultOf(vault.decrypt(b, QStringLiteral("signatures"))), QByteArray("hallo"));
}

TEST_F(SecureVaultTest, RefusesWhatDoesNotMatch) {
  const QByteArray blob = resultOf(vault.encrypt("geheim", QStringLiteral("signature-image:a")));
  QByteArray flipped = blob;
  // The ciphertext of "geheim" fills bytes 16 to 21, so byte 20 lies inside it; the last byte of
  // the blob belongs to the tag.
  flipped[20] = char(flipped[20] ^ 0x01);
  QByteArray tagFlipped = blob;
  tagFlipped[tagFlipped.size() - 1] = char(tagFlipped[tagFlipped.size() - 1] ^ 0x80);
  // One text covers a wrong purpose, changed bytes and a wrong key, since a failed GCM tag does
  // not tell which of them it was.
  const QString mismatch = QStringLiteral("het versleutelde bestand is beschadigd of hoort bij een andere sleutel");
  // The last three rows fail before any decryption: 4 + 27 = 31 bytes is one short of the smallest
  // blob, 64 bytes of x are long enough but lack the magic, and the empty blob has neither.
  struct Case {
    const char* what;
    QByteArray blob;
    QString purpose;
    QString error;
  } cases[] = {
      {"other purpose", blob, QStringLiteral("signature-image:b"), mismatch},
      {"library purpose", blob, QStringLiteral("signatures"), mismatch},
      {"changed ciphertext", flipped, QStringLiteral("signature-image:a"), mismatch},
      {"changed tag", tagFlipped, QStringLiteral("signature-image:a"), mismatch},
      {"31 bytes with magic", QByteArray("ZQV1") + QByteArray(27, 'x'), QStringLiteral("signatures"),
       QStringLiteral("geen versleuteld bestand")},
      {"no magic", QByteArray(64, 'x'), QStringLiteral("signatures"), QStringLiteral("geen versleuteld bestand")},
      {"empty", QByteArray(), QStringLiteral("signatures"), QStringLiteral("geen versleuteld bestand")},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(vault.decrypt(c.blob, c.purpose)), c.error) << c.what;
  EXPECT_FALSE(SecureVault::isEncrypted("ZQV"));

  // Another key cannot read it either.
  auto otherKeys = std::make_shared<MemoryVaultKeys>();
  SecureVault other(otherKeys);
  EXPECT_EQ(errorOf(other.decrypt(blob, QStringLiteral("signature-image:a"))), mismatch);
}

TEST_F(SecureVaultTest, MakesAKeyOnceAndSharesTheLookup) {
  keys->value.reset();
  const auto first = vault.encrypt("a", QStringLiteral("signatures"));
  // Both calls are made before either is waited for, so the second must share the first one's
  // lookup. Two separate lookups could each make a key, and one of the blobs would then be
  // unreadable.
  const auto second = vault.encrypt("b", QStringLiteral("signatures"));
  ASSERT_TRUE(finished(first));
  ASSERT_TRUE(finished(second));
  EXPECT_EQ(keys->reads, 1);
  ASSERT_TRUE(keys->value.has_value());
  EXPECT_EQ(QByteArray::fromBase64(keys->value->toLatin1()).size(), 32);
  EXPECT_EQ(resultOf(vault.decrypt(second.result(), QStringLiteral("signatures"))), QByteArray("b"));
}

TEST_F(SecureVaultTest, KeyStoreFailurePassesThroughAndTheNextCallRetries) {
  keys->refuse = true;
  EXPECT_EQ(errorOf(vault.encrypt("a", QStringLiteral("signatures"))), QStringLiteral("sleutelbos weg"));
  keys->refuse = false;
  // The size is 32 + 1. Together with the two reads counted below it shows that a failed lookup is
  // not remembered: one read was refused, the next one succeeded.
  EXPECT_EQ(resultOf(vault.encrypt("a", QStringLiteral("signatures"))).size(), 33);
  EXPECT_EQ(keys->reads, 2);
}

TEST_F(SecureVaultTest, BadStoredKeysFail) {
  const QString bad = QStringLiteral("de sleutel van de handtekeningenkluis is ongeldig");
  // The first value does not decode as base64; the second decodes well but gives 16 bytes where
  // the vault needs 32. Each gets its own store and vault, so no key carries over.
  for (const QString& stored : {QStringLiteral("!!geen base64!!"), QString::fromLatin1(QByteArray(16, 'k').toBase64())}) {
    auto badKeys = std::make_shared<MemoryVaultKeys>();
    badKeys->value = stored;
    SecureVault badVault(badKeys);
    EXPECT_EQ(errorOf(badVault.encrypt("a", QStringLiteral("signatures"))), bad) << stored.toStdString();
  }
}

TEST(PlatformVaultKeyStoreTest, MovesTheOlderKeyAndKeepsItsValue) {
  SandboxedSecureStore secure;
  const QString older = QString::fromLatin1(kKey.toBase64());
  secure.store.write(PlatformVaultKeyStore::olderKeyName(), older);
  // Sealing directly with a fixed nonce makes the blob without touching the key store, so the move
  // has not happened yet when the vault is built.
  const QByteArray blob = SecureVault::seal(kKey, QByteArray(12, '\x07'), "oud", QStringLiteral("signatures"));

  SecureVault vault(std::make_shared<PlatformVaultKeyStore>(secure.store));
  // This decryption causes the key lookup and with it the move, so the checks on both key names
  // must come after it.
  EXPECT_EQ(resultOf(vault.decrypt(blob, QStringLiteral("signatures"))), QByteArray("oud"));
  EXPECT_EQ(secure.store.read(PlatformVaultKeyStore::keyName()), older);
  EXPECT_EQ(secure.store.read(PlatformVaultKeyStore::olderKeyName()), std::nullopt);
  // The store file itself holds no key in the clear.
  const QByteArray file = fileBytes(QDir(secure.sandbox.path()).filePath(SecureStore::fileName()));
  // Without this, the two checks below would also pass on a file that could not be read.
  EXPECT_FALSE(file.isEmpty());
  EXPECT_FALSE(file.contains(older.toLatin1()));
  EXPECT_FALSE(file.contains("signature-key"));
}

// An independent implementation (Python's cryptography) reads our blobs and
// writes blobs we read.
TEST_F(SecureVaultTest, BlobsCrossWithAnIndependentImplementation) {
  QTemporaryDir dir;
  // The purpose is passed as GCM's associated data, and AESGCM keeps the tag behind the
  // ciphertext, so everything from byte 16 on goes in as one piece. With -c the script's own
  // arguments start at sys.argv[1].
  const QString script = QStringLiteral(R"(
import sys, os
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
key = bytes.fromhex(sys.argv[1]); mode = sys.argv[2]; path = sys.argv[3]; purpose = sys.argv[4].encode()
if mode == "open":
    blob = open(path, "rb").read()
    assert blob[:4] == b"ZQV1"
    sys.stdout.buffer.write(AESGCM(key).decrypt(blob[4:16], blob[16:], purpose))
else:
    nonce = os.urandom(12)
    open(path, "wb").write(b"ZQV1" + nonce + AESGCM(key).encrypt(nonce, "van Python é".encode(), purpose))
)");
  const QString ours = dir.filePath(QStringLiteral("ours.bin"));
  writeBytes(ours, resultOf(vault.encrypt("van ons ✓", QStringLiteral("signature-image:k1"))));
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::fromLatin1(kKey.toHex()),
                                           QStringLiteral("open"), ours, QStringLiteral("signature-image:k1")});
  // If python3 cannot start or hangs, this ends the test, because the exit code would then mean
  // nothing.
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), QStringLiteral("van ons ✓"));

  const QString theirs = dir.filePath(QStringLiteral("theirs.bin"));
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::fromLatin1(kKey.toHex()),
                                           QStringLiteral("seal"), theirs, QStringLiteral("signatures")});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(resultOf(vault.decrypt(fileBytes(theirs), QStringLiteral("signatures")))),
            QStringLiteral("van Python é"));
  // The wrong purpose merely extends the right one, so a comparison by prefix would let it
  // through.
  EXPECT_FALSE(errorOf(vault.decrypt(fileBytes(theirs), QStringLiteral("signatures2"))).isEmpty());
}

}  // namespace
}  // namespace folvane::app::test
