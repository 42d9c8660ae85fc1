// The signature library on disk: encrypted files, a new store reading them
// back, damage that drops one signature or refuses the whole library, and
// the move from the older plain files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <cstdio>
#include <functional>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "core/secure_store/private_file.h"
#include "core/signatures/secure_vault.h"
#include "core/signatures/signature_forms.h"
#include "core/signatures/signature_image.h"
#include "core/signatures/signature_store.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

// Collects debug lines while it lives.
class DebugLines {
 public:
  // Qt takes a plain function as its handler, so the lambda cannot capture this object and writes
  // to a static list instead. That list is shared, which is why it is cleared here and why two
  // collectors should not be alive together.
  DebugLines() {
    lines().clear();
    _previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      lines().append(text);
    });
  }
  // Puts back the handler that was there before. Until then, Qt's messages of each type end up in
  // the list and not in the test output.
  ~DebugLines() { qInstallMessageHandler(_previous); }
  static QStringList& lines() {
    static QStringList all;
    return all;
  }
  // Matches the start of a line only, as the rest holds details that vary.
  bool has(const QString& start) const {
    for (const QString& line : lines())
      if (line.startsWith(start)) return true;
    return false;
  }

 private:
  QtMessageHandler _previous = nullptr;
};

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The line runs from x = 10 to w - 11 at half height, 100 pixels for the default width; w must be
// above 20 for there to be any ink. The white around it gives the import something to remove.
QByteArray inkPng(int w = 120, int h = 40) {
  QImage image(w, h, QImage::Format_RGBA8888);
  image.fill(Qt::white);
  for (int x = 10; x < w - 10; ++x) image.setPixelColor(x, h / 2, QColor(0, 0, 80));
  return pngOf(image);
}

class SignatureStoreTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return QDir(secure.sandbox.path()).filePath(name); }
  // A store as a fresh start of the program sees it.
  std::unique_ptr<SignatureStore> freshStore() {
    // A vault of its own makes each store fetch the key from the secure store again, as after a
    // restart. The fixture keeps the vaults until the test ends, and through unique_ptr their
    // addresses stay the same when the vector grows.
    vaults.push_back(std::make_unique<SecureVault>(std::make_shared<PlatformVaultKeyStore>(secure.store)));
    return std::make_unique<SignatureStore>([this] { return secure.sandbox.path(); }, *vaults.back());
  }
  // Does not check loadFailed(), because a damaged library also ends up as loaded; tests that care
  // look at it themselves.
  std::unique_ptr<SignatureStore> loadedStore() {
    auto store = freshStore();
    EXPECT_TRUE(finished(store->load()));
    EXPECT_TRUE(store->loaded());
    return store;
  }
  Signature ink(const QString& name) {
    return *SignatureForms::fromRaw(QColor::fromRgba(0xFF111114), name, {{QPointF(1, 2), QPointF(30, 9)}}, 3.2);
  }
  // Runs a real import first, so the stored size is that of the cropped picture and not 120 by 40.
  Signature picture(const QString& name) {
    return SignatureForms::fromImage(resultOf(SignatureImage::process(inkPng(), true)), name);
  }
  QStringList names(const SignatureStore& store) {
    QStringList out;
    for (const Signature& s : store.items()) out.append(s.name);
    return out;
  }

  SandboxedSecureStore secure;
  std::vector<std::unique_ptr<SecureVault>> vaults;
};

TEST_F(SignatureStoreTest, NothingStoredLoadsEmpty) {
  auto store = loadedStore();
  EXPECT_TRUE(store->items().isEmpty());
  EXPECT_FALSE(store->loadFailed());
  // Loading alone must not create a library file.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("signatures.bin"))));
}

