#include "core/shell/standins/later_services.h"

#include <QDir>
#include <QPromise>
#include <QStandardPaths>

#include "core/async/user_error.h"

namespace folvane::app {

QFuture<QString> FontServiceStandin::dir() {
  QPromise<QString> promise;
  promise.start();
  const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("fonts"));
  if (QDir().mkpath(folder)) {
    promise.addResult(folder);
  } else {
    promise.setException(std::make_exception_ptr(UserError(QStringLiteral("lettertypemap kon niet worden gemaakt: ") + folder)));
  }
  promise.finish();
  return promise.future();
}

}  // namespace folvane::app
