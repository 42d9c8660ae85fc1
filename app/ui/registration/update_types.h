#pragma once
// The update service as QML sees it in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/updates/app_updates.h"

namespace folvane::app::qml {

struct AppUpdatesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::AppUpdates)
  QML_NAMED_ELEMENT(AppUpdates)
  QML_SINGLETON
 public:
  static AppUpdates* create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&AppUpdates::instance(), QJSEngine::CppOwnership);
    return &AppUpdates::instance();
  }
};

}  // namespace folvane::app::qml