TEST_F(SignatureStoreTest, StoredEncryptedAndReadBackByANewStore) {
  auto store = loadedStore();
  const Signature a = ink(QStringLiteral("Paraaf Qx7"));
  const Signature b = picture(QStringLiteral("Scan"));
  ASSERT_EQ(errorOf(store->add(a)), QString());
  ASSERT_EQ(errorOf(store->add(b)), QString());

  const QByteArray library = fileBytes(path(QStringLiteral("signatures.bin")));
  const QByteArray image = fileBytes(path(QStringLiteral("signatures/") + b.id + QStringLiteral(".bin")));
  ASSERT_TRUE(library.startsWith("ZQV1"));
  ASSERT_TRUE(image.startsWith("ZQV1"));
  // Looks for both names, a JSON key and the marks of a PNG, so that neither the list nor the
  // picture can have been written in the clear.
  for (const QByteArray& file : {library, image}) {
    for (const char* plain : {"Paraaf Qx7", "strokes", "\x89PNG", "IHDR", "Scan"})
      EXPECT_FALSE(file.contains(plain)) << plain;
  }
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("signatures.bin.tmp"))));
  // The vault's key is in the secure store, which shows it to nobody.
  const auto key = secure.store.read(PlatformVaultKeyStore::keyName());
  // Ends the test if there is no key, since the search through the files below dereferences it.
  ASSERT_TRUE(key.has_value());
  QDirIterator files(secure.sandbox.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) EXPECT_FALSE(fileBytes(files.next()).contains(key->toLatin1())) << files.filePath().toStdString();

  // The new store has a new vault, so this also shows that the key itself came back from the
  // secure store.
  auto again = loadedStore();
  ASSERT_EQ(names(*again), (QStringList{QStringLiteral("Paraaf Qx7"), QStringLiteral("Scan")}));
  const Signature readInk = again->items()[0];
  EXPECT_EQ(readInk.id, a.id);
  EXPECT_EQ(readInk.color.rgba(), 0xFF111114u);
  EXPECT_DOUBLE_EQ(readInk.aspect, a.aspect);
  const Signature readImage = again->items()[1];
  // Must stop the test on failure, because the lines below dereference the picture.
  ASSERT_TRUE(readImage.isImage());
  EXPECT_EQ(readImage.image->width, b.image->width);
  EXPECT_EQ(readImage.image->height, b.image->height);
}

TEST_F(SignatureStoreTest, ItemsAreACopyAndRemovalDeletesOnlyImageFiles) {
  auto store = loadedStore();
  const Signature a = ink(QStringLiteral("Handtekening"));
  const Signature b = picture(QStringLiteral("Scan"));
  ASSERT_EQ(errorOf(store->add(a)), QString());
  ASSERT_EQ(errorOf(store->add(b)), QString());
  const QList<Signature> before = store->items();
  const QString imageFile = path(QStringLiteral("signatures/") + b.id + QStringLiteral(".bin"));
  // Counted before the ink signature goes. It has no picture file, so its removal must leave this
  // number alone; only the second removal takes a file away.
  const int files = int(QDir(path(QStringLiteral("signatures"))).entryList(QDir::Files).size());

  ASSERT_EQ(errorOf(store->remove(a.id)), QString());
  EXPECT_EQ(before.size(), 2);
  EXPECT_EQ(QDir(path(QStringLiteral("signatures"))).entryList(QDir::Files).size(), files);
  ASSERT_EQ(errorOf(store->remove(b.id)), QString());
  EXPECT_FALSE(QFileInfo::exists(imageFile));
  // A fresh store finds nothing, so the removals reached the disk and not just the list in memory.
  EXPECT_TRUE(loadedStore()->items().isEmpty());
}

