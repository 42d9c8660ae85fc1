/*
 * Builds a failure's text from its kind and detail, and keeps a UTF-8 copy so that the pointer
 * from what() lives as long as the exception.
 */
#include "bridge/bridge_error.h"

namespace folvane::app {

BridgeError::BridgeError(Kind kind, QString detail) : kind_(kind), detail_(std::move(detail)) {
  what_ = text().toUtf8();
}

QString BridgeError::text() const {
  if (kind_ == Kind::Panic) return QStringLiteral("PanicException(") + detail_ + QLatin1Char(')');
  return detail_;
}

QString failureText(const std::exception& e) {
  if (const auto* bridge = dynamic_cast<const BridgeError*>(&e)) return bridge->text();
  return QString::fromUtf8(e.what());
}

}  // namespace folvane::app
