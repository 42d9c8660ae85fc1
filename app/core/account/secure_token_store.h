#pragma once
// The stored sign-in record: one entry "kestrow.auth.v1" of the secure store.
#include <QFuture>
#include <QString>
#include <optional>

#include "core/secure_store/secure_store.h"

namespace folvane::app {

class SecureTokenStore {
 public:
  explicit SecureTokenStore(SecureStore& store) : _store(&store) {}
  static QString key() { return QStringLiteral("kestrow.auth.v1"); }
  QFuture<std::optional<QString>> read() const { return _store->readAsync(key()); }
  QFuture<void> write(const QString& text) const { return _store->writeAsync(key(), text); }
  QFuture<void> clear() const { return _store->removeAsync(key()); }

 private:
  SecureStore* _store;
};

}  // namespace folvane::app