TEST_F(SignatureStoreTest, FlippedByteRefusesTheLibraryAndKeepsTheFile) {
  {
    auto store = loadedStore();
    ASSERT_EQ(errorOf(store->add(ink(QStringLiteral("Handtekening")))), QString());
    ASSERT_EQ(errorOf(store->add(picture(QStringLiteral("Scan")))), QString());
  }
  const QString file = path(QStringLiteral("signatures.bin"));
  const QByteArray good = fileBytes(file);
  QByteArray bad = good;
  // Size and magic stay as they were; the change shows only when the blob is decrypted.
  bad[good.size() / 2] = char(bad[good.size() / 2] ^ 0x10);
  writeBytes(file, bad);

  // Must be in place before the store loads, or the line is missed.
  DebugLines debug;
  auto store = loadedStore();
  EXPECT_TRUE(store->loadFailed());
  EXPECT_TRUE(debug.has(QStringLiteral("handtekeningen laden mislukt: ")));
  // Adding would save a list without the signatures that could not be read and so overwrite them.
  // The store therefore refuses both changes, and the damaged bytes must still be there
  // afterwards.
  EXPECT_EQ(errorOf(store->add(ink(QStringLiteral("Nieuw")))), SignatureStore::loadFailedText());
  EXPECT_EQ(errorOf(store->remove(QStringLiteral("x"))), SignatureStore::loadFailedText());
  EXPECT_EQ(fileBytes(file), bad);

  writeBytes(file, good);
  // With the one byte restored the whole library is back, which is what refusing to write was for.
  EXPECT_EQ(names(*loadedStore()), (QStringList{QStringLiteral("Handtekening"), QStringLiteral("Scan")}));
}

// A signature whose picture cannot be read stays in the list, shown as
// unavailable, and is written back as it was stored: once its picture reads
// again, it is there as before.
TEST_F(SignatureStoreTest, AnUnreadablePictureKeepsItsSignatureAsUnavailable) {
  // Kept outside the block because the ids and file names are needed after the store that wrote
  // them is gone.
  Signature one, two;
  {
    auto store = loadedStore();
    one = picture(QStringLiteral("Een"));
    two = picture(QStringLiteral("Twee"));
    ASSERT_EQ(errorOf(store->add(ink(QStringLiteral("Inkt")))), QString());
    ASSERT_EQ(errorOf(store->add(one)), QString());
    ASSERT_EQ(errorOf(store->add(two)), QString());
  }
  const QString fileOne = path(QStringLiteral("signatures/") + one.id + QStringLiteral(".bin"));
  const QString fileTwo = path(QStringLiteral("signatures/") + two.id + QStringLiteral(".bin"));
  // The good blobs are kept in memory, since the steps below overwrite the files several times.
  const QByteArray blobOne = fileBytes(fileOne), blobTwo = fileBytes(fileTwo);
  const auto unavailable = [](const SignatureStore& store) {
    QStringList out;
    for (const Signature& s : store.items()) {
      if (s.unavailable) out << s.name;
    }
    return out;
  };
  const QStringList all{QStringLiteral("Inkt"), QStringLiteral("Een"), QStringLiteral("Twee")};

  {  // truncated
    // Cutting five bytes shortens the tag, so decryption fails although the start of the file is
    // intact.
    writeBytes(fileOne, blobOne.left(blobOne.size() - 5));
    DebugLines debug;
    auto store = loadedStore();
    EXPECT_FALSE(store->loadFailed());
    EXPECT_EQ(names(*store), all);
    EXPECT_EQ(unavailable(*store), QStringList{QStringLiteral("Een")});
    EXPECT_TRUE(debug.has(QStringLiteral("afbeelding van handtekening ontbreekt: ")));
  }
  {  // swapped with the other id's blob, then a save
    // Both blobs are whole and made with the same key, so what refuses them is their tie to an id.
    // Without that tie, each signature would quietly show the other's picture.
    writeBytes(fileOne, blobTwo);
    writeBytes(fileTwo, blobOne);
    auto store = loadedStore();
    EXPECT_EQ(unavailable(*store), (QStringList{QStringLiteral("Een"), QStringLiteral("Twee")}));
    // This save happens while two pictures are unreadable. It must write their entries back as
    // they were, or they would be missing from the reread list.
    ASSERT_EQ(errorOf(store->add(ink(QStringLiteral("Nog een")))), QString());
    auto reread = loadedStore();
    EXPECT_EQ(names(*reread), all + QStringList{QStringLiteral("Nog een")});
    EXPECT_EQ(unavailable(*reread), (QStringList{QStringLiteral("Een"), QStringLiteral("Twee")}));
  }
  // The pictures back in place: nothing was lost.
  writeBytes(fileOne, blobOne);
  writeBytes(fileTwo, blobTwo);
  auto store = loadedStore();
  EXPECT_TRUE(unavailable(*store).isEmpty());
  EXPECT_TRUE(store->items()[1].isImage());
  EXPECT_EQ(store->items()[1].id, one.id);
  // Removing an unavailable one removes it for good.
  writeBytes(fileTwo, blobOne);
  // The file of the second signature now holds the first one's blob, so it is unavailable again
  // when it is removed.
  auto again = loadedStore();
  ASSERT_EQ(errorOf(again->remove(two.id)), QString());
  // "Nog een" is still there from the save in the block above.
  EXPECT_EQ(names(*loadedStore()), (QStringList{QStringLiteral("Inkt"), QStringLiteral("Een"), QStringLiteral("Nog een")}));
  // The picture file goes too, even though its content could not be read.
  EXPECT_FALSE(QFileInfo::exists(fileTwo));
}

