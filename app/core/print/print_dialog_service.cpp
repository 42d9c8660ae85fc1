/*
 * Carries print requests from the core's worker to a dialog on the GUI thread, and answers and
 * progress back. answerFromCore decodes a request, ask() posts it to the service's thread and the
 * worker blocks on a future. enqueue() appends it to waiting_, whose front is the request the
 * properties describe. Answering or cancelling takes requests off that queue and fulfils their
 * promises, which wakes the workers. The queue has no lock and relies on use from the GUI thread,
 * while stopRequested_ is atomic because progressFromCore reads it directly on the calling thread.
 */
#include "core/print/print_dialog_service.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bridge/core_lib.h"
#include "bridge/ui_runtime.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::app {
namespace {

// Values used here: 0 is cancelled, 1 is failed with `code` giving the reason, 2 is confirmed for
// printing.
bridge::PrintDialogAnswer outcome(std::uint32_t value, std::uint32_t code = 0) {
  bridge::PrintDialogAnswer a;
  a.outcome = value;
  a.code = code;
  return a;
}

// A plain cast would turn -1 into 4294967295; negative input becomes 0 instead.
std::uint32_t clampedUnsigned(int v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); }

}  // namespace

PrintDialogService& PrintDialogService::instance() {
  // Never destroyed: a print worker may still wait while the process ends.
  static PrintDialogService* service = [] {
    auto* s = new PrintDialogService;
    // The initialiser of a local static runs once even when threads race for it, so both entries
    // are registered a single time.
    UiRuntime::setPrintDialog(&PrintDialogService::answerFromCore);
    UiRuntime::setPrintProgress(&PrintDialogService::progressFromCore);
    return s;
  }();
  return *service;
}

PrintDialogService::PrintDialogService() {
  allocate_ = [](std::int32_t len) -> std::uint8_t* {
    // Without an initialised core there is nowhere to put an answer; answerFromCore then returns
    // false.
    if (!CoreLib::instance().isInitialized()) return nullptr;
    return CoreLib::instance().api().exports().vec_new(len);
  };
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // The first call of instance() may come from another thread. Queued calls run in the thread
    // the object belongs to, so it has to move to the application's.
    moveToThread(app->thread());
    connect(app, &QCoreApplication::aboutToQuit, this, &PrintDialogService::cancelAll);
  }
}

void PrintDialogService::setAllocator(std::function<std::uint8_t*(std::int32_t)> allocate) {
  allocate_ = std::move(allocate);
}

bool PrintDialogService::answerFromCore(const std::uint8_t* req, std::int32_t reqLen, std::uint8_t** ans,
                                        std::int32_t* ansLen) {
  if (req == nullptr || reqLen < 0 || ans == nullptr || ansLen == nullptr) return false;
  bridge::PrintDialogRequest request;
  try {
    bridge::WireReader reader(req, static_cast<std::size_t>(reqLen));
    request = bridge::Wire<bridge::PrintDialogRequest>::read(reader);
    reader.finish();
  } catch (...) {
    // A request that cannot be decoded is reported as false, leaving `ans` and `ansLen` untouched,
    // instead of letting the exception pass into the caller.
    return false;
  }
  PrintDialogService& service = instance();
  bridge::PrintDialogAnswer answer;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    // Waiting here would block the thread that shows the dialog.
    answer = outcome(1, kNoMainWindow);
  } else {
    std::future<bridge::PrintDialogAnswer> future = service.ask(std::move(request));
    try {
      // There is no timeout: the worker waits here until the request is answered or its promise is
      // destroyed.
      answer = future.get();
    } catch (const std::future_error&) {
      answer = outcome(0);  // the application went away: cancelled
    }
  }
  const bridge::Bytes bytes = bridge::encode(answer);
  std::uint8_t* out = service.allocate_ ? service.allocate_(static_cast<std::int32_t>(bytes.size())) : nullptr;
  if (out == nullptr) return false;
  // The bytes are copied because the local buffer ends with this call. The out parameters are set
  // only once the copy is complete.
  std::memcpy(out, bytes.data(), bytes.size());
  *ans = out;
  *ansLen = static_cast<std::int32_t>(bytes.size());
  return true;
}

std::future<bridge::PrintDialogAnswer> PrintDialogService::ask(bridge::PrintDialogRequest request) {
  auto pending = std::make_shared<Pending>();
  pending->request = std::move(request);
  std::future<bridge::PrintDialogAnswer> future = pending->answer.get_future();
  // Should the queued call never run, the promise goes with it and the
  // waiting worker reads "cancelled".
  QMetaObject::invokeMethod(this, [this, pending] { enqueue(pending); }, Qt::QueuedConnection);
  return future;
}

void PrintDialogService::enqueue(std::shared_ptr<Pending> pending) {
  // dialog_ is a QPointer, so it also reads null after the dialog was destroyed without detaching.
  if (!dialog_) {
    pending->answer.set_value(outcome(1, kNoMainWindow));
    return;
  }
  waiting_.push_back(std::move(pending));
  // Only the first request changes what is shown. Later ones wait behind it and appear through the
  // signal in finishCurrent.
  if (waiting_.size() == 1) emit requestChanged();
}

int PrintDialogService::maxPage() const {
  return waiting_.empty() ? 0 : static_cast<int>(waiting_.front()->request.maxPage);
}

