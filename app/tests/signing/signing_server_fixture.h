#pragma once
// A fake signing server on the shared HTTPS helpers, trusted through the
// test-services file, and a client for it with a fixed random source.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "core/signing/signing_api.h"
#include "core/signing/signing_settings.h"
#include "support/await.h"
#include "support/fake_https_server.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace folvane::app::test {

// Bytes a0 a1 a2 …: boundaries and keys known in advance.
inline RandomBytes countingRandom() {
  return [](int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes.append(static_cast<char>(0xA0 + i));
    return bytes;
  };
}

inline QByteArray sha256Of(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A small PDF-like payload; the server never reads it.
inline QByteArray pdfBytes(const QByteArray& tag = "x") {
  return "%PDF-1.7\n% " + tag + "\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

class SigningServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestCertificates::shared().ok());
    ASSERT_TRUE(server.listen());
    services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), server.origin()}});
  }

  std::unique_ptr<SigningApi> client(const QString& token = QStringLiteral("tok"), int timeLimitMs = 20000) {
    SigningApi::Options options;
    options.timeLimitMs = timeLimitMs;
    options.random = countingRandom();
    return std::make_unique<SigningApi>(QUrl(server.origin()), token, options);
  }

  // The failure of a finished future as a SigningApiException.
  template <typename T>
  std::optional<SigningApiException> failure(const QFuture<T>& future) {
    EXPECT_TRUE(folvane::test::waitFor(future, 30000));
    try {
      QFuture<T>(future).waitForFinished();
    } catch (const SigningApiException& e) {
      return e;
    }
    return std::nullopt;
  }

  template <typename T>
  T value(const QFuture<T>& future) {
    EXPECT_TRUE(folvane::test::waitFor(future, 30000));
    return QFuture<T>(future).result();
  }

  SettingsSandbox sandbox;
  FakeHttpsServer server;
  std::optional<TestServicesFile> services;
};

}  // namespace folvane::app::test