// What stands where the library lives: a link the user made to a file of
// the user's is followed and written through (the link stays); what another
// user could have put there (a link of theirs, a link to a file of theirs)
// is set aside, never followed, and the user starts with a library of their
// own; a named pipe of the user's is refused without blocking. Nothing
// outside changes but what the user's own link leads to.
TEST_F(SignatureStoreTest, ALinkAPipeOrADeviceIsFollowedSetAsideOrRefusedAndNothingBlocks) {
  {
    auto store = loadedStore();
    ASSERT_EQ(errorOf(store->add(ink(QStringLiteral("Inkt")))), QString());
  }
  const QString library = path(QStringLiteral("signatures.bin"));
  const QByteArray stored = fileBytes(library);
  const QString own = path(QStringLiteral("eigen.bin"));
  const QString others = path(QStringLiteral("van-een-ander.bin"));
  writeBytes(own, stored);
  writeBytes(others, stored);
  // Only root can give files away to another user, so without it the last three cases are skipped.
  const bool root = ::geteuid() == 0;
  if (root) ::chown(QFile::encodeName(others).constData(), 65534, 65534);
  const auto linkOfAnother = [&](const QString& to) {
    // The first argument is the target and the second the new link. The lchown that follows
    // changes the owner of the link itself; chown would follow it and change the target.
    QFile::link(to, library);
    ::lchown(QFile::encodeName(library).constData(), 65534, 65534);
  };
  enum class Outcome { followed, setAside, refused };
  const struct {
    const char* what;
    bool needsRoot;  // to make something another user owns
    std::function<void()> make;
    Outcome outcome;
  } cases[] = {
      {"the user's link to a copy of the library", false, [&] { QFile::link(own, library); }, Outcome::followed},
      {"a named pipe", false, [&] { ::mkfifo(QFile::encodeName(library).constData(), 0600); }, Outcome::refused},
      {"another user's link to a copy of the library", true, [&] { linkOfAnother(own); }, Outcome::setAside},
      {"another user's link to /dev/zero", true, [&] { linkOfAnother(QStringLiteral("/dev/zero")); }, Outcome::setAside},
      {"a link to another user's copy", true, [&] { QFile::link(others, library); }, Outcome::setAside},
  };
  // Counts the cases that really ran, so the check at the end holds with and without root.
  int setAside = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;
    // Takes away what the previous case left. For a link this removes the link and not the file it
    // leads to.
    QFile::remove(library);
    c.make();
    DebugLines debug;
    auto store = loadedStore();
    switch (c.outcome) {
      case Outcome::refused:
        EXPECT_TRUE(store->loadFailed());
        // The pipe has no one at its other end, so a plain open for reading or writing could wait
        // forever; the test would hang here instead of failing.
        EXPECT_EQ(errorOf(store->add(ink(QStringLiteral("Nieuw")))), SignatureStore::loadFailedText());
        break;
      case Outcome::followed: {
        EXPECT_FALSE(store->loadFailed());
        EXPECT_EQ(names(*store), QStringList{QStringLiteral("Inkt")});
        EXPECT_EQ(errorOf(store->add(ink(QStringLiteral("Nieuw")))), QString());
        EXPECT_TRUE(QFileInfo(library).isSymLink());
        // The link being intact is not enough: the changed bytes in the target show that the save
        // went through it.
        EXPECT_NE(fileBytes(own), stored) << "not written through the link";
        // Restored because a later case links to this file again and the check after the loop
        // expects the original bytes.
        writeBytes(own, stored);
        break;
      }
      case Outcome::setAside: {
        ++setAside;
        EXPECT_FALSE(store->loadFailed());
        EXPECT_EQ(names(*store), QStringList());
        EXPECT_EQ(errorOf(store->add(ink(QStringLiteral("Nieuw")))), QString());
        const QFileInfo saved(library);
        // isFile() follows links, so a link to a regular file would pass it; both halves are
        // needed to show that a file of its own stands here.
        EXPECT_TRUE(saved.isFile() && !saved.isSymLink());
        break;
      }
    }
  }
  EXPECT_EQ(fileBytes(own), stored);
  // The other user's copy was never written, although root would have been allowed to.
  EXPECT_EQ(fileBytes(others), stored);
  QFileInfo zero(QStringLiteral("/dev/zero"));
  // A save through the link, or a rename over its target, could have turned the device into a
  // regular file.
  EXPECT_FALSE(zero.isFile());
  // What was set aside stands aside, and no temporary file was left.
  const QStringList left =
      QDir(secure.sandbox.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
  // With root three entries were set aside, without it none. QDir::System is in the filter above
  // because pipes, devices and broken links are not listed without it.
  EXPECT_EQ(left.filter(QStringLiteral("signatures.bin.vreemd-")).size(), setAside) << left.join(u' ').toStdString();
  EXPECT_TRUE(left.filter(QStringLiteral("folvane-tmp")).isEmpty()) << left.join(u' ').toStdString();
  EXPECT_TRUE(left.filter(QStringLiteral(".tmp-")).isEmpty()) << left.join(u' ').toStdString();
}

