// The settings file in the program's window, over two starts. The user
// keeps settings.ini as a link of their own into a dotfiles folder of the
// home: the program follows it and writes through it (the link stays, the
// user's line stays, the recent list is added), and sets nothing aside. A
// link another user owns is still set aside, and the window says what and
// where, long enough to be read. Each case runs in a process of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "core/settings/settings_store.h"
#include "support/each_case_alone.h"
#include "support/program_viewer.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `text` to `path`, its folder made first.
void writeIni(const QString& path, const QByteArray& text) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile ini(path);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(text);
}

bool isLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

class SettingsLinkWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    app::SettingsStore::setFolderForTesting({});
    folder_ = app::SettingsStore::folder();
    ASSERT_TRUE(folder_.startsWith(home_.path())) << folder_.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder_));
  }

  // One start of the program: its window until it shows `path` (or the
  // home screen when none is given), then closed; with `told`, once it has
  // said what it set aside (notices wait behind one another). The notices
  // it showed.
  QStringList start(const QString& path = {}, bool told = false) {
    QStringList seen;
    QQmlEngine engine;
    QString error;
    std::unique_ptr<QQuickWindow> window(
        openProgramWindow(engine, home_, path.isEmpty() ? QStringList() : QStringList{path}, 1000, error));
    EXPECT_TRUE(window && error.isEmpty()) << error.toStdString();
    if (!window) return seen;
    const auto noticeShown = [&] {
      QQuickItem* notice = findWhere(window->contentItem(), [](QQuickItem* i) {
        return i->isVisible() && i->property("text").toString().contains(QStringLiteral("opzijgezet"));
      });
      if (notice && !seen.contains(notice->property("text").toString())) seen << notice->property("text").toString();
      return told && !seen.isEmpty();
    };
    if (!path.isEmpty()) {
      EXPECT_TRUE(spinUntil([&] {
        noticeShown();
        QQuickItem* page = findIn(window->contentItem(), QStringLiteral("pageImage-0"));
        return page && page->property("hasImage").toBool();
      }, 30000)) << "the document did not show";
    }
    spinUntil(noticeShown, told ? 15000 : 1500);
    return seen;
  }

  // settings.ini as a link another user owns, to his file `planted`.
  void plantAnothersLink(const QString& planted) {
    ASSERT_NO_FATAL_FAILURE(writeIni(planted, "[General]\nprofile.name=Ander\n"));
    const QString link = folder_ + QStringLiteral("/settings.ini");
    ASSERT_TRUE(QFile::link(planted, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
  }

  QStringList setAside() const {
    return QDir(folder_).entryList({QStringLiteral("*vreemd*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
  }

  QTemporaryDir home_;
  QString folder_;
};

TEST_F(SettingsLinkWindow, TheUsersOwnLinkIsFollowedOverTwoStarts) {
  const QString dotfiles = home_.filePath(QStringLiteral("dotfiles/folvane.ini"));
  ASSERT_NO_FATAL_FAILURE(writeIni(dotfiles, "[General]\nprofile.name=Anna\n"));
  const QString link = folder_ + QStringLiteral("/settings.ini");
  ASSERT_TRUE(QFile::link(dotfiles, link));
  const QString document = home_.filePath(QStringLiteral("offerte.pdf"));
  writePages(document, 1);

  const QStringList first = start(document);
  const QStringList second = start();
  EXPECT_EQ(first + second, QStringList()) << "something was said to be set aside";
  EXPECT_TRUE(isLink(link)) << "settings.ini is no longer the user's link";
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), dotfiles);
  const QByteArray kept = contents(dotfiles);
  EXPECT_TRUE(kept.contains("profile.name=Anna")) << kept.toStdString();
  EXPECT_TRUE(kept.contains("recent_files_v1")) << kept.toStdString();
  EXPECT_TRUE(kept.contains("offerte.pdf")) << kept.toStdString();
  EXPECT_EQ(setAside(), QStringList());
}

TEST_F(SettingsLinkWindow, ALinkAnotherUserOwnsIsSetAsideAndSaid) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root to arrange";
  const QString planted = home_.filePath(QStringLiteral("ander/settings.ini"));
  ASSERT_NO_FATAL_FAILURE(plantAnothersLink(planted));

  const QStringList said = start({}, true);
  const QStringList aside = setAside();
  ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
  EXPECT_TRUE(isLink(folder_ + u'/' + aside[0])) << "what was set aside is not the link";
  EXPECT_EQ(said, QStringList{QStringLiteral("In %1 stond settings.ini van een andere gebruiker; het is opzijgezet als %2.")
                                  .arg(folder_, aside[0])});
  EXPECT_EQ(contents(planted), QByteArray("[General]\nprofile.name=Ander\n"));
  EXPECT_FALSE(isLink(folder_ + QStringLiteral("/settings.ini")));
}

// Started with a document, the program says what it set aside while it
// opens the document: the notice is still there when the viewer shows it,
// and stays its full four seconds over the viewer.
TEST_F(SettingsLinkWindow, TheSetAsideNoticeStaysItsFullTimeOverTheOpeningViewer) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root to arrange";
  ASSERT_NO_FATAL_FAILURE(plantAnothersLink(home_.filePath(QStringLiteral("ander/settings.ini"))));
  const QString document = home_.filePath(QStringLiteral("offerte.pdf"));
  writePages(document, 1);

  QQmlEngine engine;
  QString error;
  std::unique_ptr<QQuickWindow> window(openProgramWindow(engine, home_, {document}, 1000, error));
  ASSERT_TRUE(window && error.isEmpty()) << error.toStdString();
  const auto noticeShown = [&] {
    return findWhere(window->contentItem(), [](QQuickItem* i) {
             return i->isVisible() && i->property("text").toString().contains(QStringLiteral("opzijgezet"));
           }) != nullptr;
  };
  // The viewer is there from its screen's first showing; its page may be
  // drawn a while later on a busy machine.
  const auto viewerShown = [&] {
    QQuickItem* viewer = findIn(window->contentItem(), QStringLiteral("viewer"));
    return viewer && viewer->isVisible();
  };
  const auto pageShown = [&] {
    QQuickItem* page = findIn(window->contentItem(), QStringLiteral("pageImage-0"));
    return page && page->isVisible() && page->property("hasImage").toBool();
  };
  ASSERT_TRUE(spinUntil(viewerShown, 30000)) << "the viewer did not show";
  QElapsedTimer overViewer;
  overViewer.start();
  ASSERT_TRUE(spinUntil(noticeShown, 1000)) << "the notice was gone when the viewer showed";
  ASSERT_TRUE(spinUntil(pageShown, 30000)) << "the document did not show";
  ASSERT_TRUE(noticeShown()) << "the notice was gone when the page was drawn";
  ASSERT_TRUE(spinUntil([&] { return !noticeShown(); }, 15000)) << "the notice did not go";
  EXPECT_GE(overViewer.elapsed(), 3500) << "the notice did not stay its time over the viewer";
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
