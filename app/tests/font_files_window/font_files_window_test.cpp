// Font files of the user font folder, which fontconfig does not know, in the
// program window on a real X server: the look-alike Gelasio downloaded from
// a fake web font service while the program runs, or placed in the folder by
// hand, finishes an in-place edit of a Georgia line, Ctrl+S embeds it, and a
// second start with the files in the folder draws the line in Gelasio and
// edits it again. The program lives through both starts: each start is a
// process of its own (this test program run again for that one start).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/fake_web_fonts.h"
#include "support/font_checks.h"
#include "support/georgia_page.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"
#include "support/test_services.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// What one start is told by the test that runs it.
constexpr const char* kHome = "FOLVANE_TEST_START_HOME";
constexpr const char* kPdf = "FOLVANE_TEST_START_PDF";
constexpr const char* kTyped = "FOLVANE_TEST_START_TYPED";
constexpr const char* kChoose = "FOLVANE_TEST_START_CHOOSE";  // "1": the dialog's look-alike
constexpr const char* kFace = "FOLVANE_TEST_START_FACE";      // the editor's face before typing
constexpr const char* kNotice = "FOLVANE_TEST_START_NOTICE";

QString given(const char* name) { return qEnvironmentVariable(name); }

// One start of the program on the PDF: the line "Hallo …" at 760 pt opened
// with the text tool, drawn in the face asked for, retyped, finished with
// Ctrl+Enter (the dialog's look-alike chosen when asked), the notice
// awaited, the page drawn anew, Ctrl+S, and the window closed.
TEST(FontFilesWindow, DISABLED_OneStart) {
  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, given(kHome), {given(kPdf)}, 1360, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  window->setHeight(1060);
  QQuickItem* page = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        page = shownItem(window, "pageImage-0");
        return page && page->property("hasImage").toBool();
      },
      kCoreTimeoutMs))
      << "the page was not drawn";
  QTest::qWait(350);  // the viewer's fade-in
  QTest::keyClick(window, Qt::Key_T);
  // The text tool is on once its hint shows.
  ASSERT_TRUE(spinUntil([&] { return shownText(window, "viewerNotice").startsWith(QStringLiteral("Klik op tekst")); }, kCoreTimeoutMs));
  const QPointF line = page->mapToScene(QPointF(100.0 / 595 * page->width(), (842.0 - 764) / 842 * page->height()));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, line.toPoint());
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (field = shownItem(window, "inlineTextField")) && field->hasActiveFocus(); },
                        kCoreTimeoutMs))
      << "no editor";
  ASSERT_TRUE(spinUntil(
      [&] {
        const QString status = shownText(window, "fontChipStatus");
        return !status.isEmpty() && status != QStringLiteral("zoeken…");
      },
      kCoreTimeoutMs));
  QTest::qWait(300);  // drawn in the face found
  EXPECT_EQ(plainFontName(QFontInfo(field->property("font").value<QFont>()).family()), plainFontName(given(kFace)));

  typeAsKeys(window, given(kTyped));
  ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == given(kTyped); }));
  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
  if (given(kChoose) == QStringLiteral("1")) {
    QQuickItem* choice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choice = shownItem(window, "choice-substitute")) != nullptr; },
                          kCoreTimeoutMs))
        << "no look-alike offered";
    QTest::qWait(400);  // the dialog grows into place
    clickCentre(window, choice);
  }
  // No notice when the line's own font has every letter typed.
  if (!given(kNotice).isEmpty()) {
    QStringList seen;
    ASSERT_TRUE(spinUntil(
        [&] {
          const QString notice = shownText(window, "viewerNotice");
          if (!notice.isEmpty() && !seen.contains(notice)) seen << notice;
          return notice == given(kNotice);
        },
        kCoreTimeoutMs))
        << seen.join(QStringLiteral(" | ")).toStdString();
  }
  ASSERT_TRUE(spinUntil([&] { return shownItem(window, "inlineTextField") == nullptr; }, kCoreTimeoutMs))
      << "the editor stays: " << shownText(window, "viewerNotice").toStdString();
  // The edited line drawn until the page is drawn anew, and after.
  QTest::qWait(1500);

  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  QObject* session =
      shownItem(window, "viewer")->property("viewerState").value<QObject*>()->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(spinUntil([&] { return !session->property("dirty").toBool() && !session->property("busy").toBool(); },
                        kCoreTimeoutMs))
      << "Ctrl+S did not save";
  QTest::qWait(300);
  delete window.data();
}

