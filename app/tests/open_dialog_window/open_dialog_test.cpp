// "PDF openen" with Ctrl+O in the built program on a real X server: the open
// dialog appears, and typing a PDF's full path and Enter opens it in the
// viewer. Once with the desktop's own chooser (a GTK desktop: its dialog is a
// window of its own) and once with Qt's dialog where the desktop offers none.
// Keys go in through the X server (xdotool), as a user's would.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include "support/text_pdf.h"
#include "support/x_program.h"

namespace folvane::test {
namespace {

struct Desktop {
  const char* name;
  QString currentDesktop;  // XDG_CURRENT_DESKTOP
  bool ownWindow;          // the dialog is a window of its own
};

class OpenDialogWindow : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    pdfPath_ = home_.filePath(QStringLiteral("Offerte 2024.pdf"));
    writePages(pdfPath_, 1);
    ASSERT_TRUE(program_.start(home_, {}, "frame home", [this](QProcessEnvironment& environment) {
      environment.remove("QT_QPA_PLATFORMTHEME");
      if (!GetParam().currentDesktop.isEmpty()) environment.insert("XDG_CURRENT_DESKTOP", GetParam().currentDesktop);
    }));
  }

  QTemporaryDir home_;
  QString pdfPath_;
  XProgram program_;
};

TEST_P(OpenDialogWindow, ControlOShowsTheDialogAndATypedPathOpensInTheViewer) {
  focusWindow(program_.window());
  pressKeys(QStringLiteral("ctrl+o"));
  QString target = program_.window();
  if (GetParam().ownWindow) {
    target = windowNamed(QStringLiteral("PDF openen"), 15000);
    ASSERT_FALSE(target.isEmpty()) << "no window of the open dialog\n" << program_.log().toStdString();
  }
  // The dialog may still be setting itself up when its window shows (a busy
  // machine); keys sent before it is ready are lost, so the path is typed again
  // until the viewer shows or three tries are spent.
  QThread::msleep(1500);
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    focusWindow(target);
    // Both take a typed path in their location field, which Ctrl+L opens.
    pressKeys(QStringLiteral("ctrl+l"));
    QThread::msleep(200);
    typeText(pdfPath_);
    QThread::msleep(200);
    pressKeys(QStringLiteral("Return"));
    opened = program_.printed("frame viewer", 15000);
  }
  EXPECT_TRUE(opened) << program_.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OpenDialogWindow,
                         ::testing::Values(Desktop{"GtkDesktop", QStringLiteral("GNOME"), true},
                                           Desktop{"NoDesktop", QString(), false}),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvane::test
