#pragma once
// A failure whose Dutch text is shown to the user as it is.
#include <QException>
#include <QString>

namespace folvane::app {

class UserError : public QException {
 public:
  explicit UserError(QString text) : _text(std::move(text)), _utf8(_text.toUtf8()) {}
  QString text() const { return _text; }
  const char* what() const noexcept override { return _utf8.constData(); }
  void raise() const override { throw *this; }
  UserError* clone() const override { return new UserError(*this); }

 private:
  QString _text;
  QByteArray _utf8;
};

}  // namespace folvane::app
