// What the file chooser makes of the desktop and the file system: whether
// the desktop's own chooser is used, what a typed name stands for (a link
// names the file it points to), where a browse starts, and sizes as the
// rest of the program writes them.
#include "core/files/file_chooser.h"
#include "core/files/folder_entries.h"
#include "core/files/save_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

#include "support/qt_app.h"

namespace folvane::app {
namespace {

TEST(FileChooser, TheDesktopsChooserWhereQtLoadsATheme) {
  struct Case {
    const char* what;
    QString theme, desktop;
    QStringList plugins;  // the theme plugins installed
    bool desktopChooser;
  } cases[] = {
      {"no desktop, no theme", {}, {}, {"gtk3", "xdgdesktopportal"}, false},
      {"GNOME with GTK's plugin", {}, "ubuntu:GNOME", {"gtk3"}, true},
      {"XFCE without GTK's plugin", {}, "XFCE", {"xdgdesktopportal"}, false},
      {"the portal asked for", "xdgdesktopportal", {}, {"xdgdesktopportal"}, true},
      {"flatpak goes through the portal", "flatpak", {}, {"xdgdesktopportal"}, true},
      {"a theme without a chooser", "qt6ct", "KDE", {"gtk3", "xdgdesktopportal"}, false},
      {"KDE with its plugin", {}, "KDE", {"kde"}, true},
      {"a plain window manager", {}, "i3", {"gtk3", "xdgdesktopportal", "kde"}, false},
  };
  for (const Case& c : cases) {
    const bool offered =
        desktopOffersFileChooser(c.theme, c.desktop, [&](const QString& key) { return c.plugins.contains(key); });
    EXPECT_EQ(offered, c.desktopChooser) << c.what;
  }
}

class FileChooserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("map/<img src=y.png>")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("elders")));
    for (const char* name : {"map/bestaand.pdf", "elders/doel.pdf"}) {
      QFile file(home.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("%PDF-1.4\n");
    }
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elders/doel.pdf")),
                            home.filePath(QStringLiteral("map/koppeling.pdf"))));
    // keten.pdf -> tussen.pdf -> elders/doel.pdf, and a link to nothing.
    ASSERT_TRUE(QFile::link(QStringLiteral("../elders/doel.pdf"), home.filePath(QStringLiteral("map/tussen.pdf"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("tussen.pdf"), home.filePath(QStringLiteral("map/keten.pdf"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("weg.pdf"), home.filePath(QStringLiteral("map/los.pdf"))));
  }
  void TearDown() override { qputenv("HOME", previousHome); }

  QUrl url(const QString& relative) const { return QUrl::fromLocalFile(home.filePath(relative)); }

  QTemporaryDir home;
  QByteArray previousHome;
  FileChooserFiles& files = FileChooserFiles::instance();
};

TEST_F(FileChooserFilesTest, ATypedNameFullPathOrHomePathStandsForTheFileItNames) {
  struct Case {
    const char* what;
    QString typed;
    QString file;      // relative to home; empty when the text names a folder
    QString folder;    // the folder it names
    bool exists;
    QString replaced;  // the file a save replaces, when there is one
  } cases[] = {
      {"a new name, .pdf added", "nieuw", "map/nieuw.pdf", {}, false, {}},
      {"an existing file", "bestaand.pdf", "map/bestaand.pdf", {}, true, "map/bestaand.pdf"},
      {"a link: the file it points to", "koppeling", "map/koppeling.pdf", {}, true, "elders/doel.pdf"},
      {"a chain of links: the file at its end", "keten.pdf", "map/keten.pdf", {}, true, "elders/doel.pdf"},
      {"a link to nothing replaces nothing", "los", "map/los.pdf", {}, false, {}},
      {"a full path", home.filePath("elders/volledig.PDF"), "elders/volledig.PDF", {}, false, {}},
      {"a path in the home folder", "~/elders/doel", "elders/doel.pdf", {}, true, "elders/doel.pdf"},
      {"a folder with a name like markup", "<img src=y.png>", {}, "map/<img src=y.png>", false, {}},
      {"the home folder", "~", {}, ".", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariantMap target = files.resolve(c.typed, url(QStringLiteral("map")), QStringLiteral("pdf"));
    if (c.file.isEmpty()) {
      EXPECT_EQ(target.value("folder").toUrl(), QUrl::fromLocalFile(QDir::cleanPath(home.filePath(c.folder))));
      EXPECT_FALSE(target.contains("url"));
      continue;
    }
    EXPECT_EQ(target.value("url").toUrl(), url(c.file));
    EXPECT_EQ(target.value("exists").toBool(), c.exists);
    EXPECT_EQ(target.value("replaced").toString(), c.replaced.isEmpty() ? QString() : home.filePath(c.replaced));
    EXPECT_TRUE(target.value("parentExists").toBool());
  }
  EXPECT_FALSE(files.resolve(QStringLiteral("weg/nieuw"), url(QStringLiteral("map")), QStringLiteral("pdf"))
                   .value("parentExists")
                   .toBool());
  EXPECT_TRUE(files.resolve(QString(), url(QStringLiteral("map")), QStringLiteral("pdf")).isEmpty());
  for (const char* blank : {"   ", "   .pdf", " .PDF"}) {
    const QVariantMap target = files.resolve(QString::fromLatin1(blank), url(QStringLiteral("map")), QStringLiteral("pdf"));
    EXPECT_TRUE(target.value("blank").toBool()) << blank;
    EXPECT_FALSE(target.contains("url")) << blank;
  }
}

// A name with a control character is refused, whatever else it is; a "/"
// before a folder that does not exist is named as such.
TEST_F(FileChooserFilesTest, NamesWithControlCharactersOrAStraySlashAreRefusedWithTheirReason) {
  const QString control =
      QStringLiteral("Een bestandsnaam kan geen regeleinde, tab of ander stuurteken bevatten. Typ de naam opnieuw.");
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("regel\neen"), control},
      {QStringLiteral("kolom\tnaam.pdf"), control},
      {QStringLiteral("bestaand.pdf\r"), control},
      {QStringLiteral("<b>x</b>"), QStringLiteral("Een \"/\" scheidt mappen en kan niet in een bestandsnaam staan; de map \"") +
                                       home.filePath(QStringLiteral("map/<b>x<")) + QStringLiteral("\" bestaat niet.")},
      {QStringLiteral("regel een"), QString()},
  };
  for (const auto& [typed, reason] : cases) {
    const QVariantMap target = files.resolve(typed, url(QStringLiteral("map")), QStringLiteral("pdf"));
    EXPECT_EQ(target.value("refused").toString(), reason) << typed.toStdString();
    EXPECT_EQ(target.contains("url"), reason.isEmpty()) << typed.toStdString();
  }
}

// The list follows a file as it is written: copied in, it shows its size
// once the copy has written it, in the row it had.
TEST_F(FileChooserFilesTest, TheListFollowsAFileAsItIsWritten) {
  FolderEntries entries;
  entries.setFolder(url(QStringLiteral("map")));
  const int before = entries.count();
  QFile copy(home.filePath(QStringLiteral("map/kopie.pdf")));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  ASSERT_TRUE(folvane::test::spinUntil([&] { return entries.count() == before + 1; })) << "the new file is not listed";
  int row = -1;
  for (int i = 0; i < entries.count(); ++i) {
    if (entries.get(i, QStringLiteral("fileName")).toString() == QStringLiteral("kopie.pdf")) row = i;
  }
  ASSERT_GE(row, 0);
  EXPECT_EQ(entries.get(row, QStringLiteral("fileSize")).toLongLong(), 0);
  copy.write(QByteArray(5000, 'x'));
  copy.close();
  EXPECT_TRUE(folvane::test::spinUntil([&] { return entries.get(row, QStringLiteral("fileSize")).toLongLong() == 5000; }))
      << "the size stays " << entries.get(row, QStringLiteral("fileSize")).toLongLong();
}

// Whatever chooser answered, one reading of its answer: the file written
// and the file it replaces. The desktop's chooser answers with a file URL;
// a name typed into the program's comes without a scheme.
TEST_F(FileChooserFilesTest, AnyChoosersAnswerNamesTheFileWrittenAndTheFileReplaced) {
  const QUrl folder = url(QStringLiteral("map"));
  struct Case {
    const char* what;
    QUrl chosen;
    QString path;      // relative to home; empty when no file is named
    QString replaced;  // relative to home; empty when none is replaced
  } cases[] = {
      {"a file URL without .pdf", url(QStringLiteral("map/bestaand")), "map/bestaand.pdf", "map/bestaand.pdf"},
      {"a file URL as it is", url(QStringLiteral("map/nieuw.PDF")), "map/nieuw.PDF", {}},
      {"a typed name, read in the folder", QUrl(QStringLiteral("nieuw")), "map/nieuw.pdf", {}},
      {"a typed path from the home folder", QUrl(QStringLiteral("~/elders/doel")), "elders/doel.pdf",
       "elders/doel.pdf"},
      {"a full typed path", QUrl(home.filePath(QStringLiteral("elders/x"))), "elders/x.pdf", {}},
      {"a chain of links", url(QStringLiteral("map/keten")), "map/keten.pdf", "elders/doel.pdf"},
      {"a link to nothing", url(QStringLiteral("map/los.pdf")), "map/los.pdf", {}},
      {"spaces alone", url(QStringLiteral("map/   .pdf")), {}, {}},
      {"a folder", url(QStringLiteral("map/")), {}, {}},
      {"no file here", QUrl(QStringLiteral("https://voorbeeld.nl/x.pdf")), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QString> path = savePath(c.chosen, folder);
    const QVariantMap target = files.saveTarget(c.chosen, folder);
    if (c.path.isEmpty()) {
      EXPECT_FALSE(path);
      EXPECT_TRUE(target.isEmpty());
      continue;
    }
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home.filePath(c.path));
    EXPECT_EQ(target.value("file").toUrl(), url(c.path));
    EXPECT_EQ(target.value("replaced").toString(), c.replaced.isEmpty() ? QString() : home.filePath(c.replaced));
    EXPECT_EQ(replacedFile(*path).value_or(QString()), target.value("replaced").toString());
  }
}

// A folder whose entries may not be listed is told apart from an empty one
// (the chooser says "Geen toestemming om deze map te lezen."). As root the
// check runs as an ordinary user.
TEST_F(FileChooserFilesTest, AFolderThatMayNotBeReadIsToldApart) {
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("leeg")));
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("geheim")));
  ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QStringLiteral("geheim"))).constData(), 0300), 0);
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::seteuid(65534), 0);
  const bool emptyReadable = files.folderReadable(url(QStringLiteral("leeg")));
  const bool secretReadable = files.folderReadable(url(QStringLiteral("geheim")));
  if (root) ASSERT_EQ(::seteuid(0), 0);
  EXPECT_TRUE(emptyReadable);
  EXPECT_FALSE(secretReadable);
  EXPECT_FALSE(files.folderReadable(url(QStringLiteral("bestaat-niet"))));
}

