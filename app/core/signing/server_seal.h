#pragma once
// Sealing a signed document on the signing server: the editing session's
// seal path hands the document's bytes here and gets the sealed bytes back
// after their SHA-256 check.
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/signing/signing_settings.h"

namespace folvane::app {

class SigningApi;

struct ServerSeal {
  using ApiFor = std::function<std::unique_ptr<SigningApi>(const SigningSettings&)>;
  // The account as the seal sees it; by default the account service's.
  struct Account {
    std::function<bool()> signedIn;
    std::function<QFuture<std::optional<QString>>()> accessToken;
  };
  static Account defaultAccount();

  // `name` is the document's file name, `pageCount` its page count; `apiFor`
  // makes the client from the settings (by default SigningSettings::api).
  static QFuture<QByteArray> seal(const QByteArray& bytes, const QString& name, int pageCount, ApiFor apiFor = {},
                                  Account account = defaultAccount());
};

}  // namespace folvane::app
