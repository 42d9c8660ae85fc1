// Files whose names are no valid UTF-8, as the program's chooser hands them
// on (a URL with the name's bytes as escapes): every place that takes a
// chosen file reaches that very file and shows it under its name with
// replacement characters, and a file that is gone or may not be read says
// so under that name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "core/async/failure_text.h"
#include "core/files/local_file.h"
#include "core/files/raw_file_names.h"
#include "core/merge/file_picker.h"
#include "core/signatures/signature_pad_model.h"
#include "core/signing/certificate_sign_dialog.h"
#include "signing/fake_signing_calls.h"
#include "support/await.h"
#include "support/qt_app.h"
#include "support/raw_named_files.h"

namespace folvane::app {
namespace {

using test::spinUntil;

class OddNames : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString shown(const QString& name) const { return dir.path() + u'/' + name; }

  QTemporaryDir dir;
  folvane::test::RawNamedFiles files{dir.path()};
};

// What a chosen file is, by the bytes of its name: its path reaches it (the
// held descriptor's for a name that is no UTF-8), it shows with replacement
// characters, and a failure names it so.
TEST_F(OddNames, AFileIsReachedByTheBytesOfItsName) {
  const QByteArray plain = files.file("gewoon.txt", "gewoon");
  const QByteArray odd = files.file("\xff\xfe.txt", "vreemd");
  // Its name is text, the folder's is not.
  ASSERT_FALSE(files.folder("\xfd").isEmpty());
  const QByteArray inOddFolder = files.file("\xfd/binnen.txt", "in een vreemde map");
  const QByteArray unreadable = files.file("\xfc.txt", "geheim");
  ASSERT_EQ(::chmod(unreadable.constData(), 0), 0);
  const bool root = ::geteuid() == 0;
  const QByteArray missing = files.path("\xfb.txt");
  // A file literally named with the replacement character, which a name
  // read as text would reach instead.
  files.file("\xef\xbf\xbd\xef\xbf\xbd.txt", "de verkeerde");

  const struct {
    const char* what;
    QByteArray path;
    bool held;
    QString shownPath;
    QByteArray contents;  // when read
    QString failure;      // when not
    bool gone;
  } cases[] = {
      {"a name in UTF-8", plain, false, shown("gewoon.txt"), "gewoon", {}, false},
      {"a name that is no UTF-8", odd, true, shown("\uFFFD\uFFFD.txt"), "vreemd", {}, false},
      {"a folder's name that is no UTF-8", inOddFolder, true, shown("\uFFFD/binnen.txt"), "in een vreemde map", {},
       false},
      {"a file that may not be read", unreadable, true, shown("\uFFFD.txt"), root ? "geheim" : "",
       root ? QString() : shown("\uFFFD.txt") + ": Geen toestemming om dit bestand te lezen.", false},
      {"a file that is gone", missing, true, shown("\uFFFD.txt"), {},
       shown("\uFFFD.txt") + ": Het bestand bestaat niet (meer).", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LocalFile> file = LocalFile::fromUrl(fileUrlOfBytes(c.path));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->held(), c.held);
    EXPECT_EQ(file->shownPath(), c.shownPath);
    EXPECT_EQ(file->name(), c.shownPath.section(u'/', -1));
    EXPECT_EQ(file->gone(), c.gone);
    if (c.held && !c.gone) {
      EXPECT_TRUE(file->path().startsWith(QStringLiteral("/proc/self/fd/"))) << file->path().toStdString();
    }
    try {
      EXPECT_EQ(file->read(), c.contents);
      EXPECT_TRUE(c.failure.isEmpty()) << "read, where it should fail";
    } catch (...) {
      EXPECT_EQ(failureText(std::current_exception(), FileUse::reading), c.failure);
    }
    // What the recent list keeps leads back to the very bytes, and shows as
    // the file does; a name in UTF-8 is kept as it is.
    EXPECT_EQ(LocalFile::fromStored(file->stored()).bytes(), c.path);
    EXPECT_EQ(LocalFile::shownOfStored(file->stored()), c.shownPath);
    EXPECT_EQ(file->stored() == c.shownPath, !c.held) << file->stored().toStdString();
    // A failure of whatever reads through the descriptor names the file.
    EXPECT_EQ(file->shown(QStringLiteral("bestandsfout: %1: kapot").arg(file->path())),
              QStringLiteral("bestandsfout: %1: kapot").arg(c.held && !c.gone ? c.shownPath : file->path()));
  }
  EXPECT_FALSE(LocalFile::fromUrl(QUrl(QStringLiteral("https://example.org/a.pdf"))).has_value());
}

// The descriptor is held as long as a copy of the file lives, and no longer.
TEST_F(OddNames, TheDescriptorLivesWithTheLastCopy) {
  const QByteArray odd = files.file("\xff.txt", "vreemd");
  QString path;
  {
    std::optional<LocalFile> copy;
    {
      const std::optional<LocalFile> file = LocalFile::fromUrl(fileUrlOfBytes(odd));
      ASSERT_TRUE(file && file->held());
      path = file->path();
      copy = file;
    }
    EXPECT_EQ(copy->read(), "vreemd");
  }
  struct stat st {};
  EXPECT_NE(::lstat(QFile::encodeName(path).constData(), &st), 0) << "the descriptor stays open";
}

QByteArray pngWithInk() {
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 6));
  painter.drawLine(10, 30, 110, 30);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Every place that takes a chosen file to read it: the file's bytes arrive,
