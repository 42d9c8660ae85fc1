// The open flow against a scripted screen and opener: password retries,
// missing files, the recent list, and documents nobody shows.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bridge/bridge_error.h"
#include "core/async/user_error.h"
#include "core/files/raw_file_names.h"
#include "core/shell/open_flow.h"
#include "core/shell/document_opener.h"
#include "core/shell/recent_files.h"
#include "support/await.h"
#include "support/real_core.h"
#include "support/settings_sandbox.h"

namespace folvane::app {
namespace {

using test::failedWith;
using test::succeeded;

const QString kNeedsPassword = QStringLiteral("dit document is beveiligd met een wachtwoord");

// A screen that answers the password dialog from a script and leaves each
// viewer at once.
class ScriptedScreen : public OpenFlowHost {
 public:
  bool shown = true;
  QList<std::optional<QString>> passwordAnswers;
  std::optional<QUrl> pickedFile;
  QStringList notices;
  QList<bool> passwordAsks;  // the retry flag of each ask
  QList<std::shared_ptr<OpenedDocument>> viewers;

  bool screenShown() const override { return shown; }
  void showNotice(const QString& text) override { notices.append(text); }
  QFuture<std::optional<QString>> askPassword(bool retry) override {
    passwordAsks.append(retry);
    return succeeded(passwordAnswers.isEmpty() ? std::optional<QString>() : passwordAnswers.takeFirst());
  }
  QFuture<std::optional<QUrl>> pickFile() override { return succeeded(pickedFile); }
  QFuture<void> showViewer(std::shared_ptr<OpenedDocument> document) override {
    viewers.append(document);
    document->close();
    return succeeded();
  }
};

// Opens with `password` only; counts closes of what it opened.
struct ScriptedOpener {
  std::optional<QString> password;
  QString failure;  // every attempt fails with this, when set
  int pages = 3;
  QList<std::optional<QString>> tried;
  std::shared_ptr<int> closes = std::make_shared<int>(0);

  DocumentOpener opener() {
    return [this](const FileToOpen& file, const std::optional<QString>& given) {
      const QString path = file.path();
      tried.append(given);
      if (!failure.isEmpty()) return failedWith<std::shared_ptr<OpenedDocument>>(UserError(failure));
      if (password && given != password) return failedWith<std::shared_ptr<OpenedDocument>>(UserError(kNeedsPassword));
      auto closes = this->closes;
      return succeeded(std::make_shared<OpenedDocument>(OpenedDocument::Parts{
          nullptr, path, path.section(QLatin1Char('/'), -1), pages, [closes] { ++*closes; }}));
    };
  }
};

class OpenFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf = dir.filePath(QStringLiteral("rapport.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7\n");
  }
  void run(QFuture<void> flow) { ASSERT_TRUE(test::awaitFinished(flow)); }

