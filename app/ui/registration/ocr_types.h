/*
 * Registers text recognition with QML: one service shared by the engines, and a dialog state that
 * QML can use but not create.
 */
#pragma once
// Text recognition's C++ types as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/ocr/ocr_dialog_state.h"
#include "core/ocr/ocr_service.h"

namespace folvane::app::qml {

struct OcrDialogStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::OcrDialogState)
  QML_NAMED_ELEMENT(OcrDialogState)
  QML_UNCREATABLE("De staat hoort bij een geopend herkenningsvenster.")
};

struct OcrServiceType {
  Q_GADGET
  QML_FOREIGN(folvane::app::OcrService)
  QML_NAMED_ELEMENT(OcrService)
  QML_SINGLETON
 public:
  static OcrService* create(QQmlEngine*, QJSEngine*) {
    // Without this the engine would own what create() returns and delete the process-wide service
    // when it shuts down.
    QJSEngine::setObjectOwnership(&OcrService::instance(), QJSEngine::CppOwnership);
    return &OcrService::instance();
  }
};

}  // namespace folvane::app::qml
