/*
 * Registers the signature library with QML: the panel and pad models, three items, the store and
 * the presence prompt. The store and the prompt are process-wide, so their create functions set
 * C++ ownership before returning the instance, the same two steps as shared(). QML can't make a
 * pad model; it gets one from the signature panel.
 */
#pragma once
// The signature library's C++ types as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/signatures/fprint_presence.h"
#include "core/signatures/sign_panel_model.h"
#include "core/signatures/signature_items.h"
#include "core/signatures/signature_pad_model.h"
#include "core/signatures/signature_store.h"
#include "core/signatures/signer_auth.h"

namespace folvane::app::qml {

struct SignPanelModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SignPanelModel)
  QML_NAMED_ELEMENT(SignPanelModel)
};

struct SignaturePadModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SignaturePadModel)
  QML_NAMED_ELEMENT(SignaturePadModel)
  QML_UNCREATABLE("Het tekenvlak komt van het handtekeningenpaneel.")
};

// The C++ name's `Item` ending is dropped in QML for this type and the next two.
struct PadInkType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PadInkItem)
  QML_NAMED_ELEMENT(PadInk)
};

struct PadPictureType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PadPictureItem)
  QML_NAMED_ELEMENT(PadPicture)
};

struct SignaturePreviewType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SignaturePreviewItem)
  QML_NAMED_ELEMENT(SignaturePreview)
};

struct SignatureStoreType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SignatureStore)
  QML_NAMED_ELEMENT(SignatureStore)
  QML_SINGLETON
 public:
  static SignatureStore* create(QQmlEngine*, QJSEngine*) {
    // The engine would otherwise delete the store on shutdown while other code may still use it.
    QJSEngine::setObjectOwnership(&SignatureStore::instance(), QJSEngine::CppOwnership);
    return &SignatureStore::instance();
  }
};

struct PresencePromptType {
  Q_GADGET
  QML_FOREIGN(folvane::app::FprintPresence)
  QML_NAMED_ELEMENT(PresencePrompt)
  QML_SINGLETON
 public:
  static FprintPresence* create(QQmlEngine*, QJSEngine*) {
    // FprintPresence gives its instance through program(). Both calls must return the same object,
    // or the ownership would be set on another one than QML receives.
    QJSEngine::setObjectOwnership(&FprintPresence::program(), QJSEngine::CppOwnership);
    return &FprintPresence::program();
  }
};

}  // namespace folvane::app::qml