// The user font folder of a start at `home`, as the program finds it.
QString fontFolderOf(const QTemporaryDir& home) {
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
  const QString folder =
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("fonts"));
  qputenv("XDG_DATA_HOME", before);
  return folder;
}

struct Start {
  QString typed;
  bool choose;
  QString face;    // the editor's before typing
  QString notice;  // after the edit; none expected when empty
};

// Runs one start in a process of its own; whether it ended by itself, with
// success.
::testing::AssertionResult runStart(const QTemporaryDir& home, const QString& pdf, const Start& start) {
  QProcess run;
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kHome, home.path());
  environment.insert(kPdf, pdf);
  environment.insert(kTyped, start.typed);
  environment.insert(kChoose, start.choose ? QStringLiteral("1") : QStringLiteral("0"));
  environment.insert(kFace, start.face);
  environment.insert(kNotice, start.notice);
  run.setProcessEnvironment(environment);
  run.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=FontFilesWindow.DISABLED_OneStart")});
  // The fake web font service answers on this process's event loop.
  if (!spinUntil([&] { return run.state() == QProcess::NotRunning; }, 300000)) {
    run.kill();
    run.waitForFinished(5000);
    return ::testing::AssertionFailure() << "the start did not end";
  }
  if (run.exitStatus() != QProcess::NormalExit) return ::testing::AssertionFailure() << "the program crashed";
  if (run.exitCode() != 0) return ::testing::AssertionFailure() << "the start failed (" << run.exitCode() << ")";
  return ::testing::AssertionSuccess();
}

// The saved file holds `text` and the embedded Gelasio, and passes qpdf's check.
void expectSaved(const QString& pdf, const QString& text) {
  EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(text));
  bool embedded = false;
  for (const QString& row : fontRows(pdf)) {
    if (row.contains(QStringLiteral("Gelasio")) && row.contains(QRegularExpression(QStringLiteral("\\syes\\s")))) {
      embedded = true;
    }
  }
  EXPECT_TRUE(embedded) << fontRows(pdf).join(u'\n').toStdString();
  int code = -1;
  const QString check = toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
}

TEST(FontFilesWindow, ALookAlikeDownloadedOrPlacedByHandIsEmbeddedAndTheLineEditedAgain) {
  app::test::RenamedFonts::shared().makeFromSerif(QStringLiteral("Gelasio"));
  app::test::FakeHttpsServer server;
  app::test::FakeWebFonts webFonts(server);
  webFonts.offer(QStringLiteral("Gelasio"));
  ASSERT_TRUE(server.listen());
  app::test::TestServicesFile services(QMap<QString, QString>{{"webFonts", server.origin()}});

  const struct {
    const char* name;
    bool byHand;  // else downloaded in the first start
    int files;    // in the font folder after it
    const char* notice;  // of the first start's edit
  } cases[] = {{"downloaded", false, 4, "Gelasio gedownload en in de PDF ingesloten"},
               {"placed by hand", true, 1, "Gelasio van je pc gebruikt en in de PDF ingesloten"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString pdf = home.filePath(QStringLiteral("brief.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(georgiaPage(home));
    file.close();
    const QString folder = fontFolderOf(home);
    if (c.byHand) {
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile font(QDir(folder).filePath(QStringLiteral("Gelasio-Regular.ttf")));
      ASSERT_TRUE(font.open(QIODevice::WriteOnly));
      font.write(app::test::RenamedFonts::shared().bytes(QStringLiteral("Gelasio"), false, false));
    }

    // The first start: a file in the folder is drawn with, a download is
    // not (the line is drawn in the standard serif face until then).
    ASSERT_TRUE(runStart(home, pdf,
                         {QStringLiteral("Hallo Folvane"), !c.byHand,
                          c.byHand ? QStringLiteral("Gelasio") : QStringLiteral("Nimbus Roman"),
                          QString::fromUtf8(c.notice)}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.files);
    expectSaved(pdf, QStringLiteral("Hallo Folvane"));

    // The second start: the line, now in the embedded Gelasio subset, is
    // drawn in the whole Gelasio of the folder and edited again.
    ASSERT_TRUE(runStart(home, pdf, {QStringLiteral("Hallo weer"), false, QStringLiteral("Gelasio"), QString()}));
    expectSaved(pdf, QStringLiteral("Hallo weer"));
  }
}

}  // namespace
}  // namespace folvane::test
