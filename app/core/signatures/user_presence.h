#pragma once
// The device's check that the user is present (a fingerprint reader with an
// enrolled finger, or the user's password): whether it is set up, and one
// question with a reason.
#include <QException>
#include <QFuture>
#include <QString>

namespace folvane::app {

class UserPresenceError : public QException {
 public:
  enum class Kind { noCredential, notEnrolled, noHardware, lockedOut, biometricLockedOut, other };
  UserPresenceError(Kind kind, QString text) : _kind(kind), _text(std::move(text)), _utf8(_text.toUtf8()) {}
  Kind kind() const { return _kind; }
  QString text() const { return _text; }
  const char* what() const noexcept override { return _utf8.constData(); }
  void raise() const override { throw *this; }
  UserPresenceError* clone() const override { return new UserPresenceError(*this); }

 private:
  Kind _kind;
  QString _text;
  QByteArray _utf8;
};

class UserPresence {
 public:
  virtual ~UserPresence() = default;
  // True when a check can be asked on this device.
  virtual QFuture<bool> available() = 0;
  // Asks the user: true for a match, false for no match or a cancel; fails
  // with UserPresenceError (or another error) otherwise.
  virtual QFuture<bool> request(const QString& reason) = 0;
  // What the user sets up when no check can be asked, as a sentence.
  virtual QString setUpText() const {
    return QStringLiteral("Stel een vingerafdruk in om je handtekeningen te gebruiken.");
  }
};

}  // namespace folvane::app
