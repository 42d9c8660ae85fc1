/*
 * Turns the questions of the viewer's flows into futures. Most go out as a signal with a ticket,
 * while a table keeps the function that will convert the answer and finish the promise; the
 * answer, given later under the same ticket, takes that function out and runs it. Other questions
 * open a dialog directly on the context item, or end at once with an empty result when there is
 * nothing to open it on. The closures handed out reach the host through a guarded pointer, and
 * questions left in the table are finished when the host is destroyed.
 */
#include "core/viewer/qml_flow_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QJSValue>
#include <QPromise>
#include <memory>

#include "core/edit_session/edit_session.h"
#include "core/files/save_target.h"
#include "core/merge/merge_dialog_state.h"
#include "core/meta/metadata_dialog_state.h"
#include "core/ocr/ocr_dialog_state.h"
#include "core/pages/reorder_pages_state.h"
#include "core/signing/certificate_sign_dialog.h"
#include "core/signing/envelopes_dialog.h"
#include "core/signing/send_for_signing_dialog.h"
#include "core/text_editing/missing_font_dialog_state.h"
#include "core/tools/compress_dialog_state.h"
#include "core/viewer/viewer_flows.h"

namespace folvane::app {

namespace {

// The answer of a question whose buttons say "copy" or "overwrite".
template <class Choice>
std::optional<Choice> copyOrOverwrite(const QVariant& v) {
  if (v.toString() == QLatin1String("copy")) return Choice::copy;
  if (v.toString() == QLatin1String("overwrite")) return Choice::overwrite;
  // An invalid value converts to an empty string, so a dismissed question ends here, as does a
  // word not listed above.
  return std::nullopt;
}

}  // namespace

// The host is a child of the flows object and the redaction question a child of the host, so Qt
// deletes each with its parent.
QmlFlowDialogs::QmlFlowDialogs(ViewerFlows* flows)
    : QObject(flows), flows_(flows), redactSave_(new RedactSaveQuestion(this)) {}

// The table is emptied before the functions run, so code that reacts to a finished future finds no
// open tickets here. Each converter receives an invalid value and decides what unanswered means
// for its question.
QmlFlowDialogs::~QmlFlowDialogs() {
  // Questions still open end unanswered.
  const auto pending = std::exchange(pending_, {});
  for (const auto& resolve : pending) resolve(QVariant());
}

void QmlFlowDialogs::setContext(QQuickItem* item) {
  if (context_ == item) return;
  context_ = item;
  emit contextChanged();
}

void QmlFlowDialogs::setNotices(QObject* notices) {
  if (notices_ == notices) return;
  notices_ = notices;
  emit contextChanged();
}

template <class T>
QFuture<T> QmlFlowDialogs::ask(const QString& kind, const QVariantMap& args, std::function<T(const QVariant&)> convert) {
  // QPromise can only be moved, while std::function needs a callable that can be copied; the
  // shared pointer bridges the two and keeps the promise alive while its entry is in the table.
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  const int ticket = nextTicket_++;
  // The entry must be stored before the signal goes out, since a directly connected handler may
  // answer before emit returns.
  pending_.insert(ticket, [promise, convert = std::move(convert)](const QVariant& value) {
    promise->addResult(convert(value));
    promise->finish();
  });
  emit question(ticket, kind, args);
  return future;
}

void QmlFlowDialogs::answer(int ticket, const QVariant& value) {
  // Taking the entry out makes each ticket good for one answer. A second answer, or an unknown
  // ticket, yields an empty function and is ignored, so the promise is never finished twice.
  auto resolve = pending_.take(ticket);
  if (resolve) resolve(value);
}

ViewerFlowDialogs QmlFlowDialogs::dialogs() {
  ViewerFlowDialogs d;
  // The closures may outlive the host; this pointer becomes null when the host is destroyed, where
  // a plain copy of this would dangle.
  QPointer<QmlFlowDialogs> self(this);
  d.signature = [self](bool editing) {
    return self->ask<std::optional<SignatureChoice>>(
        QStringLiteral("signature"), {{QStringLiteral("editing"), editing}},
        [](const QVariant& v) -> std::optional<SignatureChoice> {
          if (v.toString() == QLatin1String("unlock")) return SignatureChoice::unlock;
          if (v.toString() == QLatin1String("restore")) return SignatureChoice::restore;
          return std::nullopt;
        });
  };
  d.confirmPdfaEditing = [self] {
    return self->ask<bool>(QStringLiteral("pdfa"), {{QStringLiteral("text"), self->flows_->pdfaQuestion()}},
                           [](const QVariant& v) { return v.isValid() && v.toBool(); });
  };
  d.confirmOverwriteSigned = [self](const QString& name) {
    return self->ask<std::optional<OverwriteSignedChoice>>(QStringLiteral("overwriteSigned"),
                                                           {{QStringLiteral("name"), name}},
                                                           copyOrOverwrite<OverwriteSignedChoice>);
  };
  d.confirmOverwriteChanged = [self](const QString& name) {
    return self->ask<std::optional<ChangedFileChoice>>(QStringLiteral("changedElsewhere"),
                                                       {{QStringLiteral("name"), name}},
                                                       copyOrOverwrite<ChangedFileChoice>);
  };
  d.confirmRedactionSave = [self](bool overwriteOffered) -> QFuture<std::optional<RedactSaveChoice>> {
    // Without a session there are no marks to ask about, so the result is an empty choice, the
    // same as no answer.
    if (!self || !self->flows_ || !self->flows_->viewerSession())
      return QtFuture::makeReadyFuture(std::optional<RedactSaveChoice>());
    return self->redactSave_->confirmRedactionSave(self->flows_->viewerSession(), overwriteOffered);
  };
  d.seal = [self](bool signOnly) {
    return self->ask<std::optional<bool>>(QStringLiteral("seal"), {{QStringLiteral("signOnly"), signOnly}},
                                          [](const QVariant& v) -> std::optional<bool> {
                                            // Three outcomes must stay apart: true, false and
                                            // dismissed. toBool() alone would turn a dismissal
                                            // into false.
                                            if (!v.isValid()) return std::nullopt;
                                            return v.toBool();
                                          });
  };
  d.sealFailed = [self](const QString& message) {
    return self->ask<bool>(QStringLiteral("sealFailed"), {{QStringLiteral("message"), message}},
                           [](const QVariant& v) { return v.isValid() && v.toBool(); });
  };
  d.saveLocation = [self](const QString& title, const QString& folder, const QString& name, const QString& reason) {
    return self->ask<std::optional<ChosenFile>>(
        QStringLiteral("saveLocation"),
        {{QStringLiteral("title"), title},
         {QStringLiteral("folder"), QUrl::fromLocalFile(folder)},
         {QStringLiteral("name"), name},
         {QStringLiteral("reason"), reason}},
        [](const QVariant& v) -> std::optional<ChosenFile> {
          if (!v.isValid()) return std::nullopt;
          // A script object arrives wrapped.
          const QVariantMap answer =
              v.metaType() == QMetaType::fromType<QJSValue>() ? v.value<QJSValue>().toVariant().toMap() : v.toMap();
          // The answer may be an object or a bare address. A bare address gives an empty map, so
          // the value itself is read as the URL, and the folder and agreed entries below come out
          // as empty URLs.
          const QUrl url = answer.isEmpty() ? v.toUrl() : answer.value(QStringLiteral("file")).toUrl();
          if (url.isEmpty()) return std::nullopt;
          const auto file = saveUrl(url, answer.value(QStringLiteral("folder")).toUrl());
          // A location that is no file here goes on as it is, and is refused
          // as such; a file here without a name to save under is none.
          if (!file) return url.isLocalFile() ? std::nullopt : std::optional<ChosenFile>(url);
          return ChosenFile(*file, answer.value(QStringLiteral("agreed")).toUrl());
        });
  };
  d.recognizeText = [self]() -> QFuture<std::optional<int>> {
    if (!self || !self->context_) return QtFuture::makeReadyFuture(std::optional<int>());
    return showOcrDialog(self->context_, self->flows_->viewerSession());
  };
  d.certificate = [self] {
    return self->ask<std::optional<CertificateChoice>>(
        QStringLiteral("certificate"), {}, [](const QVariant& v) -> std::optional<CertificateChoice> {
          // A dismissed question carries no object, so the cast gives null and no certificate is
          // chosen.
          auto* dialog = qobject_cast<CertificateSignDialog*>(v.value<QObject*>());
          if (!dialog) return std::nullopt;
          // The choice is read from the dialog's state while the answer is handled, so that object
          // must still exist when answer() is called.
          return dialog->lastChoice();
        });
  };
  d.compare = [self] {
    // The answer carries no information: closing, dismissing and destroying the host all finish
    // the future. The continuation drops the bool because the flow expects a future without a
    // value.
    return self->ask<bool>(QStringLiteral("compare"), {}, [](const QVariant&) { return true; })
        .then([](bool) {});
  };
  d.envelopes = [self]() -> QFuture<void> {
    if (!self || !self->context_) return QtFuture::makeReadyFuture();
    return EnvelopesDialog::show(self->context_, self->notices_);
  };
  d.missingFont = [self](const MissingFontException& missing) {
    // Unlike its neighbours, this one still calls the dialog function without an item and passes
    // null on.
    return showMissingFontDialog(self ? self->context_.data() : nullptr, missing);
  };
  d.compress = [self](std::function<QFuture<QByteArray>()> load, std::function<QFuture<bool>(const QByteArray&)> save,
                      std::optional<quint64> fileSize) -> QFuture<void> {
    if (!self || !self->context_) return QtFuture::makeReadyFuture();
    // The dialog function takes save before load, the reverse of this closure's parameters.
    return showCompressDialog(self->context_, std::move(save), std::move(load), fileSize);
  };
  d.merge = [self]() -> QFuture<std::shared_ptr<PdfDocument>> {
    if (!self || !self->context_) return QtFuture::makeReadyFuture(std::shared_ptr<PdfDocument>());
    return showMergeDialog(self->context_, self->flows_->viewerSession());
  };
  // The first number is left unused, since the dialog is given the document itself.
  d.reorderPages = [self](int, int currentPage) -> QFuture<std::optional<QList<int>>> {
    EditSession* session = self ? self->flows_->viewerSession() : nullptr;
    if (!self || !self->context_ || !session) return QtFuture::makeReadyFuture(std::optional<QList<int>>());
    return showReorderPagesDialog(self->context_, session->doc(), currentPage);
  };
  d.properties = [self]() -> QFuture<bool> {
    if (!self || !self->context_) return QtFuture::makeReadyFuture(false);
    return showMetadataDialog(self->context_, self->flows_->viewerSession());
  };
  d.sendForSigning = [self](const SendForSigningRequest& request) -> QFuture<std::optional<int>> {
    EditSession* session = self ? self->flows_->viewerSession() : nullptr;
    if (!self || !self->context_ || !session) return QtFuture::makeReadyFuture(std::optional<int>());
    return SendForSigningDialog::show(self->context_, session->doc(), request.name, request.title, request.bytes,
                                      request.pageCount)
        .then([](const std::optional<Envelope>& envelope) {
          // Only the number of signers goes back to the flow; a dialog that ends without an
          // envelope gives an empty result, which is distinct from zero signers.
          return envelope ? std::optional<int>(envelope->signerCount()) : std::nullopt;
        });
  };
  return d;
}

}  // namespace folvane::app