// under the name as shown.
TEST_F(OddNames, EveryPlaceThatTakesAChosenFileReadsItsBytes) {
  const QByteArray png = pngWithInk();
  const QByteArray pfx = "pfx-inhoud";
  struct Reached {
    QString name;
    QByteArray bytes;
    QString error;
  };
  const auto byPicker = [](const QUrl& url) {
    // The picker of adding images, merging and comparing, answered as the
    // chooser's QML answers it.
    QmlFilePicker picker;
    int ticket = 0;
    QObject::connect(&picker, &QmlFilePicker::filesRequested, [&](int t) { ticket = t; });
    auto picked = picker.pickFiles(QStringLiteral("Kiezen"), QStringLiteral("pdf"), false);
    QMetaObject::invokeMethod(&picker, "answerFiles", Q_ARG(int, ticket), Q_ARG(QList<QUrl>, QList<QUrl>{url}));
    Reached reached;
    if (!picked.isFinished() || picked.result().size() != 1) return reached;
    reached.name = picked.result().first().name;
    try {
      reached.bytes = picked.result().first().contents();
    } catch (...) {
      reached.error = failureText(std::current_exception(), FileUse::reading);
    }
    return reached;
  };
  const auto bySignaturePad = [](const QUrl& url) {
    SignaturePadModel pad(QStringLiteral("Jan"));
    QMetaObject::invokeMethod(&pad, "loadFile", Q_ARG(QUrl, url));
    spinUntil([&] { return !pad.busy(); }, 10000);
    return Reached{pad.hasPicture() ? QStringLiteral("afbeelding") : QString(), {}, pad.error()};
  };
  const auto byCertificateDialog = [](const QUrl& url) {
    test::FakeSigningCalls fake;
    CertificateSignDialog dialog{CertificateSigning(fake.calls())};
    QString asked;
    dialog.setPasswordAsker([&](const QString& name) {
      asked = name;
      return test::succeeded(std::optional<QString>(QStringLiteral("pw")));
    });
    QObject::connect(&dialog, &CertificateSignDialog::fileAsked, &dialog, [&] { dialog.answerFile(url); });
    auto answer = dialog.show();
    spinUntil([&] { return !dialog.loading(); });
    QMetaObject::invokeMethod(&dialog, "_pickPfx");
    spinUntil([&] { return !fake.log.filter(QStringLiteral("import ")).isEmpty() || !dialog.errorText().isEmpty(); });
    const QStringList imports = fake.log.filter(QStringLiteral("import "));
    dialog.cancel();
    // What the fake's certificate lacks is no concern here.
    const QString error = dialog.errorText().startsWith(QStringLiteral("Certificaatbestand")) ? dialog.errorText() : QString();
    return Reached{asked, imports.isEmpty() ? QByteArray() : imports.first().mid(7).toUtf8(), error};
  };

  const QByteArray oddPng = files.file("\xff handtekening.png", png);
  const QByteArray oddPfx = files.file("\xfe sleutel.pfx", pfx);
  const QByteArray gonePng = files.path("\xfa.png");
  const QByteArray gonePfx = files.path("\xfa.pfx");
  const struct {
    const char* what;
    std::function<Reached(const QUrl&)> reach;
    QByteArray path;
    Reached expected;
  } cases[] = {
      {"picker", byPicker, oddPng, {QStringLiteral("\uFFFD handtekening.png"), png, {}}},
      {"picker, file gone", byPicker, gonePng,
       {QStringLiteral("\uFFFD.png"), {}, shown("\uFFFD.png") + QStringLiteral(": Het bestand bestaat niet (meer).")}},
      {"signature image", bySignaturePad, oddPng, {QStringLiteral("afbeelding"), {}, {}}},
      {"signature image, file gone", bySignaturePad, gonePng,
       {{}, {}, QStringLiteral("Deze afbeelding kon niet worden gelezen.")}},
      {"certificate file", byCertificateDialog, oddPfx, {QStringLiteral("\uFFFD sleutel.pfx"), pfx + " pw", {}}},
      {"certificate file, gone", byCertificateDialog, gonePfx,
       {{},
        {},
        QStringLiteral("Certificaatbestand lezen mislukt: ") + shown("\uFFFD.pfx") +
            QStringLiteral(": Het bestand bestaat niet (meer).")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Reached reached = c.reach(fileUrlOfBytes(c.path));
    EXPECT_EQ(reached.name.toStdString(), c.expected.name.toStdString());
    EXPECT_EQ(reached.bytes, c.expected.bytes);
    EXPECT_EQ(reached.error.toStdString(), c.expected.error.toStdString());
  }
}

}  // namespace
}  // namespace folvane::app
