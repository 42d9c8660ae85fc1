/*
 * Turns the open flow's questions into signals and the replies back into finished futures. Each
 * request stores a promise under a new ticket and emits that ticket; the matching answer, cancel
 * or viewerLeft call takes the promise out and completes it, which lets the flow go on. Flows
 * started by pick, openPath or openDropped are tracked and end with flowFinished.
 */
#include "core/shell/open_flow_controller.h"

#include <QQmlEngine>

#include "core/async/when_finished.h"
#include "core/shell/document_opener.h"
#include "core/shell/pdf_choice.h"

namespace folvane::app {
namespace {

DocumentOpener& defaultOpener() {
  static DocumentOpener opener = engineDocumentOpener();
  return opener;
}

// Taking the promise out makes a ticket good for one answer: a second or unknown one finds null
// and is ignored.
template <typename T, typename V>
void answer(QHash<int, std::shared_ptr<QPromise<T>>>& pending, int ticket, V value) {
  const auto promise = pending.take(ticket);
  if (!promise) return;
  promise->addResult(std::move(value));
  promise->finish();
}

}  // namespace

OpenFlowController::OpenFlowController(QObject* parent) : OpenFlowHost(parent), _opener(defaultOpener()) {}

// Unanswered dialogs end their flows; viewers still shown keep their documents.
OpenFlowController::~OpenFlowController() = default;

void OpenFlowController::setDefaultOpener(DocumentOpener opener) { defaultOpener() = std::move(opener); }

void OpenFlowController::setShown(bool shown) {
  if (_shown == shown) return;
  _shown = shown;
  emit shownChanged();
}

void OpenFlowController::track(const QFuture<void>& flow) {
  whenFinished(flow, this, [this](const QFuture<void>&) { emit flowFinished(); });
}

void OpenFlowController::pick() { track(OpenFlow::pick(this, _opener)); }

void OpenFlowController::openPath(const QString& path) { track(OpenFlow::openPath(this, _opener, path)); }

void OpenFlowController::openDropped(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  if (const auto file = firstDroppedPdf(urls)) return track(OpenFlow::openFile(this, _opener, *file));
  // No flow runs here, so flowFinished is not emitted.
  showNotice(QStringLiteral("Alleen PDF-bestanden kunnen worden geopend."));
}

// The promise is stored before the caller emits its signal, so a slot that answers during the emit
// already finds it. All three kinds of request share one counter, so a ticket number is not reused
// between them.
template <typename T>
QFuture<T> OpenFlowController::ticketed(Pending<T>& pending, int& ticket) {
  ticket = _nextTicket++;
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  pending.insert(ticket, promise);
  return promise->future();
}

QFuture<std::optional<QString>> OpenFlowController::askPassword(bool retry) {
  int ticket = 0;
  auto future = ticketed(_passwords, ticket);
  emit passwordRequested(ticket, retry);
  return future;
}

QFuture<std::optional<QUrl>> OpenFlowController::pickFile() {
  int ticket = 0;
  auto future = ticketed(_files, ticket);
  emit fileRequested(ticket, OpenFlow::kPickTitle);
  return future;
}

QFuture<void> OpenFlowController::showViewer(std::shared_ptr<OpenedDocument> document) {
  int ticket = 0;
  auto future = ticketed(_viewers, ticket);
  // The signal carries only a raw pointer; this entry holds the shared one until viewerLeft.
  _documents.insert(ticket, document);
  emit viewerRequested(ticket, document.get());
  return future;
}

void OpenFlowController::showDocument(QObject* document) {
  if (!document || !document->inherits("folvane::app::OpenedDocument")) return;
  auto* opened = static_cast<OpenedDocument*>(document);
  if (opened->closed()) return;
  // The shared pointer made below becomes the owner. A QObject parent or the QML engine could
  // otherwise delete the document as well, so both claims are given up first. No other shared
  // pointer may own it already.
  opened->setParent(nullptr);
  QQmlEngine::setObjectOwnership(opened, QQmlEngine::CppOwnership);
  showViewer(std::shared_ptr<OpenedDocument>(opened));
}

void OpenFlowController::answerPassword(int ticket, const QString& password) {
  answer(_passwords, ticket, std::optional<QString>(password));
}

// An empty optional makes the flow finish, where a typed password makes it try again.
void OpenFlowController::cancelPassword(int ticket) { answer(_passwords, ticket, std::optional<QString>()); }

void OpenFlowController::answerFile(int ticket, const QUrl& file) { answer(_files, ticket, std::optional<QUrl>(file)); }

void OpenFlowController::cancelFile(int ticket) { answer(_files, ticket, std::optional<QUrl>()); }

void OpenFlowController::viewerLeft(int ticket) {
  // The viewer closed its document when it went away; closing again does nothing.
  if (const auto document = _documents.take(ticket)) document->close();
  // Finishing comes after the close, so the flow's end is reported with the document already
  // released by the viewer. This promise carries no value, hence no use of answer.
  if (const auto promise = _viewers.take(ticket)) promise->finish();
}

}  // namespace folvane::app
