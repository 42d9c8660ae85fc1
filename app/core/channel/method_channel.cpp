/*
 * Turns a call by method name into a future answered by a QObject found under the application
 * object. The call is queued on the event loop, so the caller holds its future before the host
 * runs. callHost then maps the host's reply to a value or an exception, and either one ends up in
 * the promise.
 */
#include "core/channel/method_channel.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>
#include <QVariantMap>
#include <memory>

#include "core/channel/channel_error.h"
#include "core/channel/method_channel_protocol.h"

namespace folvane::app {
namespace {

QObject* hostOf(const QString& channel) {
  auto* app = QCoreApplication::instance();
  return app ? app->findChild<QObject*>(channel, Qt::FindDirectChildrenOnly) : nullptr;
}

// Asks the host; throws what the caller is to see.
QVariant callHost(const QString& channel, const QString& method, const QVariant& arguments) {
  QObject* host = hostOf(channel);
  QVariantMap reply;
  // A direct connection runs the host's method before invokeMethod returns, so reply is filled
  // when it is read below. A failed lookup of the method is reported like an absent host.
  if (!host || !QMetaObject::invokeMethod(host, channel::kHandleMethodCall, Qt::DirectConnection,
                                          Q_RETURN_ARG(QVariantMap, reply), Q_ARG(QString, method),
                                          Q_ARG(QVariant, arguments))) {
    throw MissingImplementationError(method, channel);
  }
  if (reply.value(channel::kNotImplemented).toBool()) throw MissingImplementationError(method, channel);
  if (reply.contains(channel::kErrorCode)) {
    throw ChannelError(reply.value(channel::kErrorCode).toString(), reply.value(channel::kErrorMessage).toString());
  }
  return reply.value(channel::kResult);
}

}  // namespace

QFuture<QVariant> MethodChannel::invokeMethod(const QString& method, const QVariant& arguments) const {
  auto promise = std::make_shared<QPromise<QVariant>>();
  promise->start();
  QFuture<QVariant> future = promise->future();
  // The channel name is copied because the MethodChannel may be a temporary that is gone when the
  // timer fires.
  QTimer::singleShot(0, QCoreApplication::instance(), [promise, channel = _name, method, arguments] {
    try {
      promise->addResult(callHost(channel, method, arguments));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

}  // namespace folvane::app
