/*
 * Edits a document's information as plain strings and hands the result to a callback as one
 * complete edit. showMetadataDialog reads the metadata first, builds the state and the QML dialog
 * from it, and turns the state's signals into a single bool result. Inside the state, texts_ holds
 * what is typed while m_ keeps the values as loaded, and the two are compared on demand. busy_
 * blocks a second apply and cancelling during a write; gone_ marks a closed dialog whose object
 * may still exist.
 */
#include "core/meta/metadata_dialog_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <array>

#include "core/async/failure_text.h"
#include "core/async/user_error.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {
namespace {

using Text = std::optional<std::string>;

// The order must match the Field enum, since loadedText() indexes the array by field number. The
// pointers refer into m, so the result may not outlive it.
std::array<const Text*, MetadataDialogState::FieldCount> loadedValues(const PdfMetadata& m) {
  return {&m.title, &m.author, &m.subject, &m.keywords, &m.creator, &m.producer};
}

QString textOf(const Text& value) { return value ? QString::fromStdString(*value) : QString(); }

}  // namespace

MetadataDialogState::MetadataDialogState(PdfMetadata loaded, Apply apply, QObject* parent)
    : QObject(parent), m_(std::move(loaded)), apply_(std::move(apply)) {
  // Gives texts_ one entry per field, which setText(), hasChanges() and edit() rely on when they
  // index it.
  for (int i = 0; i < FieldCount; ++i) texts_ << loadedText(i);
}

QVariantList MetadataDialogState::fields() {
  const auto field = [](const QString& label, const QString& hint, int lines) {
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("hint"), hint}, {QStringLiteral("lines"), lines}};
  };
  return {field(QStringLiteral("Titel"), {}, 1),
          field(QStringLiteral("Auteur"), {}, 1),
          field(QStringLiteral("Onderwerp"), {}, 2),
          field(QStringLiteral("Trefwoorden"), QStringLiteral("Gescheiden door komma's"), 1),
          field(QStringLiteral("Gemaakt met"), QStringLiteral("Programma waarin het origineel is gemaakt"), 1),
          field(QStringLiteral("PDF-producent"), QStringLiteral("Programma dat de PDF heeft geschreven"), 1)};
}

QString MetadataDialogState::loadedText(int field) const {
  if (field < 0 || field >= FieldCount) return {};
  return textOf(*loadedValues(m_)[field]);
}

void MetadataDialogState::setText(int field, const QString& text) {
  if (field < 0 || field >= FieldCount || texts_[field] == text) return;
  texts_[field] = text;
  emit changed();
}

// Both sides are trimmed, so a loaded "Report" typed as " Report " is no change, and neither is
// removing spaces the file itself had around a value.
bool MetadataDialogState::hasChanges() const {
  for (int i = 0; i < FieldCount; ++i)
    if (texts_[i].trimmed() != loadedText(i).trimmed()) return true;
  return false;
}

QString MetadataDialogState::created() const { return m_.created ? textOf(m_.created) : QStringLiteral("—"); }
QString MetadataDialogState::modified() const { return m_.modified ? textOf(m_.modified) : QStringLiteral("—"); }

// Starts from absent values and fills in those with text left after trimming: " Report " is sent
// as "Report", while "   " leaves the field absent. Unchanged fields are sent too.
PdfMetadataEdit MetadataDialogState::edit() const {
  std::array<Text, FieldCount> values;
  for (int i = 0; i < FieldCount; ++i) {
    const QString trimmed = texts_[i].trimmed();
    if (!trimmed.isEmpty()) values[i] = trimmed.toStdString();
  }
  PdfMetadataEdit edit;
  edit.title = values[Title];
  edit.author = values[Author];
  edit.subject = values[Subject];
  edit.keywords = values[Keywords];
  edit.creator = values[Creator];
  edit.producer = values[Producer];
  return edit;
}

