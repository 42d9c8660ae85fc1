#pragma once
// The application's side of a named method channel to the desktop program.
#include <QFuture>
#include <QString>
#include <QVariant>

namespace folvane::app {

class MethodChannel {
 public:
  explicit MethodChannel(QString name) : _name(std::move(name)) {}
  QString name() const { return _name; }

  // Calls `method` on the channel's host after the current event. Completes
  // with the host's result, or fails with ChannelError (the host's error) or
  // MissingImplementationError (no host, or the host does not know the method).
  QFuture<QVariant> invokeMethod(const QString& method, const QVariant& arguments = {}) const;

 private:
  QString _name;
};

}  // namespace folvane::app
