#pragma once
// Options for development and measurement, read from the environment so that
// the program's own arguments stay as the user gave them:
//   FOLVANE_WINDOW_SIZE=WxH        the window's first size in logical pixels
//   FOLVANE_SCREENSHOT=FILE        save the window to FILE once the screen
//                                  FOLVANE_SCREENSHOT_SCREEN ("home" unless
//                                  set) has drawn, then end
//   FOLVANE_FRAME_REPORT=1         print "frame <screen>" on standard output
//                                  at the first frame of every screen
#include <QSize>
#include <QString>
#include <optional>

namespace folvane::runner {

struct DeveloperOptions {
  std::optional<QSize> windowSize;
  QString screenshotFile;
  QString screenshotScreen = QStringLiteral("home");
  bool frameReport = false;

  static DeveloperOptions fromEnvironment();
};

}  // namespace folvane::runner