  test::SettingsSandbox sandbox;
  QTemporaryDir dir;
  QString pdf;
  ScriptedScreen screen;
  ScriptedOpener engine;
};

TEST_F(OpenFlowTest, AWrongPasswordAsksAgainWithTheRetryTextAndTheRightOneOpens) {
  engine.password = QStringLiteral("geheim");
  screen.passwordAnswers = {QStringLiteral("fout"), QStringLiteral("geheim")};
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  EXPECT_EQ(screen.passwordAsks, (QList<bool>{false, true}));
  EXPECT_EQ(engine.tried, (QList<std::optional<QString>>{std::nullopt, "fout", "geheim"}));
  ASSERT_EQ(screen.viewers.size(), 1);
  EXPECT_TRUE(screen.notices.isEmpty());
  ASSERT_EQ(RecentFiles::load().size(), 1);
  EXPECT_EQ(RecentFiles::load()[0].path, pdf);
  EXPECT_EQ(RecentFiles::load()[0].pageCount, 3);
}

TEST_F(OpenFlowTest, AnEmptyPasswordIsTriedAndAFailureAfterItCountsAsRetry) {
  engine.password = QStringLiteral("geheim");
  screen.passwordAnswers = {QString(), std::nullopt};
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  EXPECT_EQ(engine.tried, (QList<std::optional<QString>>{std::nullopt, QString()}));
  EXPECT_EQ(screen.passwordAsks, (QList<bool>{false, true}));
}

TEST_F(OpenFlowTest, CancellingThePasswordEndsSilentlyAndAddsNoRecentEntry) {
  engine.password = QStringLiteral("geheim");
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  EXPECT_TRUE(screen.notices.isEmpty());
  EXPECT_TRUE(screen.viewers.isEmpty());
  EXPECT_TRUE(RecentFiles::load().isEmpty());
}

TEST_F(OpenFlowTest, OtherFailuresAreANoticeWithoutRetry) {
  engine.failure = QStringLiteral("PDF-fout: beschadigd bestand");
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  EXPECT_EQ(screen.notices, QStringList{engine.failure});
  EXPECT_TRUE(screen.passwordAsks.isEmpty());
  EXPECT_EQ(engine.tried.size(), 1);
}

TEST_F(OpenFlowTest, AMissingRecentFileIsReportedOnItsOwnLineAndLeavesTheList) {
  const QString gone = dir.filePath(QStringLiteral("weg.pdf"));
  RecentFiles::add({gone, "weg.pdf", QDateTime::currentDateTime(), 1});
  run(OpenFlow::openPath(&screen, engine.opener(), gone));
  EXPECT_EQ(screen.notices, QStringList{QStringLiteral("Bestand niet gevonden:\n") + gone});
  EXPECT_TRUE(RecentFiles::load().isEmpty());
  EXPECT_TRUE(engine.tried.isEmpty());
}

TEST_F(OpenFlowTest, ARelativePathIsOpenedAndRememberedInFull) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  run(OpenFlow::openPath(&screen, engine.opener(), QStringLiteral("rapport.pdf")));
  QDir::setCurrent(before);
  ASSERT_EQ(engine.tried.size(), 1);
  ASSERT_EQ(RecentFiles::load().size(), 1);
  const QFileInfo remembered(RecentFiles::load()[0].path);
  EXPECT_TRUE(remembered.isAbsolute()) << remembered.filePath().toStdString();
  EXPECT_EQ(remembered.canonicalFilePath(), QFileInfo(pdf).canonicalFilePath());
}

