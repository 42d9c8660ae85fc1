#pragma once
// How a method channel's host answers. A host is an object that the desktop
// program places under the application object, named after its channel, with
// the invokable method
//   QVariantMap handleMethodCall(const QString& method, const QVariant& arguments)
// whose answer is made with one of the functions below. Header-only: the
// desktop program builds its hosts from it without the application's library.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace folvane::channel {

inline constexpr char kHandleMethodCall[] = "handleMethodCall";
inline const QString kResult = QStringLiteral("result");
inline const QString kErrorCode = QStringLiteral("errorCode");
inline const QString kErrorMessage = QStringLiteral("errorMessage");
inline const QString kNotImplemented = QStringLiteral("notImplemented");

inline QVariantMap successReply(const QVariant& result = {}) { return {{kResult, result}}; }

inline QVariantMap errorReply(const QString& code, const QString& message) {
  return {{kErrorCode, code}, {kErrorMessage, message}};
}

inline QVariantMap notImplementedReply() { return {{kNotImplemented, true}}; }

}  // namespace folvane::channel