TEST_F(FileChooserFilesTest, ABrowseStartsInAFolderThatExists) {
  EXPECT_EQ(files.startFolder(url(QStringLiteral("map"))), url(QStringLiteral("map")));
  // Before any folder was used: the home folder.
  EXPECT_EQ(files.startFolder(url(QStringLiteral("Documents"))), QUrl::fromLocalFile(home.path()));
  EXPECT_EQ(files.startFolder(QUrl()), QUrl::fromLocalFile(home.path()));
  files.useFolder(url(QStringLiteral("elders")));
  EXPECT_EQ(files.startFolder(url(QStringLiteral("Documents"))), url(QStringLiteral("elders")));
  EXPECT_EQ(files.startFolder(QUrl()), url(QStringLiteral("elders")));
  // A last folder that has gone since.
  ASSERT_TRUE(QDir(home.filePath(QStringLiteral("elders"))).removeRecursively());
  EXPECT_EQ(files.startFolder(QUrl()), QUrl::fromLocalFile(home.path()));
}

// The chooser asks for the window it is shown in; handing it to QML must not
// make the program's window (made in C++, as the program's is) QML's to
// collect: it went away when the collector ran after a file was chosen.
TEST(FileChooser, TheWindowItAsksForStaysWithTheProgram) {
  QQmlEngine engine;
  engine.rootContext()->setContextProperty(QStringLiteral("files"), &FileChooserFiles::instance());
  auto window = std::make_unique<QQuickWindow>();
  QPointer<QQuickWindow> watched = window.get();
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    Item {
      id: inner
      property QtObject chooser: QtObject {}
      function ask() {
        return files.windowOf(inner.chooser) !== null && files.hostItem(inner.chooser) === inner
      }
    }
  )", QUrl());
  std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  root->setParentItem(window->contentItem());
  for (int i = 0; i < 3; ++i) {
    QVariant found;
    ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), "ask", Q_RETURN_ARG(QVariant, found)));
    EXPECT_TRUE(found.toBool());
  }
  engine.collectGarbage();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  folvane::test::settle();
  EXPECT_TRUE(watched) << "the window was collected";
  if (!watched) (void)window.release();
  root.reset();
}

TEST(FileChooser, SizesReadAsElsewhereInTheProgram) {
  FileChooserFiles& files = FileChooserFiles::instance();
  // Kilobytes of 1000 bytes, as GTK's chooser and the file managers count.
  EXPECT_EQ(files.sizeText(999), QStringLiteral("999 bytes"));
  EXPECT_EQ(files.sizeText(1000), QStringLiteral("1 kB"));
  EXPECT_EQ(files.sizeText(4096), QStringLiteral("4 kB"));
  EXPECT_EQ(files.sizeText(1500000), QStringLiteral("1,5 MB"));
}

}  // namespace
}  // namespace folvane::app