// A file of the library that its user may not write is not replaced, though
// its folder would allow the rename (as root the write runs in a child that
// has dropped to an ordinary user).
TEST(SignatureLibraryDeathTest, AReadOnlyFileIsNotReplaced) {
  // In this style the child process starts the test program again and runs this test from its
  // beginning up to the statement below, so the preparation runs there as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
  const QString library = dir.filePath(QStringLiteral("signatures.bin"));
  writeBytes(library, "oud");
  ::chmod(QFile::encodeName(library).constData(), 0444);
  // The folder is open to everyone, so only the file's own mode stands in the way. The group is
  // dropped before the user, because after setuid the right to change it is gone. Exit code 3
  // means the rights could not be dropped, 1 that the write succeeded and 0 that it was refused;
  // the reason must also appear on stderr.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        const auto refused = private_file::writeAtomically(library, QByteArrayLiteral("nieuw"));
        std::fprintf(stderr, "%s\n", refused ? qPrintable(*refused) : "geschreven");
        std::_Exit(refused ? 0 : 1);
      },
      testing::ExitedWithCode(0), "Permission denied");
  EXPECT_EQ(fileBytes(library), QByteArray("oud"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"signatures.bin"});
}

// Adds the older layout to the fixture: a plain signatures.json with the pictures beside it as PNG
// files named after their id.
class LegacyLibraryTest : public SignatureStoreTest {
 protected:
  void writeLegacy() {
    // The third entry has a number for a name, which does not fit, so a move is expected to yield
    // two signatures out of three.
    const QByteArray json = R"([
      {"id":"k1","name":"Oud","aspect":3,"color":4279308564,"strokeWidth":0.02,"strokes":[[0.1,0.5,0.9,0.5]]},
      {"id":"k2","name":"Scan","aspect":3,"color":4278190080,"strokeWidth":0,"image":"k2.png","strokes":[]},
      {"id":"k3","name":7,"aspect":3,"color":1,"strokeWidth":0,"strokes":[]}
    ])";
    writeBytes(path(QStringLiteral("signatures.json")), json);
    writeBytes(path(QStringLiteral("signatures/k2.png")), inkPng());
  }
};

