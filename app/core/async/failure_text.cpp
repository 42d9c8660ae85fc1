#include "core/async/failure_text.h"

#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "bridge/bridge_error.h"
#include "core/async/user_error.h"

namespace folvane::app {

namespace {

// The Dutch words for the common causes of a failed write or read.
QString causeInDutch(int err, FileUse use) {
  const bool reading = use == FileUse::reading;
  switch (err) {
    case EACCES:
    case EPERM:
      return reading ? QStringLiteral("Geen toestemming om dit bestand te lezen.")
                     : QStringLiteral("Geen toestemming om hier te schrijven.");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("De schijf is vol.");
    case EFBIG:
      return QStringLiteral("Het bestand wordt te groot voor deze schijf.");
    case ENAMETOOLONG:
      return QStringLiteral("De bestandsnaam is te lang.");
    case EROFS:
      return QStringLiteral("Deze schijf kan alleen gelezen worden.");
    case ENOENT:
      return reading ? QStringLiteral("Het bestand bestaat niet (meer).") : QStringLiteral("De map bestaat niet (meer).");
    case ENOTDIR:
      return QStringLiteral("De map bestaat niet (meer).");
    case EISDIR:
      return QStringLiteral("Dit is een map, geen bestand.");
    default:
      return {};
  }
}

// A text ending in the system's message and " (os error N)" says the cause
// in Dutch for the common ones; what comes before the system's message
// stays (a file's path, the step that failed), without the core's
// "bestandsfout: " before it.
QString withSystemErrorInDutch(const QString& text, FileUse use) {
  static const QRegularExpression osError(QStringLiteral("\\s*\\(os error (\\d+)\\)\\s*$"));
  const QRegularExpressionMatch match = osError.match(text);
  if (!match.hasMatch()) return text;
  const int err = match.captured(1).toInt();
  const QString dutch = causeInDutch(err, use);
  if (dutch.isEmpty()) return text;
  QString before = text.left(match.capturedStart()).trimmed();
  const QString system = QString::fromLocal8Bit(std::strerror(err));
  if (before.endsWith(system)) before.chop(system.size());
  before = before.trimmed();
  if (before.endsWith(QLatin1Char(':'))) before.chop(1);
  if (before.startsWith(QLatin1String("bestandsfout: "))) before = before.mid(14).trimmed();
  if (before.isEmpty() || before == QLatin1String("bestandsfout")) return dutch;
  return before + QStringLiteral(": ") + dutch;
}

}  // namespace

QString failureText(const std::exception_ptr& failure, FileUse use) {
  try {
    std::rethrow_exception(failure);
  } catch (const BridgeError& e) {
    return withSystemErrorInDutch(e.text(), use);
  } catch (const UserError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return withSystemErrorInDutch(QString::fromUtf8(e.what()), use);
  } catch (...) {
  }
  return QStringLiteral("onbekende fout");
}

}  // namespace folvane::app
