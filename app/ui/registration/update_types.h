#pragma once
// The update service as QML sees it in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/updates/app_updates.h"
#include "qml_types.h"

namespace folvane::app::qml {

struct AppUpdatesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::AppUpdates)
  QML_NAMED_ELEMENT(AppUpdates)
  QML_SINGLETON
 public:
  static AppUpdates* create(QQmlEngine*, QJSEngine*) { return shared(AppUpdates::instance()); }
};

}  // namespace folvane::app::qml
