#pragma once
// The failures of the update service. Their kind decides what the user sees
// when an install fails: a format error and a platform failure show their own
// text, every other failure the general text.
#include <QException>
#include <QString>

namespace folvane::app {

class UpdateError : public QException {
 public:
  enum Kind {
    format,    // a manifest, address or download that is not as it must be
    http,      // the update server answered, but not with what was asked
    platform,  // a service of the operating system failed (starting the installer)
    other,     // the network, the file system
  };

  UpdateError(Kind kind, QString text) : _kind(kind), _text(std::move(text)), _utf8(_text.toUtf8()) {}

  Kind kind() const { return _kind; }
  QString text() const { return _text; }
  const char* what() const noexcept override { return _utf8.constData(); }
  void raise() const override { throw *this; }
  UpdateError* clone() const override { return new UpdateError(*this); }

 private:
  Kind _kind;
  QString _text;
  QByteArray _utf8;
};

inline UpdateError formatError(const QString& text) { return UpdateError(UpdateError::format, text); }

}  // namespace folvane::app
