#pragma once
// A sign-in against the fake identity server: the test-services file points
// at it, the record lives in a temporary folder (key-file path), the clock is
// the test's, and the test browser follows the redirect.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/account/kestrow_auth.h"
#include "core/async/user_error.h"
#include "core/secure_store/secure_store.h"
#include "support/fake_identity_server.h"
#include "support/qt_app.h"
#include "support/test_services.h"

namespace folvane::app::test {

class SignInFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestCertificates::shared().ok());
    ASSERT_TRUE(idp.listen());
    services = std::make_unique<TestServicesFile>(idp.services());
    store = std::make_unique<SecureStore>([this] { return data.path(); }, KeyringAccess::none());
    auth = makeAuth();
  }
  void TearDown() override {
    auth.reset();
    services.reset();
  }

  std::unique_ptr<KestrowAuth> makeAuth() {
    auto made = std::make_unique<KestrowAuth>(AuthConfig::current(), SecureTokenStore(*store), [this] { return now; });
    made->transport().setBrowserOpener([this](const QUrl& address) { return idp.openInBrowser(address); });
    return made;
  }

  template <typename T>
  T await(const QFuture<T>& future, int ms = 20000) {
    EXPECT_TRUE(folvane::test::waitFor(future, ms));
    return future.result();
  }
  void awaitVoid(const QFuture<void>& future, int ms = 20000) { EXPECT_TRUE(folvane::test::waitFor(future, ms)); }

  // The failure text of a finished future, or empty.
  template <typename T>
  QString failureOf(QFuture<T> future) {
    EXPECT_TRUE(folvane::test::waitFor(future, 20000));
    try {
      future.waitForFinished();
    } catch (const UserError& e) {
      return e.text();
    }
    return {};
  }

  QString storedRecord() { return store->read(SecureTokenStore::key()).value_or(QString()); }

  FakeIdentityServer idp;
  QTemporaryDir data;
  std::unique_ptr<TestServicesFile> services;
  std::unique_ptr<SecureStore> store;
  std::unique_ptr<KestrowAuth> auth;
  qint64 now = systemMicros();
};

}  // namespace folvane::app::test
