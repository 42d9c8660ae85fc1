#pragma once
// A signature vault in a temporary settings folder, its key in the secure
// store's key file there; failures of futures as their Dutch text.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QStringList>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/secure_store/secure_store.h"
#include "core/signatures/secure_vault.h"
#include "support/await.h"
#include "support/settings_sandbox.h"

namespace folvane::app::test {

// Key store in memory; it can refuse, and it counts its reads.
class MemoryVaultKeys : public VaultKeyStore {
 public:
  QFuture<std::optional<QString>> read() override {
    ++reads;
    if (refuse) return failedWith<std::optional<QString>>(UserError(QStringLiteral("sleutelbos weg")));
    return succeeded(value);
  }
  QFuture<void> write(const QString& text) override {
    if (refuse) return failedWith<void>(UserError(QStringLiteral("sleutelbos weg")));
    value = text;
    return succeeded();
  }
  std::optional<QString> value;
  bool refuse = false;
  int reads = 0;
};

// Pictures are decoded on workers of a shared machine: a generous wait.
inline constexpr int kWaitMs = 60000;

template <typename T>
bool finished(const QFuture<T>& future) {
  return folvane::test::waitFor(future, kWaitMs);
}

template <typename T>
T resultOf(const QFuture<T>& future) {
  if (!folvane::test::waitFor(future, kWaitMs)) {
    ADD_FAILURE() << "the future did not finish";
    return T();
  }
  return future.result();
}

template <typename T>
QString errorOf(const QFuture<T>& future) {
  if (!folvane::test::waitFor(future, kWaitMs)) return QStringLiteral("<niet klaar>");
  const auto failure = failureOf(future);
  return failure ? failureText(failure) : QString();
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The secure store of the sandbox folder on its key file.
class SandboxedSecureStore {
 public:
  SandboxedSecureStore() { SecureStore::setKeyringForTesting(KeyringAccess::none()); }
  ~SandboxedSecureStore() { SecureStore::setKeyringForTesting(nullptr); }
  SettingsSandbox sandbox;
  SecureStore store{[this] { return sandbox.path(); }, KeyringAccess::none()};
};

}  // namespace folvane::app::test
