/*
 * Turns a "setIcon" call into two effects: a new window icon and rewritten desktop entries. A
 * request passes the name check, then the PNG is loaded, and nothing is changed unless that
 * succeeds. Folders, entry files and the announcing function all come in through Places, so the
 * same code can run against other locations.
 */
#include "appearance_channel.h"

#include <QCoreApplication>
#include <QDir>

#include "core/channel/method_channel_protocol.h"
#include "desktop_entries.h"
#include "icon_image.h"

namespace folvane::runner {
namespace {

const QStringList kVariants = {QStringLiteral("black"), QStringLiteral("white"), QStringLiteral("a4")};

}  // namespace

AppearanceChannel::AppearanceChannel(QWindow* window, Places places)
    : QObject(QCoreApplication::instance()), _window(window), _places(std::move(places)) {
  setObjectName(kName);
}

AppearanceChannel::Places AppearanceChannel::programPlaces() {
  const QString folder = QCoreApplication::applicationDirPath();
  return {QDir(folder).filePath(QStringLiteral("data/icons")), QCoreApplication::applicationFilePath(),
          programEntryFiles(), announceEntryChange};
}

QString AppearanceChannel::iconFile(const QString& variant) const {
  return QDir(_places.iconFolder).filePath(QStringLiteral("folvane-%1.png").arg(variant));
}

bool AppearanceChannel::applyIcon(const QString& variant) {
  const QString file = iconFile(variant);
  const QImage picture = readPngIcon(file);
  if (picture.isNull()) return false;
  // The QPointer turns null once the window is destroyed; the entries are still updated then.
  if (_window) _window->setIcon(windowIconOf(picture));
  // An entry that is left alone or cannot be written does not fail the call; the changed ones are
  // announced together, once.
  QStringList changed;
  for (const QString& entry : _places.entryFiles) {
    if (updateEntryIcon(entry, _places.program, file)) changed.append(entry);
  }
  if (!changed.isEmpty() && _places.announce) _places.announce(changed);
  return true;
}

QVariantMap AppearanceChannel::handleMethodCall(const QString& method, const QVariant& arguments) {
  if (method != QLatin1String("setIcon")) return channel::notImplementedReply();
  if (arguments.typeId() != QMetaType::QString || !kVariants.contains(arguments.toString())) {
    return channel::errorReply(QStringLiteral("invalid_icon"), QStringLiteral("Onbekend app-icoon."));
  }
  if (!applyIcon(arguments.toString())) {
    return channel::errorReply(QStringLiteral("icon_failed"), QStringLiteral("App-icoon kon niet worden geladen."));
  }
  return channel::successReply();
}

}  // namespace folvane::runner
