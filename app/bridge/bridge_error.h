// The one failure of every bridge call on the application side. Asynchronous
// calls fail their QFuture with it; synchronous calls throw it.
#pragma once

#include <QException>
#include <QString>

namespace folvane::app {

class BridgeError : public QException {
 public:
  enum class Kind {
    // The core answered with its error text (reply action 1). text() is that
    // text exactly; callers look for "wachtwoord", "MISSING_GLYPHS:" and
    // "ROTATED" inside it.
    Core,
    // An unexpected internal failure in the core (reply action 3) or while a
    // synchronous call was made. text() is "PanicException(" + detail + ")".
    Panic,
    // The bridge is not usable: not initialised, initialised twice, the
    // library missing or built for another interface.
    State,
    // Reply bytes that break the wire encoding (too short, ill-formed UTF-8,
    // an enum index out of range, an empty synchronous result).
    Malformed,
    // A reply outside the protocol: an error text for a function that cannot
    // fail, an end-of-stream reply, an unknown action.
    Protocol,
  };

  BridgeError(Kind kind, QString detail);

  static BridgeError core(const QString& text) { return {Kind::Core, text}; }
  static BridgeError panic(const QString& text) { return {Kind::Panic, text}; }
  static BridgeError state(const QString& text) { return {Kind::State, text}; }
  static BridgeError malformed(const QString& text) { return {Kind::Malformed, text}; }
  static BridgeError protocol(const QString& text) { return {Kind::Protocol, text}; }

  Kind kind() const { return kind_; }
  // The text form of the failure, as the user may see it.
  QString text() const;
  // What the failure carries: the core's text without the panic wrapper.
  const QString& detail() const { return detail_; }

  const char* what() const noexcept override { return what_.constData(); }
  void raise() const override { throw *this; }
  BridgeError* clone() const override { return new BridgeError(*this); }

 private:
  Kind kind_;
  QString detail_;
  QByteArray what_;
};

// The text of any failure that reaches a caller of the bridge: the text form
// of a BridgeError, else the exception's own message.
QString failureText(const std::exception& e);

}  // namespace folvane::app
