/*
 * Opens two QML dialogs and gives each caller a future that ends with a result or with nullopt.
 * Each show() shares an Outcome among its handlers, creates a state object, passes it to the
 * dialog as an initial property and then makes the dialog its owner. On success the result is
 * stored before the dialog is asked to close. Closing schedules deletion, and destruction finishes
 * the outcome with nullopt, which has no effect once a result is there.
 */
#include "core/signing/send_for_signing_dialog.h"

#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "core/async/when_finished.h"
#include "core/document/page_renderer.h"
#include "core/document/pdf_document.h"
#include "core/signing/field_editor_state.h"

namespace folvane::app {
namespace {

// Creates `type` from the module over the context's window with the given
// properties; null (and a warning) when it cannot.
QObject* createDialog(QQuickItem* context, const char* type, QVariantMap properties) {
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (!engine) return nullptr;
  // An item that is not in a window serves as the host itself.
  QQuickItem* host = context->window() ? context->window()->contentItem() : context;
  // Passed as an initial property, so the visual parent is already set while the dialog is being
  // created.
  properties.insert(QStringLiteral("parent"), QVariant::fromValue(host));
  QQmlComponent component(engine);
  component.setData(QByteArray("import Folvane\n") + type + " {}\n", QUrl());
  QObject* dialog = component.createWithInitialProperties(properties, qmlContext(context));
  if (!dialog) {
    qWarning("%s: %s", type, qPrintable(component.errorString()));
    return nullptr;
  }
  // Keeps the QML garbage collector from deleting the dialog. Its lifetime then rests on
  // deleteLater after closing, or on the host, which takes it along as a child.
  QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
  dialog->setParent(host);
  return dialog;
}

// Holds a promise that several handlers may try to finish. The first call wins and later ones do
// nothing, so the handlers need not know of each other. It is kept in a shared_ptr because the
// lambdas outlive the function that made it.
template <class T>
struct Outcome {
  QPromise<T> promise;
  void finish(T value) {
    if (promise.future().isFinished()) return;
    promise.addResult(std::move(value));
    promise.finish();
  }
};

}  // namespace

QFuture<std::optional<QList<PlacedField>>> FieldEditor::show(QQuickItem* context, PdfDocument* document,
                                                             const QList<PlacedField>& fields,
                                                             const QList<FieldSigner>& signers) {
  // Without a document the caller gets a future that is already finished, the same answer as for a
  // cancelled editor.
  if (!document) return QtFuture::makeReadyFuture(std::optional<QList<PlacedField>>());
  return show(context, document->pageSizes(), document->pages(), fields, signers);
}

QFuture<std::optional<QList<PlacedField>>> FieldEditor::show(QQuickItem* context, const QList<QSizeF>& pagePoints,
                                                             PageRenderer* renderer, const QList<PlacedField>& fields,
                                                             const QList<FieldSigner>& signers) {
  using Result = std::optional<QList<PlacedField>>;
  auto outcome = std::make_shared<Outcome<Result>>();
  outcome->promise.start();
  QFuture<Result> future = outcome->promise.future();
  if (!renderer || signers.isEmpty()) {
    outcome->finish(std::nullopt);
    return future;
  }
  auto* state = new FieldEditorState(pagePoints, signers, fields);
  QObject* dialog =
      createDialog(context, "FieldEditorView",
                   {{QStringLiteral("editor"), QVariant::fromValue<QObject*>(state)},
                    {QStringLiteral("renderer"), QVariant::fromValue<QObject*>(renderer)}});
  if (!dialog) {
    // The state has no parent until the dialog exists, so a failed creation has to delete it by
    // hand.
    delete state;
    outcome->finish(std::nullopt);
    return future;
  }
  state->setParent(dialog);
  // The order matters: the fields are copied into the outcome first, since closing leads to
  // destruction, which would otherwise report nullopt and lose the edits.
  QObject::connect(state, &FieldEditorState::accepted, dialog, [outcome, state, dialog] {
    outcome->finish(state->fields());
    QMetaObject::invokeMethod(dialog, "close");
  });
  // The dialog is known here only as a QObject, so its closed() signal is looked up by name at run
  // time.
  QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
  // Catches every other ending, such as a plain close or the host window going away. The lambda
  // holds the outcome, so it is still there when the dialog is destroyed.
  QObject::connect(dialog, &QObject::destroyed, [outcome] { outcome->finish(std::nullopt); });
  QMetaObject::invokeMethod(dialog, "open");
  return future;
}

QFuture<std::optional<Envelope>> SendForSigningDialog::show(QQuickItem* context, PdfDocument* document,
                                                            const QString& fileName, const QString& title,
                                                            std::function<QFuture<QByteArray>()> saveBytes,
                                                            int pageCount, SendForSigningState::Services services) {
  using Result = std::optional<Envelope>;
  auto outcome = std::make_shared<Outcome<Result>>();
  outcome->promise.start();
  QFuture<Result> future = outcome->promise.future();
  if (!context || !services.ensureAccess) {
    outcome->finish(std::nullopt);
    return future;
  }
  // The access step finishes later, and the item or the document may be gone by then; these
  // pointers turn null in that case.
  QPointer<QQuickItem> screen(context);
  QPointer<PdfDocument> doc(document);
  SendForSigningState::Input input{fileName, title, pageCount, std::move(saveBytes)};
  whenFinished(services.ensureAccess(context), context,
               [outcome, screen, doc, input = std::move(input), services](QFuture<bool> allowed) mutable {
                 // The failure is checked before result(), which would rethrow the exception of a
                 // failed future. Failure, refusal and a vanished item all end as nullopt.
                 if (failureOf(allowed) || !allowed.result() || !screen) return outcome->finish(std::nullopt);
                 // Loaded only after the access step has finished, so settings stored in the
                 // meantime are used.
                 const SigningSettings settings = SigningSettings::load();
                 // An editor supplied by the caller takes precedence. The default one checks both
                 // pointers again, because it runs whenever the user opens the editor, long after
                 // this point.
                 if (!services.editFields) {
                   services.editFields = [screen, doc](const QList<PlacedField>& fields,
                                                       const QList<FieldSigner>& signers) {
                     if (!screen || !doc) return QtFuture::makeReadyFuture(std::optional<QList<PlacedField>>());
                     return FieldEditor::show(screen, doc, fields, signers);
                   };
                 }
                 // The services are moved away here, so the default editor has to be filled in
                 // before this line.
                 auto* state = new SendForSigningState(std::move(input), settings, std::move(services));
                 QObject* dialog = createDialog(screen, "SendForSigningDialogView",
                                                {{QStringLiteral("sendState"), QVariant::fromValue<QObject*>(state)}});
                 if (!dialog) {
                   delete state;
                   return outcome->finish(std::nullopt);
                 }
                 state->setParent(dialog);
                 state->setContext(dialog);
                 // The envelope is stored before anything closes, so the nullopt from the
                 // destruction below comes too late to replace it.
                 QObject::connect(state, &SendForSigningState::sent, dialog, [outcome, state, dialog](const Envelope& e) {
                   outcome->finish(e);
                   state->close();
                   QMetaObject::invokeMethod(dialog, "close");
                 });
                 QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
                 QObject::connect(dialog, &QObject::destroyed, [outcome] { outcome->finish(std::nullopt); });
                 // QObject emits destroyed before it deletes its children, so the state still
                 // exists when this runs. After a successful send close() is therefore called a
                 // second time.
                 QObject::connect(dialog, &QObject::destroyed, state, &SendForSigningState::close);
                 QMetaObject::invokeMethod(dialog, "open");
               });
  return future;
}

}  // namespace folvane::app
