// The secure store on its key-file path and with a keyring that the test
// plays: the file format, the key's place, and refusals that keep the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/async/user_error.h"
#include "core/secure_store/secure_store.h"
#include "support/await.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// A keyring held in memory; it can stop answering.
class MemoryKeyring : public KeyringAccess {
 public:
  // Silence is checked before the keys, so a keyring that stopped answering reports unavailable
  // even for a folder whose key it holds. Absent is kept for a keyring that does answer; the tests
  // below need the two apart.
  Lookup lookup(const QString& folder) override {
    if (!answering) return {Status::unavailable, {}, QStringLiteral("weg")};
    if (!keys.contains(folder)) return {Status::absent, {}, {}};
    return {Status::found, keys.value(folder), {}};
  }
  bool store(const QString& folder, const QByteArray& key, QString* error) override {
    if (!answering) return false;
    keys.insert(folder, key);
    return true;
  }
  bool answering = true;
  QHash<QString, QByteArray> keys;
};

// A missing or unreadable file gives an empty array, just like an empty file, so check the size
// before indexing into the result.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the nine permission bits. st starts zeroed, so a path that cannot be examined gives 0,
// which fails a comparison with 0600.
mode_t modeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 0777;
}

// Gives the text of the UserError that the action throws, or an empty string when it returns
// normally. Another type of exception passes through and fails the test.
QString errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const UserError& e) {
    return e.text();
  }
  return {};
}

class SecureStoreTest : public ::testing::Test {
 protected:
  QString storePath() const { return QDir(dir.path()).filePath(QStringLiteral("secure-store.bin")); }
  QString keyPath() const { return QDir(dir.path()).filePath(QStringLiteral("secure-store.key")); }
  QTemporaryDir dir;
};

