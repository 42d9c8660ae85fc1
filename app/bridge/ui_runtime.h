// The user-interface runtime that the core posts replies to. A port is an
// integer mapped to one pending call. The post function, a plain C function
// that the core calls from its worker threads, closes the port and hands the
// reply bytes (the core's own buffer, not a copy) to the GUI thread with a
// queued invocation; there the call's handler decodes them and the message's
// release function is called. The runtime, not the queued invocation, keeps
// the reply and its handler until then.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "folvane/bridge/abi.h"

namespace folvane::app {

class UiRuntime {
 public:
  // Runs on the GUI thread with the reply frame; the bytes are valid only
  // during the call.
  using ReplyHandler = std::function<void(const std::uint8_t* data, std::size_t size)>;
  // Where a port's handler runs: on the GUI thread (the default), or on the
  // core's thread that posts the reply, for calls chained one after the
  // other without a turn of the GUI thread between them. Such a handler must
  // be quick and must not block on the GUI thread.
  enum class Delivery { GuiThread, PostingThread };

  static UiRuntime& instance();

  // Opens a one-shot port for a call. Any thread.
  std::int64_t openPort(ReplyHandler handler, Delivery delivery = Delivery::GuiThread);
  std::size_t openPortCount() const;

  // The post function handed to the core. Returns true when the port was
  // open: the bytes are then ours to release. A second message to the same
  // port, or one to a port never opened, is refused (the core frees it).
  // Once the application is shutting down every message is taken and
  // dropped.
  static bool post(std::int64_t port, FolvanePostedBytes* message);

  // The native interface data for core_init_post_api: major version 2, the
  // entries "post_message", "print_dialog" and "print_progress".
  static FolvaneRuntimeApi* nativeApi();

  // The application's print dialog behind the "print_dialog" entry. Until
  // one is set the entry answers failure code 0x3 (no main window).
  static void setPrintDialog(FolvanePrintDialogFn dialog);
  // The print run's progress behind the "print_progress" entry; until one is
  // set every run goes on.
  static void setPrintProgress(FolvanePrintProgressFn progress);
  static bool printProgress(std::uint32_t done, std::uint32_t total);
  static bool printDialog(const std::uint8_t* req, std::int32_t reqLen, std::uint8_t** ans, std::int32_t* ansLen);

  // Runs `callback(nullptr)` once when the QCoreApplication is destroyed.
  // Only the first registration of the process counts.
  static void registerShutdownCallback(FolvaneShutdownFn callback);

 private:
  UiRuntime() = default;
  // Drops the open ports and the replies not handled yet, then tells the
  // core; once, when the application object goes (a post routine).
  static void shutDown();
  static void addShutDownRoutine();
  // Handles the oldest reply taken from the core; one queued invocation per
  // reply, so replies are handled in the order they came.
  void runDelivered();

  // Guards the open ports and the replies waiting for the GUI thread.
  mutable std::mutex portsMu_;
  struct Port {
    ReplyHandler handler;
    Delivery delivery;
  };
  std::map<std::int64_t, Port> ports_;
  std::deque<std::function<void()>> delivered_;
  std::int64_t nextPort_ = 1;
  // Held while a reply is queued to the application object and while the
  // runtime shuts down, so the two never overlap. Recursive: a handler that
  // is dropped on the posting thread may start a new call whose failure is
  // posted from that same thread.
  std::recursive_mutex postMu_;
  bool shuttingDown_ = false;
};

}  // namespace folvane::app