// The returned future tells only that the attempt ended. A failure ends up in error_ for the
// dialog to show, and success is reported by the finished signal.
QFuture<void> MetadataDialogState::applyAttempt() {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (*gone_ || busy_) {
    finished->finish();
    return finished->future();
  }
  if (!hasChanges()) {
    // Needs this-> because the local promise named finished hides the signal.
    emit this->finished(false);
    finished->finish();
    return finished->future();
  }
  busy_ = true;
  error_.clear();
  emit changed();
  // Two guards are needed: the pointer covers a destroyed state, the shared flag one that was
  // closed but still exists.
  QPointer<MetadataDialogState> self(this);
  auto gone = gone_;
  // Shared ending for both outcomes. Failure clears busy_ so the user can try again; success
  // leaves it set, so nothing more can be applied or cancelled while the dialog closes. The
  // promise is finished even when the dialog has gone.
  const auto end = [self, gone, finished](const std::exception_ptr& failure) {
    if (!*gone && self) {
      if (failure) {
        self->busy_ = false;
        self->error_ = QStringLiteral("Wijzigen mislukt: ") + failureText(failure);
        emit self->changed();
      } else {
        emit self->finished(true);
      }
    }
    finished->finish();
  };
  QFuture<void> applying;
  // The callback may throw before it returns a future, as the one from showMetadataDialog does
  // when the session is gone. That takes the same path as a failed write.
  try {
    applying = apply_(edit());
  } catch (...) {
    end(std::current_exception());
    return finished->future();
  }
  whenFinished(applying, qApp, [end](const QFuture<void>& done) { end(failureOf(done)); });
  return finished->future();
}

// Ignored during a write, so that the dialog's answer comes from the outcome of that write.
void MetadataDialogState::cancel() {
  if (*gone_ || busy_) return;
  emit finished(false);
}

void MetadataDialogState::close() {
  if (*gone_) return;
  *gone_ = true;
  // showMetadataDialog listens for this signal and reads closed() to answer false and delete the
  // dialog.
  emit changed();
}

QFuture<bool> showMetadataDialog(QQuickItem* context, EditSession* session) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> future = promise->future();
  // The first answer counts. Closing the dialog after finished(true) can still lead to a second
  // call with false, which is dropped here.
  const auto answer = [promise](bool applied) {
    if (promise->future().isFinished()) return;
    promise->addResult(applied);
    promise->finish();
  };
  if (context == nullptr || session == nullptr) {
    answer(false);
    return future;
  }
  QFuture<PdfMetadata> loading;
  try {
    loading = session->loadMetadata();
  } catch (...) {
    promise->setException(std::current_exception());
    promise->finish();
    return future;
  }
  // The screen and the session can both be destroyed while the metadata loads, so they are held
  // weakly and tested again afterwards.
  QPointer<QQuickItem> screen(context);
  QPointer<EditSession> edits(session);
  whenFinished(loading, qApp, [promise, answer, screen, edits](const QFuture<PdfMetadata>& loaded) {
    if (auto failure = failureOf(loaded)) {
      promise->setException(failure);
      promise->finish();
      return;
    }
    QQmlEngine* engine = screen ? qmlEngine(screen) : nullptr;
    if (!screen || !edits || engine == nullptr) {
      answer(false);
      return;
    }
    QQuickItem* host = screen->window() != nullptr ? screen->window()->contentItem() : screen.data();
    // The session is checked again at each apply, because it can go while the dialog is open.
    auto* state = new MetadataDialogState(loaded.result(), [edits](const PdfMetadataEdit& edit) {
      if (!edits) throw UserError(QStringLiteral("het document is gesloten"));
      return edits->setMetadata(edit);
    });
    QQmlComponent component(engine);
    component.setData("import Folvane\nMetadataDialog {}", QUrl());
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(host)},
         {QStringLiteral("metaState"), QVariant::fromValue(state)}},
        qmlContext(screen));
    if (dialog == nullptr) {
      qWarning("MetadataDialog: %s", qPrintable(component.errorString()));
      // The state has no parent yet at this point, so it must be deleted by hand.
      delete state;
      answer(false);
      return;
    }
    // The dialog goes with its window at the latest.
  dialog->setParent(host);
  // From here the dialog owns the state, and the two are destroyed together.
  state->setParent(dialog);
    // A result closes the dialog; closing in any other way answers false.
    QObject::connect(state, &MetadataDialogState::finished, dialog, [dialog, answer](bool applied) {
      answer(applied);
      QMetaObject::invokeMethod(dialog, "close");
    });
    // changed also fires for typing and for busy_, so only a closed state may answer. deleteLater
    // is needed because the state, a child of the dialog, is still emitting.
    QObject::connect(state, &MetadataDialogState::changed, dialog, [state, dialog, answer] {
      if (!state->closed()) return;
      answer(false);
      dialog->deleteLater();
    });
    QMetaObject::invokeMethod(dialog, "open");
  });
  return future;
}

}  // namespace folvane::app