TEST_F(SecureStoreTest, KeyFilePathRoundTripsAndKeepsTheFormat) {
  // Holds characters of one, two and four UTF-8 bytes; the last one takes a surrogate pair in a
  // QString.
  const QString secret = QStringLiteral("geheim-token-ë-\U0001F511");
  {
    // The block ends this store before the file is examined, so the second store below can get the
    // values only from the folder.
    SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
    EXPECT_EQ(store.read(QStringLiteral("a")), std::nullopt);
    EXPECT_FALSE(QFile::exists(storePath()));
    store.write(QStringLiteral("a"), secret);
    store.write(QStringLiteral("b"), QStringLiteral("twee"));
    store.remove(QStringLiteral("b"));
  }
  const QByteArray file = readAll(storePath());
  // At least 33 bytes: five of header, twelve of nonce and sixteen of tag, before any ciphertext.
  // An assert, because at(4) below needs that byte to exist.
  ASSERT_GE(file.size(), 5 + 12 + 16);
  EXPECT_EQ(file.left(4), QByteArray("FVS1"));
  // The keeper byte tells where the key is: 2 for the key file, 1 for the keyring.
  EXPECT_EQ(file.at(4), char(2));
  EXPECT_FALSE(file.contains(secret.toUtf8()));
  // The ASCII start is sought on its own, so text stored with its last characters in another
  // encoding is found too.
  EXPECT_FALSE(file.contains("geheim"));
  EXPECT_EQ(readAll(keyPath()).size(), 32);
  EXPECT_EQ(modeOf(storePath()), mode_t(0600));
  EXPECT_EQ(modeOf(keyPath()), mode_t(0600));

  SecureStore again([this] { return dir.path(); }, KeyringAccess::none());
  EXPECT_EQ(again.read(QStringLiteral("a")), secret);
  EXPECT_EQ(again.read(QStringLiteral("b")), std::nullopt);
  // Only our own files are in the folder (no temporary file left behind).
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(SecureStoreTest, KeyringPathKeepsTheKeyOutOfTheFolder) {
  auto keyring = std::make_shared<MemoryKeyring>();
  {
    SecureStore store([this] { return dir.path(); }, keyring);
    store.write(QStringLiteral("k"), QStringLiteral("v"));
  }
  EXPECT_EQ(readAll(storePath()).at(4), char(1));
  EXPECT_FALSE(QFile::exists(keyPath()));
  EXPECT_EQ(keyring->keys.value(dir.path()).size(), 32);
  SecureStore again([this] { return dir.path(); }, keyring);
  EXPECT_EQ(again.read(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(SecureStoreTest, AKeyringThatStopsAnsweringIsAnErrorNeverANewKey) {
  auto keyring = std::make_shared<MemoryKeyring>();
  // One store throughout: even after a successful write it must not go on with a key it remembers
  // once the keyring is silent.
  SecureStore store([this] { return dir.path(); }, keyring);
  store.write(QStringLiteral("k"), QStringLiteral("v"));
  const QByteArray before = readAll(storePath());
  keyring->answering = false;
  EXPECT_TRUE(errorOf([&] { store.read(QStringLiteral("k")); }).contains(QStringLiteral("sleutelbos")));
  EXPECT_FALSE(errorOf([&] { store.write(QStringLiteral("k"), QStringLiteral("w")); }).isEmpty());
  EXPECT_FALSE(QFile::exists(keyPath()));
  EXPECT_EQ(readAll(storePath()), before);
  // The key gone from a keyring that answers: refused as well.
  keyring->answering = true;
  // Lookup now says absent instead of unavailable. With a store file present that must not count
  // as a first use: a new key could not decrypt what is already there.
  keyring->keys.clear();
  EXPECT_FALSE(errorOf([&] { store.write(QStringLiteral("k"), QStringLiteral("w")); }).isEmpty());
  EXPECT_EQ(readAll(storePath()), before);
}

TEST_F(SecureStoreTest, ChangedOrForeignBytesAreRefusedAndTheFileStaysAsItWas) {
  {
    SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
    store.write(QStringLiteral("k"), QStringLiteral("v"));
  }
  const QByteArray good = readAll(storePath());
  // Every region: header's keeper byte, nonce, ciphertext, tag; and a cut file.
  struct Case {
    const char* name;
    std::function<QByteArray(QByteArray)> change;
  };
  // The offsets follow from the layout: 0 to 3 magic, 4 keeper, 5 to 16 nonce, ciphertext from 17,
  // tag in the last sixteen bytes. So b[7] lies in the nonce and b[18] in the ciphertext, and a
  // file cut to 20 bytes is shorter than the 33 that header, nonce and tag need.
  const std::vector<Case> cases = {
      {"magic", [](QByteArray b) { b[0] = 'X'; return b; }},
      {"keeper", [](QByteArray b) { b[4] = char(1); return b; }},
      {"nonce", [](QByteArray b) { b[7] = char(b[7] ^ 1); return b; }},
      {"ciphertext", [](QByteArray b) { b[18] = char(b[18] ^ 0x40); return b; }},
      {"tag", [](QByteArray b) { b[b.size() - 1] = char(b[b.size() - 1] ^ 1); return b; }},
      {"cut", [](QByteArray b) { return b.left(20); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bad = c.change(good);
    {
      QFile file(storePath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bad);
    }
    // The keyring is new and empty for each case, so the changed keeper byte points to a place
    // without a key.
    SecureStore store([this] { return dir.path(); }, std::make_shared<MemoryKeyring>());
    EXPECT_FALSE(errorOf([&] { store.read(QStringLiteral("k")); }).isEmpty());
    // Write and remove have to refuse too: going ahead would replace a file whose other values
    // could not be read.
    EXPECT_FALSE(errorOf([&] { store.write(QStringLiteral("k"), QStringLiteral("neu")); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { store.remove(QStringLiteral("k")); }).isEmpty());
    EXPECT_EQ(readAll(storePath()), bad);
  }
}

TEST_F(SecureStoreTest, ALostKeyFileIsRefusedAndNotRemade) {
  {
    SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
    store.write(QStringLiteral("k"), QStringLiteral("v"));
  }
  const QByteArray before = readAll(storePath());
  ASSERT_TRUE(QFile::remove(keyPath()));
  SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
  EXPECT_EQ(errorOf([&] { store.read(QStringLiteral("k")); }),
            QStringLiteral("De beveiligde opslag is niet te openen: de sleutel ontbreekt."));
  EXPECT_FALSE(errorOf([&] { store.write(QStringLiteral("k"), QStringLiteral("w")); }).isEmpty());
  EXPECT_FALSE(QFile::exists(keyPath()));
  EXPECT_EQ(readAll(storePath()), before);
}

TEST_F(SecureStoreTest, AKeyFileOthersMayReadIsRefused) {
  {
    SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
    store.write(QStringLiteral("k"), QStringLiteral("v"));
  }
  ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0644), 0);
  SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
  EXPECT_TRUE(errorOf([&] { store.read(QStringLiteral("k")); }).contains(QStringLiteral("leesbaar")));
  // A link in place of the key file is not followed.
  ASSERT_TRUE(QFile::remove(keyPath()));
  QTemporaryDir elsewhere;
  const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("key"));
  // The link points to a file that does not exist. Creating a key through it would make that file,
  // and the last check would see it.
  ASSERT_TRUE(QFile::link(target, keyPath()));
  EXPECT_FALSE(errorOf([&] { store.write(QStringLiteral("x"), QStringLiteral("y")); }).isEmpty());
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SecureStoreTest, AsynchronousOperationsRunInOrder) {
  SecureStore store([this] { return dir.path(); }, KeyringAccess::none());
  QList<QFuture<void>> writes;
  // The futures are kept but not awaited, so writes may still be pending when the read is queued;
  // 19 as its value shows that it ran after the last one.
  for (int i = 0; i < 20; ++i) writes.append(store.writeAsync(QStringLiteral("n"), QString::number(i)));
  const auto last = store.readAsync(QStringLiteral("n"));
  ASSERT_TRUE(app::test::awaitFinished(last));
  EXPECT_EQ(last.result(), QStringLiteral("19"));
  ASSERT_TRUE(app::test::awaitFinished(store.removeAsync(QStringLiteral("n"))));
  EXPECT_EQ(store.read(QStringLiteral("n")), std::nullopt);
}

}  // namespace
}  // namespace folvane::app
