#include "bridge/ui_runtime.h"

#include "bridge/core_lib.h"
#include "folvane/bridge/wire_codec.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

namespace folvane::app {
namespace {

// A reply the runtime has taken: released exactly once, after decoding or,
// should the queued invocation never run, when it is destroyed.
class TakenReply {
 public:
  explicit TakenReply(const FolvanePostedBytes& m)
      : data_(m.data), size_(static_cast<std::size_t>(m.length > 0 ? m.length : 0)), release_(m.release),
        owner_(m.owner) {}
  TakenReply(const TakenReply&) = delete;
  TakenReply& operator=(const TakenReply&) = delete;
  ~TakenReply() { release(); }

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  void release() {
    if (release_) std::exchange(release_, nullptr)(nullptr, owner_);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  FolvaneReleaseFn release_;
  void* owner_;
};

std::atomic<FolvaneShutdownFn> g_shutdownCallback{nullptr};
std::atomic<FolvanePrintDialogFn> g_printDialog{nullptr};
std::atomic<FolvanePrintProgressFn> g_printProgress{nullptr};

void releaseMessage(FolvanePostedBytes* message) {
  if (message->release) message->release(nullptr, message->owner);
}

}  // namespace

UiRuntime& UiRuntime::instance() {
  // Never destroyed: worker threads may post while the process ends.
  static UiRuntime* runtime = new UiRuntime;
  return *runtime;
}

std::int64_t UiRuntime::openPort(ReplyHandler handler, Delivery delivery) {
  addShutDownRoutine();
  std::lock_guard<std::mutex> lock(portsMu_);
  const std::int64_t port = nextPort_++;
  ports_.emplace(port, Port{std::move(handler), delivery});
  return port;
}

std::size_t UiRuntime::openPortCount() const {
  std::lock_guard<std::mutex> lock(portsMu_);
  return ports_.size();
}

bool UiRuntime::post(std::int64_t port, FolvanePostedBytes* message) {
  if (!message) return false;
  UiRuntime& rt = instance();
  std::lock_guard<std::recursive_mutex> postLock(rt.postMu_);
  if (rt.shuttingDown_) {
    releaseMessage(message);
    return true;
  }
  if (!QCoreApplication::instance()) return false;
  ReplyHandler handler;
  Delivery delivery = Delivery::GuiThread;
  {
    std::lock_guard<std::mutex> lock(rt.portsMu_);
    const auto it = rt.ports_.find(port);
    if (it == rt.ports_.end()) return false;
    handler = std::move(it->second.handler);
    delivery = it->second.delivery;
    rt.ports_.erase(it);
  }
  auto reply = std::make_shared<TakenReply>(*message);
  if (delivery == Delivery::PostingThread) {
    // Still under postMu_: the runtime cannot shut down while it runs.
    try {
      handler(reply->data(), reply->size());
    } catch (const std::exception& e) {
      qWarning().noquote() << "antwoord van de kern niet verwerkt:" << e.what();
    }
    reply->release();
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(rt.portsMu_);
    rt.delivered_.push_back([reply, handler = std::move(handler)] {
      try {
        handler(reply->data(), reply->size());
      } catch (const std::exception& e) {
        qWarning().noquote() << "antwoord van de kern niet verwerkt:" << e.what();
      }
      reply->release();
    });
  }
  // The queued invocation owns nothing. Qt deletes the invocations still
  // queued when the application object goes while it holds its event-queue
  // lock; a handler dropped there would cancel its call's future, whose
  // watchers post to that same queue and wait for the lock for ever. The
  // replies left behind are dropped by shutDown instead, before that.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { instance().runDelivered(); }, Qt::QueuedConnection);
  return true;
}

void UiRuntime::runDelivered() {
  std::function<void()> next;
  {
    std::lock_guard<std::mutex> lock(portsMu_);
    if (delivered_.empty()) return;
    next = std::move(delivered_.front());
    delivered_.pop_front();
  }
  next();
}

FolvaneRuntimeApi* UiRuntime::nativeApi() {
  static FolvaneRuntimeApiEntry entries[] = {
      {FOLVANE_RUNTIME_POST_MESSAGE, reinterpret_cast<void*>(&UiRuntime::post)},
      {FOLVANE_RUNTIME_PRINT_DIALOG, reinterpret_cast<void*>(&UiRuntime::printDialog)},
      {FOLVANE_RUNTIME_PRINT_PROGRESS, reinterpret_cast<void*>(&UiRuntime::printProgress)},
  };
  static FolvaneRuntimeApi api{FOLVANE_RUNTIME_API_MAJOR, 0, entries, 3};
  return &api;
}

void UiRuntime::setPrintDialog(FolvanePrintDialogFn dialog) { g_printDialog.store(dialog); }

void UiRuntime::setPrintProgress(FolvanePrintProgressFn progress) { g_printProgress.store(progress); }

bool UiRuntime::printProgress(std::uint32_t done, std::uint32_t total) {
  FolvanePrintProgressFn progress = g_printProgress.load();
  return progress == nullptr || progress(done, total);
}

bool UiRuntime::printDialog(const std::uint8_t* req, std::int32_t reqLen, std::uint8_t** ans, std::int32_t* ansLen) {
  if (FolvanePrintDialogFn dialog = g_printDialog.load()) return dialog(req, reqLen, ans, ansLen);
  if (ans == nullptr || ansLen == nullptr || !CoreLib::instance().isInitialized()) return false;
  bridge::PrintDialogAnswer failed;
  failed.outcome = 1;
  failed.code = 0x3;
  const bridge::Bytes bytes = bridge::encode(failed);
  std::uint8_t* out = CoreLib::instance().api().exports().vec_new(static_cast<std::int32_t>(bytes.size()));
  if (out == nullptr) return false;
  std::memcpy(out, bytes.data(), bytes.size());
  *ans = out;
  *ansLen = static_cast<std::int32_t>(bytes.size());
  return true;
}

void UiRuntime::registerShutdownCallback(FolvaneShutdownFn callback) {
  FolvaneShutdownFn expected = nullptr;
  if (!callback || !g_shutdownCallback.compare_exchange_strong(expected, callback)) return;
  addShutDownRoutine();
}

void UiRuntime::shutDown() {
  UiRuntime& rt = instance();
  std::map<std::int64_t, Port> dropped;
  std::deque<std::function<void()>> undelivered;
  {
    std::lock_guard<std::recursive_mutex> postLock(rt.postMu_);
    if (rt.shuttingDown_) return;
    rt.shuttingDown_ = true;
    std::lock_guard<std::mutex> lock(rt.portsMu_);
    dropped.swap(rt.ports_);
    undelivered.swap(rt.delivered_);
  }
  // Pending calls stay unanswered, and replies not handled yet are dropped;
  // their futures are cancelled as the handlers go.
  dropped.clear();
  undelivered.clear();
  if (FolvaneShutdownFn callback = g_shutdownCallback.load()) callback(nullptr);
}

void UiRuntime::addShutDownRoutine() {
  static std::once_flag added;
  std::call_once(added, [] { qAddPostRoutine(&UiRuntime::shutDown); });
}

}  // namespace folvane::app