// What is there but is no file to read (a folder, a pipe, a device) is not
// "not found": the engine says what it is, and the recent entry stays. Only a
// path where nothing is any more (a link to a file that is gone too) is
// reported missing and leaves the list. The real engine answers.
TEST_F(OpenFlowTest, OnlyAFileThatIsGoneIsNotFoundAndLeavesTheList) {
  folvane::test::startEngine();
  if (HasFatalFailure() || IsSkipped()) return;
  const QString folder = dir.filePath(QStringLiteral("map.pdf"));
  const QString pipe = dir.filePath(QStringLiteral("pijp.pdf"));
  const QString zero = dir.filePath(QStringLiteral("nul.pdf"));
  const QString missing = dir.filePath(QStringLiteral("weg.pdf"));
  const QString dangling = dir.filePath(QStringLiteral("los.pdf"));
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  ASSERT_TRUE(QFile::link(missing, dangling));
  const QString notAFile = QStringLiteral("bestandsfout: %1: dit is geen gewoon bestand");
  const struct {
    QString path;
    QString notice;
    bool kept;  // the recent entry stays
  } cases[] = {
      {folder, notAFile.arg(folder), true},
      {pipe, notAFile.arg(pipe), true},
      {zero, notAFile.arg(zero), true},
      {missing, QStringLiteral("Bestand niet gevonden:\n") + missing, false},
      {dangling, QStringLiteral("Bestand niet gevonden:\n") + dangling, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    RecentFiles::add({c.path, c.path.section(QLatin1Char('/'), -1), QDateTime::currentDateTime(), 1});
    screen.notices.clear();
    run(OpenFlow::openPath(&screen, engineDocumentOpener(), c.path));
    EXPECT_EQ(screen.notices, QStringList{c.notice});
    EXPECT_TRUE(screen.viewers.isEmpty());
    const QList<RecentFile> recent = RecentFiles::load();
    const bool kept = std::any_of(recent.begin(), recent.end(), [&](const RecentFile& f) { return f.path == c.path; });
    EXPECT_EQ(kept, c.kept);
  }
}

// A file the user may not read says so in Dutch, after its path.
TEST_F(OpenFlowTest, AFileThatMayNotBeReadSaysSoInDutch) {
  const QString core = QStringLiteral("bestandsfout: /home/u/noread.pdf: ") +
                       QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral(" (os error 13)");
  const DocumentOpener refused = [core](const FileToOpen&, const std::optional<QString>&) {
    return failedWith<std::shared_ptr<OpenedDocument>>(BridgeError::core(core));
  };
  run(OpenFlow::openPath(&screen, refused, pdf));
  EXPECT_EQ(screen.notices, QStringList{QStringLiteral("/home/u/noread.pdf: Geen toestemming om dit bestand te lezen.")});
}

// A file whose name is no valid UTF-8, picked in a chooser: the core reads
// it, and it shows under its name with replacement characters; having no
// path the program could write to, it keeps none and joins no recent list.
// What is no file to read says so under that name.
TEST_F(OpenFlowTest, AFileWhoseNameIsNoUtf8IsOpenedUnderItsShownName) {
  folvane::test::startEngine();
  if (HasFatalFailure() || IsSkipped()) return;
  const QByteArray raw = QFile::encodeName(dir.path()) + "/\xff\xfe.pdf";
  {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper(pdf).addPage(
        QPDFPageObjectHelper(pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>"))),
        false);
    QPDFWriter writer(pdf, raw.constData());
    writer.write();
  }
  screen.pickedFile = app::fileUrlOfBytes(raw);
  run(OpenFlow::pick(&screen, engineDocumentOpener()));
  EXPECT_TRUE(screen.notices.isEmpty()) << screen.notices.join(u'|').toStdString();
  ASSERT_EQ(screen.viewers.size(), 1);
  EXPECT_EQ(screen.viewers[0]->name(), QStringLiteral("\uFFFD\uFFFD.pdf"));
  EXPECT_EQ(screen.viewers[0]->pageCount(), 1);
  // Its path is kept as its bytes (its file address), in the recent list too.
  const QString stored = app::fileUrlOfBytes(raw).toString(QUrl::FullyEncoded);
  EXPECT_EQ(screen.viewers[0]->path(), std::optional<QString>(stored));
  ASSERT_EQ(RecentFiles::load().size(), 1);
  EXPECT_EQ(RecentFiles::load().first().path, stored);

  const QByteArray folder = QFile::encodeName(dir.path()) + "/\xfe.pdf";
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const QByteArray missing = QFile::encodeName(dir.path()) + "/\xfd.pdf";
  const struct {
    QByteArray path;
    QString notice;
  } cases[] = {
      {folder, QStringLiteral("bestandsfout: ") + dir.path() + QStringLiteral("/\uFFFD.pdf: dit is geen gewoon bestand")},
      {missing, QStringLiteral("Bestand niet gevonden:\n") + dir.path() + QStringLiteral("/\uFFFD.pdf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    screen.notices.clear();
    screen.pickedFile = app::fileUrlOfBytes(c.path);
    run(OpenFlow::pick(&screen, engineDocumentOpener()));
    EXPECT_EQ(screen.notices, QStringList{c.notice});
  }
  EXPECT_EQ(screen.viewers.size(), 1);
  // QTemporaryDir reads names as text and would miss these.
  ::unlink(raw.constData());
  ::rmdir(folder.constData());
}

TEST_F(OpenFlowTest, ADocumentOpenedAfterItsScreenWentAwayIsClosedAtOnce) {
  screen.shown = false;
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  EXPECT_TRUE(screen.viewers.isEmpty());
  EXPECT_EQ(*engine.closes, 1);
}

TEST_F(OpenFlowTest, AViewerClosesItsDocumentExactlyOnce) {
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  ASSERT_EQ(screen.viewers.size(), 1);
  screen.viewers[0]->close();
  screen.viewers.clear();  // the last holder goes
  EXPECT_EQ(*engine.closes, 1);
}

TEST_F(OpenFlowTest, ARecentListThatCannotBeStoredClosesTheDocumentAndSaysSo) {
  SettingsStore::setFolderForTesting(QStringLiteral("/proc/folvane-unwritable"));
  run(OpenFlow::openPath(&screen, engine.opener(), pdf));
  EXPECT_TRUE(screen.viewers.isEmpty());
  EXPECT_EQ(*engine.closes, 1);
  EXPECT_EQ(screen.notices, QStringList{QStringLiteral("Recente bestanden konden niet worden bewaard.")});
}

TEST_F(OpenFlowTest, PickOpensTheChosenFileAndNothingWhenCancelled) {
  screen.pickedFile = QUrl::fromLocalFile(pdf);
  run(OpenFlow::pick(&screen, engine.opener()));
  EXPECT_EQ(screen.viewers.size(), 1);
  screen.pickedFile.reset();
  run(OpenFlow::pick(&screen, engine.opener()));
  EXPECT_EQ(screen.viewers.size(), 1);
  EXPECT_EQ(engine.tried.size(), 1);
}

}  // namespace
}  // namespace folvane::app
