/*
 * Fills a DeveloperOptions from environment variables, leaving a member's default in place where
 * its variable is absent or malformed.
 */
#include "developer_options.h"

#include <QStringList>

namespace folvane::runner {

DeveloperOptions DeveloperOptions::fromEnvironment() {
  DeveloperOptions options;
  const QStringList size = qEnvironmentVariable("FOLVANE_WINDOW_SIZE").split(QLatin1Char('x'));
  // toInt gives 0 for text that is no number, so "1360x" and "0x880" both leave the size unset.
  if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
    options.windowSize = QSize(size[0].toInt(), size[1].toInt());
  }
  options.screenshotFile = qEnvironmentVariable("FOLVANE_SCREENSHOT");
  if (qEnvironmentVariableIsSet("FOLVANE_SCREENSHOT_SCREEN")) {
    options.screenshotScreen = qEnvironmentVariable("FOLVANE_SCREENSHOT_SCREEN");
  }
  options.frameReport = qEnvironmentVariable("FOLVANE_FRAME_REPORT") == QLatin1String("1");
  return options;
}

}  // namespace folvane::runner
