// "PDF openen" with Ctrl+O in the built program on a real X server: the open
// dialog appears, and typing a PDF's full path and Enter opens it in the
// viewer. Once with the desktop's own chooser (a GTK desktop: its dialog is a
// window of its own) and once with Qt's dialog where the desktop offers none.
// Keys go in through the X server (xdotool), as a user's would.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

void writePdf(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.drawText(QPointF(60, 160), QStringLiteral("Pagina 1"));
}

// Runs xdotool; its standard output, trimmed, or nothing when it failed.
QString xdotool(const QStringList& arguments) {
  QProcess run;
  run.start(QStringLiteral("xdotool"), arguments);
  if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return {};
  return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// The first X window whose name is exactly `name`, waiting up to `ms` for it.
QString windowNamed(const QString& name, int ms) {
  QDeadlineTimer deadline(ms);
  do {
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^%1$").arg(QRegularExpression::escape(name))});
    if (!found.isEmpty()) return found.section(QLatin1Char('\n'), 0, 0);
    QThread::msleep(200);
  } while (!deadline.hasExpired());
  return {};
}

struct Desktop {
  const char* name;
  QString currentDesktop;  // XDG_CURRENT_DESKTOP
  bool ownWindow;          // the dialog is a window of its own
};

class OpenDialogWindow : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (xvfb-run)";
    pdfPath_ = home_.filePath(QStringLiteral("Offerte 2024.pdf"));
    writePdf(pdfPath_);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_QPA_PLATFORMTHEME");
    environment.remove("XDG_CURRENT_DESKTOP");
    if (!GetParam().currentDesktop.isEmpty()) environment.insert("XDG_CURRENT_DESKTOP", GetParam().currentDesktop);
    environment.insert("HOME", home_.path());
    environment.insert("XDG_DATA_HOME", home_.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home_.filePath("cache"));
    environment.insert("FOLVANE_FRAME_REPORT", "1");
    // GTK keeps its settings in memory: no session bus here.
    environment.insert("GSETTINGS_BACKEND", "memory");
    program_.setProcessEnvironment(environment);
    program_.setProcessChannelMode(QProcess::SeparateChannels);
    program_.start(QStringLiteral(FOLVANE_PROGRAM), {});
    ASSERT_TRUE(program_.waitForStarted(10000));
    ASSERT_TRUE(printed("frame home", 30000)) << log().toStdString();
    window_ = windowNamed(QStringLiteral("Folvane"), 10000);
    ASSERT_FALSE(window_.isEmpty()) << "the program's window was not found";
  }

  void TearDown() override {
    program_.kill();
    program_.waitForFinished(5000);
  }

  // Waits until the program printed `line` on its standard output.
  bool printed(const QByteArray& line, int ms) {
    return spinUntil(
        [&] {
          output_ += program_.readAllStandardOutput();
          errors_ += program_.readAllStandardError();
          return output_.contains(line + '\n');
        },
        ms);
  }
  QByteArray log() const { return "stdout:\n" + output_ + "\nstderr:\n" + errors_; }

  // Gives `window` the keyboard and sends it keys.
  void focus(const QString& window) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
  }
  void keys(const QString& combination) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination}); }
  void type(const QString& text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}); }

  QTemporaryDir home_;
  QString pdfPath_;
  QProcess program_;
  QByteArray output_, errors_;
  QString window_;
};

TEST_P(OpenDialogWindow, ControlOShowsTheDialogAndATypedPathOpensInTheViewer) {
  focus(window_);
  keys(QStringLiteral("ctrl+o"));
  QString target = window_;
  if (GetParam().ownWindow) {
    target = windowNamed(QStringLiteral("PDF openen"), 15000);
    ASSERT_FALSE(target.isEmpty()) << "no window of the open dialog\n" << log().toStdString();
  }
  // The dialog may still be setting itself up when its window shows (a busy
  // machine); keys sent before it is ready are lost, so the path is typed again
  // until the viewer shows or three tries are spent.
  QThread::msleep(1500);
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    focus(target);
    // Both take a typed path in their location field, which Ctrl+L opens.
    keys(QStringLiteral("ctrl+l"));
    QThread::msleep(500);
    type(pdfPath_);
    QThread::msleep(500);
    keys(QStringLiteral("Return"));
    opened = printed("frame viewer", 15000);
  }
  EXPECT_TRUE(opened) << log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OpenDialogWindow,
                         ::testing::Values(Desktop{"GtkDesktop", QStringLiteral("GNOME"), true},
                                           Desktop{"NoDesktop", QString(), false}),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvane::test
