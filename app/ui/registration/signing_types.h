#pragma once
// The signing server's C++ types as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/signing/envelopes_dialog.h"
#include "core/signing/envelopes_dialog_model.h"

namespace folvane::app::qml {

struct EnvelopesDialogModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::EnvelopesDialogModel)
  QML_NAMED_ELEMENT(EnvelopesDialogModel)
  QML_UNCREATABLE("Die hoort bij een EnvelopesDialog.")
};

// EnvelopesDialog.open(screen, notices) shows the envelopes dialog.
struct EnvelopesDialogType {
  Q_GADGET
  QML_FOREIGN(folvane::app::EnvelopesDialog)
  QML_NAMED_ELEMENT(EnvelopesDialog)
  QML_SINGLETON
 public:
  static EnvelopesDialog* create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&EnvelopesDialog::instance(), QJSEngine::CppOwnership);
    return &EnvelopesDialog::instance();
  }
};

}  // namespace folvane::app::qml
