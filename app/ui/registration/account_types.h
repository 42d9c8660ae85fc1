/*
 * Registers the account's service, gate and dialog models with QML from outside their own classes.
 * The service and the gate are process-wide instances passed through shared(), so engines work on
 * the same state; the dialog models can be named in QML but not made there.
 */
#pragma once
// The account's C++ types as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/account/account_gate.h"
#include "core/account/kestrow_auth.h"
#include "core/account/name_dialog_model.h"
#include "core/account/sign_in_dialog_model.h"
#include "qml_types.h"

namespace folvane::app::qml {

struct KestrowAuthType {
  Q_GADGET
  QML_FOREIGN(folvane::app::KestrowAuth)
  QML_NAMED_ELEMENT(KestrowAuth)
  QML_SINGLETON
 public:
  static KestrowAuth* create(QQmlEngine*, QJSEngine*) { return shared(KestrowAuth::instance()); }
};

struct AccountGateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::AccountGate)
  QML_NAMED_ELEMENT(AccountGate)
  QML_SINGLETON
 public:
  static AccountGate* create(QQmlEngine*, QJSEngine*) { return shared(AccountGate::instance()); }
};

// Writing `SignInDialogModel { }` in QML fails with the message below; the type can still be used
// for a property that holds a model.
struct SignInDialogModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SignInDialogModel)
  QML_NAMED_ELEMENT(SignInDialogModel)
  QML_UNCREATABLE("Het aanmeldvenster komt van AccountGate.")
};

struct NameDialogModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::NameDialogModel)
  QML_NAMED_ELEMENT(NameDialogModel)
  QML_UNCREATABLE("Het naamvenster komt van AccountGate.")
};

}  // namespace folvane::app::qml