QString PrintDialogService::title() const {
  return waiting_.empty() ? QString() : QString::fromStdString(waiting_.front()->request.title);
}

QStringList PrintDialogService::printers() const {
  QStringList out;
  if (!waiting_.empty()) {
    for (const auto& p : waiting_.front()->request.printers) out.push_back(QString::fromStdString(p));
  }
  return out;
}

void PrintDialogService::noteDocumentFolder(const QString& title, const QString& folder) {
  // The title is the key because it is what a request carries. An empty folder removes the entry,
  // so that a folder noted earlier under the same title is not offered.
  if (folder.isEmpty())
    folderOfTitle_.remove(title);
  else
    folderOfTitle_.insert(title, folder);
}

QUrl PrintDialogService::documentFolder() const {
  const QString folder = folderOfTitle_.value(title());
  return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

void PrintDialogService::noteDocumentProtected(const QString& title, bool isProtected) {
  if (isProtected)
    protectedTitles_.insert(title);
  else
    protectedTitles_.remove(title);
}

bool PrintDialogService::documentProtected() const { return protectedTitles_.contains(title()); }

void PrintDialogService::attachDialog(QObject* dialog) { dialog_ = dialog; }

void PrintDialogService::detachDialog(QObject* dialog) {
  // A dialog that detaches after another one has attached must not unregister the newer one or
  // cancel its requests.
  if (dialog_ != dialog) return;
  dialog_ = nullptr;
  // With no dialog left to answer them, the waiting workers would stay blocked.
  cancelAll();
}

void PrintDialogService::finishCurrent(bridge::PrintDialogAnswer answer) {
  if (waiting_.empty()) return;
  std::shared_ptr<Pending> current = std::move(waiting_.front());
  // Taken off the queue before it is answered: a promise accepts one value only, and slots of
  // requestChanged must already see the next request at the front.
  waiting_.pop_front();
  current->answer.set_value(std::move(answer));
  emit requestChanged();
}

void PrintDialogService::answerPrint(bool toFile, const QString& target, bool pageNums, int from, int to, int copies,
                                     bool collate, const QString& chosenFile) {
  bridge::PrintDialogAnswer a = outcome(2);
  a.toFile = toFile;
  a.target = target.toStdString();
  a.pageNums = pageNums;
  a.from = clampedUnsigned(from);
  a.to = clampedUnsigned(to);
  a.copies = clampedUnsigned(copies);
  a.collate = collate;
  // Named as shown, not by the descriptor's path.
  const QString written =
      !toFile ? QString() : heldTarget_ && heldTarget_->path() == target ? heldTarget_->shownPath() : target;
  lastFileTarget_ = written;
  // Both names stay empty for a printer; for a file without a separate choice they are equal.
  lastFileChosen_ = !toFile ? QString() : chosenFile.isEmpty() ? written : chosenFile;
  // The run's state is reset before finishCurrent wakes the worker. A stop left over from the
  // previous run would otherwise end this one at its first report, and setProgress ignores counts
  // while printing_ is false.
  stopRequested_ = false;
  printing_ = true;
  printedSheets_ = 0;
  totalSheets_ = 0;
  emit progressChanged();
  finishCurrent(std::move(a));
}

QString PrintDialogService::reachablePath(const QUrl& file) {
  // Replaces the file held before. answerPrint compares its target with this path to record the
  // shown name instead.
  heldTarget_ = LocalFile::fromUrl(file);
  return heldTarget_ ? heldTarget_->path() : QString();
}

bool PrintDialogService::progressFromCore(std::uint32_t done, std::uint32_t total) {
  PrintDialogService& service = instance();
  QMetaObject::invokeMethod(&service, [done, total] { instance().setProgress(done, total); }, Qt::QueuedConnection);
  // Read straight from the atomic, so a stop reaches the worker at its next report without waiting
  // for the GUI thread.
  return !service.stopRequested_.load();
}

void PrintDialogService::setProgress(std::uint32_t done, std::uint32_t total) {
  // Reports are queued, so one can still arrive after runEnded(); it is dropped.
  if (!printing_) return;
  // Capped before the cast: 3000000000 becomes 2147483647 and not a negative number.
  printedSheets_ = static_cast<int>(std::min<std::uint32_t>(done, INT32_MAX));
  totalSheets_ = static_cast<int>(std::min<std::uint32_t>(total, INT32_MAX));
  emit progressChanged();
}

void PrintDialogService::stop() {
  // exchange() returns the former value, so a second stop in the same run emits nothing.
  if (!printing_ || stopRequested_.exchange(true)) return;
  emit progressChanged();
}

void PrintDialogService::runEnded() {
  if (!printing_) return;
  printing_ = false;
  stopRequested_ = false;
  emit progressChanged();
}

void PrintDialogService::answerCancel() { finishCurrent(outcome(0)); }

void PrintDialogService::cancelAll() {
  if (waiting_.empty()) return;
  std::deque<std::shared_ptr<Pending>> all;
  // Swapped out first, so the queue is already empty when workers wake and when the one signal is
  // emitted.
  all.swap(waiting_);
  for (auto& p : all) p->answer.set_value(outcome(0));
  emit requestChanged();
}

}  // namespace folvane::app
