// Save as in the built program with the desktop's own
// chooser (GTK's, as Qt shows it on GNOME and its kin; run with
// QT_QPA_PLATFORMTHEME=gtk3 on a session bus of its own). GTK asks only
// about the very name typed: with "rapport" typed where rapport.pdf exists,
// the program asks before it adds ".pdf" and writes. Closing its question
// ("Annuleren") brings GTK's chooser back and leaves the file byte for
// byte; "Vervangen" writes it. Keys reach the windows through the X server
// (xdotool), as a user's would.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "support/qt_app.h"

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

QString xdotool(const QStringList& arguments) {
  QProcess run;
  run.start(QStringLiteral("xdotool"), arguments);
  if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return {};
  return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// The visible X window named `name`, waiting up to `ms` for it.
QString windowNamed(const QString& name, int ms) {
  QDeadlineTimer deadline(ms);
  do {
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^%1$").arg(QRegularExpression::escape(name))});
    if (!found.isEmpty()) return found.section(QLatin1Char('\n'), 0, 0);
    QThread::msleep(200);
  } while (!deadline.hasExpired());
  return {};
}

class GtkChooserWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (xvfb-run)";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs a session bus";
    const QString document = home_.filePath(QStringLiteral("stuk.pdf"));
    writePages(document, 1);
    rapport_ = home_.filePath(QStringLiteral("rapport.pdf"));
    writePages(rapport_, 2);
    before_ = contents(rapport_);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_QPA_PLATFORMTHEME", "gtk3");
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.insert("HOME", home_.path());
    environment.insert("XDG_DATA_HOME", home_.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home_.filePath("cache"));
    environment.insert("FOLVANE_FRAME_REPORT", "1");
    environment.insert("GSETTINGS_BACKEND", "memory");
    // No print scheduler answers: the print dialog offers the PDF file only.
    environment.insert("CUPS_SERVER", home_.filePath(QStringLiteral("geen-cupsd.sock")));
    program_.setProcessEnvironment(environment);
    program_.start(QStringLiteral(FOLVANE_PROGRAM), {document});
    ASSERT_TRUE(program_.waitForStarted(10000));
    ASSERT_TRUE(printed("frame viewer", 60000)) << log().toStdString();
    window_ = windowNamed(QStringLiteral("Folvane"), 10000);
    if (window_.isEmpty()) window_ = windowNamed(QStringLiteral("stuk.pdf - Folvane"), 5000);
    ASSERT_FALSE(window_.isEmpty()) << "the program's window was not found";
    QThread::msleep(1000);
  }

  void TearDown() override {
    program_.kill();
    program_.waitForFinished(5000);
  }

  bool printed(const QByteArray& line, int ms) {
    return spinUntil(
        [&] {
          output_ += program_.readAllStandardOutput();
          errors_ += program_.readAllStandardError();
          return output_.contains(line + '\n');
        },
        ms);
  }
  QByteArray log() { return "stdout:\n" + output_ + "\nstderr:\n" + errors_ + program_.readAllStandardError(); }

  void focus(const QString& window) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
  }
  void keys(const QString& combination) {
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
    QThread::msleep(300);
  }

  // In GTK's chooser titled `title`: "rapport" typed for the proposed name,
  // and Enter. False when the chooser did not show.
  bool typeRapport(const QString& title) {
    const QString chooser = windowNamed(title, 20000);
    if (chooser.isEmpty()) return false;
    QThread::msleep(1500);  // it may still be setting itself up
    focus(chooser);
    keys(QStringLiteral("ctrl+a"));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("rapport")});
    QThread::msleep(300);
    keys(QStringLiteral("Return"));
    // GTK's chooser goes; the program's question is in its window.
    return spinUntil([&] { return windowNamed(title, 0).isEmpty(); }, 10000);
  }

  // The program's question, answered from the keyboard: Escape closes it
  // ("Annuleren"), which brings GTK's chooser back; Tab to "Vervangen" and
  // Space replaces.
  void keepFromQuestion() {
    focus(window_);
    keys(QStringLiteral("Escape"));
  }
  void replaceFromQuestion() {
    focus(window_);
    keys(QStringLiteral("Tab"));
    keys(QStringLiteral("Tab"));
    keys(QStringLiteral("space"));
  }

  // The whole story for the chooser titled `title`, opened by `open`;
  // `afterReplace` runs once the question was answered "Vervangen".
  void story(const QString& title, const std::function<void()>& open, const std::function<void()>& afterReplace) {
    open();
    ASSERT_TRUE(typeRapport(title)) << "no GTK chooser titled " << title.toStdString() << "\n" << log().toStdString();
    // Without the program's question the file would be written now.
    QThread::msleep(3000);
    EXPECT_EQ(contents(rapport_), before_) << "rapport.pdf was replaced without the program's question";
    keepFromQuestion();
    const QString again = windowNamed(title, 15000);
    ASSERT_FALSE(again.isEmpty()) << "no question to close: GTK's chooser did not come back";
    QThread::msleep(1500);
    focus(again);
    keys(QStringLiteral("Escape"));
    ASSERT_TRUE(windowNamed(title, 0).isEmpty() || spinUntil([&] { return windowNamed(title, 0).isEmpty(); }, 10000));
    QThread::msleep(1000);
    EXPECT_EQ(contents(rapport_), before_) << "rapport.pdf changed after Annuleren";

    open();
    ASSERT_TRUE(typeRapport(title)) << "no GTK chooser the second time";
    QThread::msleep(1500);
    replaceFromQuestion();
    afterReplace();
    ASSERT_TRUE(spinUntil([&] { return contents(rapport_) != before_; }, 60000)) << "Vervangen did not write";
    EXPECT_EQ(pagesOf(rapport_), 1) << "rapport.pdf is not the document";
    EXPECT_EQ(QDir(home_.path()).entryList({QStringLiteral("*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
  }

  QTemporaryDir home_;
  QString rapport_;
  QByteArray before_;
  QProcess program_;
  QByteArray output_, errors_;
  QString window_;
};

TEST_F(GtkChooserWindow, SaveAsAsksBeforeItAddsPdfToATypedName) {
  story(
      QStringLiteral("Opslaan als"),
      [&] {
        focus(window_);
        keys(QStringLiteral("ctrl+shift+s"));
      },
      [] {});
}

}  // namespace
}  // namespace folvane::test
