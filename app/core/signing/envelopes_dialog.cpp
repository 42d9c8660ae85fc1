/*
 * Takes one opening of the dialog through a chain of asynchronous steps: access, settings, token,
 * client, then the QML dialog. An Opening shared by the callbacks carries the state along, and
 * each way out finishes its promise, which completes the future that show() returned. Once the
 * dialog exists, its destruction closes the client and finishes the promise.
 */
#include "core/signing/envelopes_dialog.h"

#include <QMetaMethod>
#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/account/account_gate.h"
#include "core/account/kestrow_auth.h"
#include "core/signing/envelopes_dialog_model.h"
#include "core/signing/signing_api.h"

namespace folvane::app {
namespace {

void notify(QObject* notices, const QString& text) {
  if (!notices) return;
  const QMetaObject* meta = notices->metaObject();
  // invokeMethod matches parameter types exactly: a C++ method takes QString, while an untyped QML
  // function takes QVariant, so the signature decides which call is made.
  if (meta->indexOfMethod("show(QString)") >= 0) {
    QMetaObject::invokeMethod(notices, "show", Q_ARG(QString, text));
  } else {
    QMetaObject::invokeMethod(notices, "show", Q_ARG(QVariant, QVariant(text)));
  }
}

// One opening of the dialog, from the gate to the closed dialog.
struct Opening {
  // Guarded pointers, because the screen can be destroyed while access or the token is awaited;
  // they then read as null.
  QPointer<QQuickItem> context;
  QPointer<QObject> notices;
  EnvelopesDialog::Services services;
  QPromise<void> done;
  SigningSettings settings;

  // To be called once on each path; a QPromise destroyed unfinished would leave its future
  // cancelled instead of completed.
  void finish() { done.finish(); }
};

// The caller has checked that the context still exists. On the early return the client is still
// owned by api and goes with it.
void showDialog(const std::shared_ptr<Opening>& opening, std::unique_ptr<SigningApi> api) {
  QQmlEngine* engine = qmlEngine(opening->context);
  QQuickWindow* window = opening->context->window();
  if (!engine || !window) {
    opening->finish();
    return;
  }
  // From here Qt parents own the client: it belongs to the model, the model to the dialog and the
  // dialog to the window.
  SigningApi* client = api.release();
  auto* model = new EnvelopesDialogModel(client);
  client->setParent(model);
  QQmlComponent component(engine);
  component.setData("import Folvane\nEnvelopesDialogView {}\n", QUrl());
  // Initial properties are set before creation completes, so the view's bindings find their model
  // from the start.
  QObject* dialog = component.isReady()
                        ? component.createWithInitialProperties(
                              {{QStringLiteral("model"), QVariant::fromValue(model)},
                               {QStringLiteral("parent"), QVariant::fromValue<QObject*>(window->contentItem())}},
                              qmlContext(opening->context))
                        : nullptr;
  if (!dialog) {
    qWarning("Ondertekenverzoeken tonen mislukt: %s", qPrintable(component.errorString()));
    // Closed before the model is deleted, since the client is the model's child and goes with it.
    client->close();
    delete model;
    opening->finish();
    return;
  }
  model->setParent(dialog);
  QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
  dialog->setParent(window);
  // Connected by signature text, as the dialog is known here only as a QObject. deleteLater lets
  // the handlers of closed() finish first.
  QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
  // destroyed is emitted before a QObject deletes its children, so model and client are still
  // valid here. This also runs when the window takes the dialog with it. The model stops reacting
  // before the client closes.
  QObject::connect(dialog, &QObject::destroyed, [opening, model, client] {
    model->dispose();
    client->close();
    opening->finish();
  });
  // Sets the model busy before the dialog opens, so its first view is the loading state.
  model->start();
  QMetaObject::invokeMethod(dialog, "open");
}

}  // namespace

EnvelopesDialog& EnvelopesDialog::instance() {
  static EnvelopesDialog dialog;
  return dialog;
}

EnvelopesDialog::Services EnvelopesDialog::defaultServices() {
  return {[](QObject* context) { return AccountGate::instance().ensure(context, Permission::sendForSigning); },
          [] { return KestrowAuth::instance().accessToken(); },
          [](const SigningSettings& settings) { return settings.api(); }};
}

void EnvelopesDialog::open(QQuickItem* context, QObject* notices) { show(context, notices); }

QFuture<void> EnvelopesDialog::show(QQuickItem* context, QObject* notices, Services services) {
  auto opening = std::make_shared<Opening>();
  opening->context = context;
  opening->notices = notices;
  opening->services = std::move(services);
  opening->done.start();
  QFuture<void> done = opening->done.future();
  if (!context) {
    opening->finish();
    return done;
  }
  whenFinished(opening->services.ensureAccess(context), &EnvelopesDialog::instance(), [opening](QFuture<bool> allowed) {
    // A failed or refused gate ends without a notice of its own. The failure is tested first
    // because result() would rethrow it.
    if (failureOf(allowed) || !allowed.result() || !opening->context) return opening->finish();
    // Read after the gate, so settings changed while it was open are used.
    opening->settings = SigningSettings::load();
    if (!opening->settings.hasServer()) {
      notify(opening->notices,
             QStringLiteral("Stel eerst de Kestrow-server in via \"Laten ondertekenen\"."));
      return opening->finish();
    }
    whenFinished(opening->services.accessToken(), &EnvelopesDialog::instance(), [opening](QFuture<std::optional<QString>> token) {
      if (!opening->context) return opening->finish();
      if (const std::exception_ptr failure = failureOf(token)) {
        notify(opening->notices, failureText(failure));
        return opening->finish();
      }
      // A finished request without a token means there is no usable session, which is worded
      // differently from a failure.
      if (!token.result()) {
        notify(opening->notices, QStringLiteral("Meld je opnieuw aan met je Kestrow-account."));
        return opening->finish();
      }
      std::unique_ptr<SigningApi> api;
      try {
        api = opening->services.apiFor(opening->settings.withToken(*token.result()));
      } catch (const SigningApiException& e) {
        notify(opening->notices, e.message());
        return opening->finish();
      }
      showDialog(opening, std::move(api));
    });
  });
  return done;
}

}  // namespace folvane::app
