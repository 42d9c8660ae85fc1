// Sealing through the server: the settings, the account's token and the
// texts for a seal without account.
#include <gtest/gtest.h>

#include "core/signing/server_seal.h"
#include "signing/signing_server_fixture.h"

namespace folvane::app {
namespace {

using test::ScriptedResponse;

// Offers the two kinds of account that seal accepts, each a pair of functions: whether someone is
// signed in, and a future with the token.
class ServerSealTest : public test::SigningServerTest {
 protected:
  // The token is captured by value because the function runs after this helper has returned.
  // Passing nullopt gives an account that is signed in but has no token.
  static ServerSeal::Account signedIn(std::optional<QString> token) {
    return {[] { return true; }, [token] { return test::succeeded(token); }};
  }
  static ServerSeal::Account noAccount() {
    return {[] { return false; }, [] { return test::succeeded(std::optional<QString>()); }};
  }
};

TEST_F(ServerSealTest, SealWithoutAccountSendsNoAuthorization) {
  const QByteArray pdf = test::pdfBytes("in");
  const QByteArray sealed = test::pdfBytes("uit");
  // The header holds the hash of the sealed bytes in the body, not of the bytes that were sent.
  server.enqueue({200, {{"X-Document-Sha256", test::sha256Of(sealed)}}, sealed});
  EXPECT_EQ(value(ServerSeal::seal(pdf, QStringLiteral("a.pdf"), 1, {}, noAccount())), sealed);
  server.enqueue(ScriptedResponse::json(401, "{}"));
  const auto refused = failure(ServerSeal::seal(pdf, QStringLiteral("a.pdf"), 1, {}, noAccount()));
  ASSERT_TRUE(refused);
  // Without an account a 401 gets a text of its own, since advice to sign in again would make no
  // sense here.
  EXPECT_EQ(refused->message(), QStringLiteral("De Kestrow-server verzegelt nog niet zonder account."));
  EXPECT_EQ(refused->statusCode(), 401);
  ASSERT_EQ(server.requests().size(), 2);
  // An empty QByteArray equals a null one, so this accepts a missing header and an empty one
  // alike.
  for (const auto& request : server.requests()) EXPECT_EQ(request.header("authorization"), QByteArray());
}

TEST_F(ServerSealTest, SealWithAccountCarriesItsToken) {
  const QByteArray pdf = test::pdfBytes("in");
  server.enqueue(ScriptedResponse::json(401, "{}"));
  const auto refused = failure(ServerSeal::seal(pdf, QStringLiteral("a.pdf"), 1, {}, signedIn(QStringLiteral("abc"))));
  ASSERT_TRUE(refused);
  // The same 401 as in the test without an account, but now with the text about signing in again.
  EXPECT_EQ(refused->message(), QStringLiteral("Niet aangemeld bij de Kestrow-server. Meld je opnieuw aan."));
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().first().header("authorization"), "Bearer abc");

  // No answer is queued for this call or the next: both have to fail before anything is sent.
  const auto noToken = failure(ServerSeal::seal(pdf, QStringLiteral("a.pdf"), 1, {}, signedIn(std::nullopt)));
  ASSERT_TRUE(noToken);
  EXPECT_EQ(noToken->message(), QStringLiteral("Meld je opnieuw aan met je Kestrow-account."));
  // The token future itself fails, and its text has to reach the caller unchanged.
  const ServerSeal::Account failing{[] { return true; }, [] {
                                      return test::failedWith<std::optional<QString>>(
                                          UserError(QStringLiteral("Aanmelden verlopen.")));
                                    }};
  const auto authFailed = failure(ServerSeal::seal(pdf, QStringLiteral("a.pdf"), 1, {}, failing));
  ASSERT_TRUE(authFailed);
  EXPECT_EQ(authFailed->message(), QStringLiteral("Aanmelden verlopen."));
  // Still only the first request, so neither the missing token nor the failed one led to a call.
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ServerSealTest, WithoutServerAddress) {
  // Replaces the fixture's services by ones with an empty settings map, so no server address can
  // be found.
  services.emplace(QMap<QString, QString>{}, false);
  const auto refused = failure(ServerSeal::seal(test::pdfBytes(), QStringLiteral("a.pdf"), 1, {}, noAccount()));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message(),
            QStringLiteral("Er is nog geen Kestrow-server ingesteld. Dat doe je via \"Laten ondertekenen\"."));
}

}  // namespace
}  // namespace folvane::app