TEST_F(LegacyLibraryTest, MovesToEncryptedFilesThenRemovesTheOldOnes) {
  writeLegacy();
  auto store = loadedStore();
  EXPECT_FALSE(store->loadFailed());
  EXPECT_EQ(names(*store), (QStringList{QStringLiteral("Oud"), QStringLiteral("Scan")}));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("signatures.json"))));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("signatures/k2.png"))));
  EXPECT_TRUE(fileBytes(path(QStringLiteral("signatures/k2.bin"))).startsWith("ZQV1"));
  // The plain files are gone by now, so this second load can draw only on the encrypted ones.
  EXPECT_EQ(names(*loadedStore()), (QStringList{QStringLiteral("Oud"), QStringLiteral("Scan")}));
}

TEST_F(LegacyLibraryTest, ALinkPlantedWhereTheLibraryGoesIsSetAsideAndTheMoveCompletes) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root to arrange";
  writeLegacy();
  // Another user planted a link that leads nowhere where the library will go.
  ASSERT_TRUE(QFile::link(path(QStringLiteral("nergens.bin")), path(QStringLiteral("signatures.bin"))));
  // The owner makes the difference: a link of the user's own would be followed. The assertion
  // makes sure the link really belongs to someone else before the store sees it.
  ASSERT_EQ(::lchown(QFile::encodeName(path(QStringLiteral("signatures.bin"))).constData(), 65534, 65534), 0);
  auto store = loadedStore();
  EXPECT_FALSE(store->loadFailed());
  EXPECT_EQ(names(*store), (QStringList{QStringLiteral("Oud"), QStringLiteral("Scan")}));
  const QFileInfo library(path(QStringLiteral("signatures.bin")));
  // The move wrote a file of its own in place of the link.
  EXPECT_TRUE(library.isFile() && !library.isSymLink());
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("signatures.json"))));
  EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("signatures/k2.bin"))));
  // Had the save followed the link, it would have created this file.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nergens.bin"))));
}

TEST_F(LegacyLibraryTest, CurrentLibraryWinsAndTheOlderFileStays) {
  {
    auto store = loadedStore();
    ASSERT_EQ(errorOf(store->add(ink(QStringLiteral("Nieuw")))), QString());
  }
  // Written after the current library exists, so the next load finds both.
  writeLegacy();
  auto store = loadedStore();
  EXPECT_EQ(names(*store), (QStringList{QStringLiteral("Nieuw")}));
  // Nothing was taken over from the older file, so deleting it would lose the signatures in it.
  EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("signatures.json"))));
}

TEST_F(SignatureStoreTest, LostVaultKeyRefusesTheLibraryNotTheFile) {
  {
    auto store = loadedStore();
    ASSERT_EQ(errorOf(store->add(ink(QStringLiteral("Handtekening")))), QString());
  }
  // The fresh store below has a new vault, so no key remembered from before can help it.
  secure.store.remove(PlatformVaultKeyStore::keyName());
  const QByteArray before = fileBytes(path(QStringLiteral("signatures.bin")));
  auto store = loadedStore();
  // A missing key counts as a failed load and not as an empty library. An empty one would accept
  // an add and overwrite signatures that the old key could still open.
  EXPECT_TRUE(store->loadFailed());
  EXPECT_EQ(fileBytes(path(QStringLiteral("signatures.bin"))), before);
}

}  // namespace
}  // namespace folvane::app::test
