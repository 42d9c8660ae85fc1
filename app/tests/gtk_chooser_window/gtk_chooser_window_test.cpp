// Save as and print to a file with the desktop's own chooser (GTK's, as Qt
// shows it on GNOME and its kin; run with QT_QPA_PLATFORMTHEME=gtk3 on a
// session bus of its own). GTK asks only about the very name typed: with
// "rapport" typed where rapport.pdf exists, the program asks before it adds
// ".pdf" and writes. "Annuleren" brings the chooser back and leaves the file
// byte for byte; "Vervangen" writes it. Keys reach GTK's window through the
// X server (xdotool), as a user's would.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include "core/files/file_chooser.h"
#include "support/each_case_alone.h"
#include "support/save_dialog.h"
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

void writePages(const QString& path, int pages) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) pdf.newPage();
    p.drawText(QPointF(60, 160), QStringLiteral("Rapport, pagina %1").arg(i + 1));
  }
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pagesOf(const QString& path) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  if (!info.waitForFinished(20000)) return -1;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  }
  return -1;
}

// Runs xdotool while the program's event loop goes on (GTK's dialog lives in
// it); its output, trimmed, or nothing when it failed.
QString xdotool(const QStringList& arguments) {
  QProcess run;
  run.start(QStringLiteral("xdotool"), arguments);
  if (!spinUntil([&] { return run.state() == QProcess::NotRunning; }, 10000)) {
    run.kill();
    run.waitForFinished(1000);
    return {};
  }
  if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return {};
  return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// GTK's dialog: the visible X window named `title`.
QString gtkWindow(const QString& title, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  do {
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^%1$").arg(QRegularExpression::escape(title))});
    if (!found.isEmpty()) return found.section(QLatin1Char('\n'), 0, 0);
    spinUntil([] { return false; }, 200);
  } while (!deadline.hasExpired());
  return {};
}

void keys(const QString& window, const QString& combination) {
  xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
  spinUntil([] { return false; }, 200);
  xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
}

// In GTK's dialog titled `title`: the name field's text replaced by `name`,
// and Enter. False when no such dialog showed.
bool typeInGtk(const QString& title, const QString& name) {
  const QString window = gtkWindow(title);
  if (window.isEmpty()) return false;
  // The dialog may still be setting itself up when its window shows.
  spinUntil([] { return false; }, 1500);
  keys(window, QStringLiteral("ctrl+a"));
  xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), name});
  spinUntil([] { return false; }, 300);
  keys(window, QStringLiteral("Return"));
  return true;
}

// Escape in GTK's dialog titled `title`, and it has gone.
bool cancelGtk(const QString& title) {
  const QString window = gtkWindow(title);
  if (window.isEmpty()) return false;
  spinUntil([] { return false; }, 1000);
  keys(window, QStringLiteral("Escape"));
  return spinUntil([&] { return gtkWindow(title, 0).isEmpty(); }, 10000);
}

class GtkChooserWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qgetenv("QT_QPA_PLATFORMTHEME"), "gtk3") << "needs GTK's platform theme";
    // No print scheduler answers: the print dialog offers the PDF file only.
    qputenv("CUPS_SERVER", v.home.filePath(QStringLiteral("geen-cupsd.sock")).toUtf8());
    qputenv("GSETTINGS_BACKEND", "memory");
    v.pdfPath = v.home.filePath(QStringLiteral("stuk.pdf"));
    writePages(v.pdfPath, 1);
    rapport = v.home.filePath(QStringLiteral("rapport.pdf"));
    writePages(rapport, 2);
    before = contents(rapport);
    openWithMark(v);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(app::FileChooserFiles::instance().desktopChooser()) << "GTK's chooser is not used";
  }

  QString question() const { return rapport + QStringLiteral(" bestaat al. Wil je het vervangen?"); }

  ViewerWindow v;
  QString rapport;
  QByteArray before;
};

TEST_F(GtkChooserWindow, SaveAsAsksBeforeItAddsPdfToATypedName) {
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(typeInGtk(QStringLiteral("Opslaan als"), QStringLiteral("rapport"))) << "no GTK chooser";
  EXPECT_EQ(replaceQuestionText(v.window, 15000), question()) << "the program did not ask";
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceKeepButton"));
  // The chooser again; cancelled, nothing is written.
  ASSERT_TRUE(cancelGtk(QStringLiteral("Opslaan als"))) << "the chooser did not come back";
  QTest::qWait(1000);
  EXPECT_EQ(contents(rapport), before) << "rapport.pdf changed after Annuleren";

  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(typeInGtk(QStringLiteral("Opslaan als"), QStringLiteral("rapport"))) << "no GTK chooser";
  EXPECT_EQ(replaceQuestionText(v.window, 15000), question());
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceButton"));
  ASSERT_TRUE(spinUntil([&] { return contents(rapport) != before; }, 15000)) << "Vervangen did not write";
  EXPECT_EQ(pagesOf(rapport), 1) << "rapport.pdf is not the document";
  EXPECT_EQ(QDir(v.home.path()).entryList({QStringLiteral("*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(GtkChooserWindow, PrintToFileAsksBeforeItAddsPdfToATypedName) {
  const auto chooseRapport = [&] {
    QTest::keyClick(v.window, Qt::Key_P, Qt::ControlModifier);
    QObject* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] {
      dialog = findObject(v.window, QStringLiteral("printDialog"));
      return dialog && dialog->property("visible").toBool();
    }, 10000)) << "no print dialog";
    QQuickItem* choose = shownIn(v.window->contentItem(), QStringLiteral("chooseFile"));
    ASSERT_NE(choose, nullptr);
    QTest::qWait(300);
    QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(choose));
    ASSERT_TRUE(typeInGtk(QStringLiteral("Naar PDF-bestand"), QStringLiteral("rapport"))) << "no GTK chooser";
    EXPECT_EQ(replaceQuestionText(v.window, 15000), question()) << "the program did not ask";
    QTest::qWait(300);
  };
  chooseRapport();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceKeepButton"));
  ASSERT_TRUE(cancelGtk(QStringLiteral("Naar PDF-bestand"))) << "the chooser did not come back";
  QObject* dialog = findObject(v.window, QStringLiteral("printDialog"));
  EXPECT_EQ(dialog->property("filePath").toString(), QString()) << "a file was chosen after Annuleren";
  QTest::keyClick(v.window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return !dialog->property("visible").toBool(); }, 5000));
  QTest::qWait(1000);
  EXPECT_EQ(contents(rapport), before) << "rapport.pdf changed after Annuleren";

  chooseRapport();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceButton"));
  ASSERT_TRUE(spinUntil([&] { return dialog->property("filePath").toString() == rapport; }, 5000));
  QQuickItem* print = shownIn(v.window->contentItem(), QStringLiteral("printButton"));
  ASSERT_NE(print, nullptr);
  QTest::qWait(300);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(print));
  ASSERT_TRUE(spinUntil([&] { return contents(rapport) != before; }, 60000)) << "Printen did not write";
  EXPECT_FALSE(shownIn(v.window->contentItem(), QStringLiteral("printReplaceQuestion"))) << "asked twice";
  EXPECT_EQ(pagesOf(rapport), 1);
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
