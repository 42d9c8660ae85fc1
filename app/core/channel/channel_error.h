#pragma once
// Failures of a method channel call: an error that the host answered, or no
// host at all for the channel or the method.
#include <QString>

#include "core/async/user_error.h"

namespace folvane::app {

// Its text is the message the host gave, else the code.
class ChannelError : public UserError {
 public:
  ChannelError(QString code, QString message)
      : UserError(message.isEmpty() ? code : message), _code(std::move(code)), _message(std::move(message)) {}
  QString code() const { return _code; }
  QString message() const { return _message; }
  void raise() const override { throw *this; }
  ChannelError* clone() const override { return new ChannelError(*this); }

 private:
  QString _code;
  QString _message;
};

// No host answers the method on the channel.
class MissingImplementationError : public ChannelError {
 public:
  MissingImplementationError(const QString& method, const QString& channel)
      : ChannelError(QStringLiteral("missing_implementation"),
                     QStringLiteral("Geen implementatie gevonden voor methode %1 op kanaal %2").arg(method, channel)) {}
  void raise() const override { throw *this; }
  MissingImplementationError* clone() const override { return new MissingImplementationError(*this); }
};

}  // namespace folvane::app
