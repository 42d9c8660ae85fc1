#pragma once
// Failures of a method channel call: an error that the host answered, or no
// host at all for the channel or the method.
#include <QException>
#include <QString>

namespace folvane::app {

class ChannelError : public QException {
 public:
  ChannelError(QString code, QString message)
      : _code(std::move(code)), _message(std::move(message)), _utf8(text().toUtf8()) {}
  QString code() const { return _code; }
  QString message() const { return _message; }
  // The message the host gave, else the code.
  QString text() const { return _message.isEmpty() ? _code : _message; }
  const char* what() const noexcept override { return _utf8.constData(); }
  void raise() const override { throw *this; }
  ChannelError* clone() const override { return new ChannelError(*this); }

 private:
  QString _code;
  QString _message;
  QByteArray _utf8;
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
