// The account record, permissions, initials and the sign-in's text helpers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/account/account.h"
#include "core/account/auth_exception.h"
#include "core/account/auth_texts.h"
#include "core/account/initials.h"
#include "core/account/kestrow_auth.h"
#include "core/account/token_response.h"
#include "core/secure_store/secure_store.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Text that is not a JSON object gives an empty object without an error, so a typing mistake in a
// fixture shows up as missing keys.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A permission without a role has nullopt here. permissionOpen tells which permissions hold
// without an account, as the signed-out checks at the end of CanTest confirm.
TEST(Permission, ConstantsAsTheScreensUseThem) {
  EXPECT_EQ(permissionRole(Permission::placeSignature), QStringLiteral("Handtekening.Plaatsen"));
  EXPECT_EQ(permissionRole(Permission::sendForSigning), QStringLiteral("Ondertekenen.Versturen"));
  EXPECT_EQ(permissionRole(Permission::comment), std::nullopt);
  EXPECT_EQ(permissionLabel(Permission::sendForSigning), QStringLiteral("documenten te laten ondertekenen"));
  EXPECT_TRUE(permissionOpen(Permission::placeSignature));
  EXPECT_FALSE(permissionOpen(Permission::sendForSigning));
  EXPECT_TRUE(permissionOpen(Permission::comment));
}

// `can` through a service whose account the test sets via a stored record.
class CanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store writes to a temporary folder and gets no keyring access, so a test run leaves the
    // user's own entries alone.
    store = std::make_unique<SecureStore>([this] { return dir.path(); }, KeyringAccess::none());
  }
  // Writes a stored record with a null refresh token and lets restore() read it back, so the
  // account arrives the way it does at program start. Both the age and the roles come from that
  // record.
  std::unique_ptr<KestrowAuth> withAccount(const QStringList& roles, qint64 verifiedAt) {
    Account account{QStringLiteral("Anna"), QStringLiteral("a@b.nl"), {}, {}, roles, verifiedAt};
    QJsonObject record{{"refreshToken", QJsonValue()}, {"account", account.toJson()}};
    store->write(SecureTokenStore::key(), QString::fromUtf8(QJsonDocument(record).toJson()));
    auto auth = std::make_unique<KestrowAuth>(AuthConfig{}, SecureTokenStore(*store), [this] { return now; });
    EXPECT_TRUE(folvane::test::waitFor(auth->restore()));
    return auth;
  }
  QTemporaryDir dir;
  std::unique_ptr<SecureStore> store;
  // Microseconds, like verifiedAt. The clock lambdas read this field at each call, so the time
  // stands still unless a test changes it.
  qint64 now = 1'800'000'000'000'000;
};

TEST_F(CanTest, SevenDaysInMicrosecondsRolesExactly) {
  // 604800 seconds times 1000000 is 604800000000 microseconds, too much for a 32-bit int, hence
  // the qint64 before the multiplication.
  const qint64 week = qint64(604800) * 1000000;
  struct Case {
    const char* name;
    QStringList roles;
    qint64 age;
    bool send;
  };
  // The limit is exclusive: an age of week - 1 still counts and an age of exactly week does not.
  // Role names are compared with their case.
  const std::vector<Case> cases = {
      {"fresh with role", {QStringLiteral("Ondertekenen.Versturen")}, 0, true},
      {"one microsecond short of 7 days", {QStringLiteral("Ondertekenen.Versturen")}, week - 1, true},
      {"exactly 7 days", {QStringLiteral("Ondertekenen.Versturen")}, week, false},
      {"role in lower case", {QStringLiteral("ondertekenen.versturen")}, 0, false},
      {"no roles", {}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto auth = withAccount(c.roles, now - c.age);
    ASSERT_TRUE(auth->account().has_value());
    EXPECT_EQ(auth->can(Permission::sendForSigning), c.send);
    // The open permissions hold in each row, even when the record is too old or has no roles.
    EXPECT_TRUE(auth->can(Permission::placeSignature));
    EXPECT_TRUE(auth->can(Permission::comment));
  }
  // restore() is not called here, so this instance has no account although the store still holds
  // the last record.
  KestrowAuth nobody(AuthConfig{}, SecureTokenStore(*store), [this] { return now; });
  EXPECT_TRUE(nobody.can(Permission::placeSignature));
  EXPECT_TRUE(nobody.can(Permission::comment));
  EXPECT_FALSE(nobody.can(Permission::sendForSigning));
}

TEST(Account, JsonRoundTripKeepsMicrosecondsAndKeyOrder) {
  Account account{QStringLiteral("Anna"), QStringLiteral("a@b.nl"), QStringLiteral("o"), QStringLiteral("t"),
                  {QStringLiteral("R1"), QStringLiteral("R2")}, 1'700'000'000'123'456};
  const QJsonObject json = account.toJson();
  // The fraction gets six digits when there are microseconds below a millisecond. The second
  // value, 120000 microseconds, is a whole 120 milliseconds and is written with three.
  EXPECT_EQ(json.value("verifiedAt").toString(), QStringLiteral("2023-11-14T22:13:20.123456Z"));
  EXPECT_EQ(Account::fromJson(json), account);
  account.verifiedAt = 1'700'000'000'120'000;
  EXPECT_EQ(account.toJson().value("verifiedAt").toString(), QStringLiteral("2023-11-14T22:13:20.120Z"));
}

// Two kinds of bad input are kept apart: a value that is no object, or has no readable verifiedAt,
// gives no account, while roles of the wrong type throw.
TEST(Account, FromJsonRules) {
  EXPECT_EQ(Account::fromJson(QJsonValue(QStringLiteral("x"))), std::nullopt);
  EXPECT_EQ(Account::fromJson(parse(R"({"name":"A"})")), std::nullopt);  // "null" is no date
  EXPECT_EQ(Account::fromJson(parse(R"({"verifiedAt":"gisteren"})")), std::nullopt);
  EXPECT_THROW(Account::fromJson(parse(R"({"verifiedAt":"2024-01-02T03:04:05Z","roles":"R"})")),
               std::invalid_argument);
  // Loose values are converted, not refused: a null name becomes empty, the number 5 becomes the
  // text 5, and the roles 1, R, R, 1 shrink to 1 and R in order of first appearance.
  const auto account = Account::fromJson(
      parse(R"({"verifiedAt":"2024-01-02T03:04:05+01:00","name":null,"email":5,"roles":[1,"R","R",1]})"));
  ASSERT_TRUE(account);
  EXPECT_EQ(account->name, QString());
  EXPECT_EQ(account->email, QStringLiteral("5"));
  EXPECT_EQ(account->roles, (QStringList{QStringLiteral("1"), QStringLiteral("R")}));
  // The offset is taken off: 03:04:05 at +01:00 is 02:04:05 in UTC.
  EXPECT_EQ(isoUtcMicros(account->verifiedAt), QStringLiteral("2024-01-02T02:04:05.000Z"));
  // Null roles count as an empty list, unlike the plain string above, which throws.
  const auto noRoles = Account::fromJson(parse(R"({"verifiedAt":"2024-01-02T03:04:05Z","roles":null})"));
  ASSERT_TRUE(noRoles);
  EXPECT_TRUE(noRoles->roles.isEmpty());
}

// A name of spaces only counts as missing and the address takes its place, untrimmed. A real name
// is trimmed.
TEST(Account, DisplayName) {
  Account account;
  account.email = QStringLiteral(" anna@b.nl ");
  account.name = QStringLiteral("   ");
  EXPECT_EQ(account.displayName(), QStringLiteral(" anna@b.nl "));
  account.name = QStringLiteral("  Anna de Vries ");
  EXPECT_EQ(account.displayName(), QStringLiteral("Anna de Vries"));
}

TEST(Initials, ByUserPerceivedCharacter) {
  // At most two initials, in upper case, with runs of spaces ignored and a question mark when no
  // word is left. The last two rows need splitting by grapheme: taking one code unit would cut the
  // emoji apart, and taking one code point would lose the accent that follows the e.
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("  anna  van   der vries  "), QStringLiteral("AV")},
      {QStringLiteral("mark"), QStringLiteral("M")},
      {QStringLiteral("   "), QStringLiteral("?")},
      {QString(), QStringLiteral("?")},
      // A family emoji: several code points joined, one character.
      {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 smit"),
       QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467S")},
      {QStringLiteral("e\u0301mile zola"), QStringLiteral("E\u0301Z")},
  };
  for (const auto& [name, initials] : cases) EXPECT_EQ(accountInitials(name), initials) << name.toStdString();
}

TEST(AuthTexts, Describe) {
  // A known AADSTS code in the description decides the message, whatever the error is. Otherwise
  // the error is named, followed by the first line of the description, trimmed. When that first
  // line is empty the colon is left out as well, even if a second line has text.
  const std::vector<std::tuple<QString, QString, QString>> cases = {
      {"access_denied", "AADSTS50105: not assigned",
       "Je account is niet toegewezen aan Folvane. Vraag je beheerder om je toe te voegen."},
      {"x", "AADSTS65001 consent",
       "Je organisatie heeft Folvane nog niet toegestaan. Vraag je beheerder om toestemming te geven."},
      {"x", "AADSTS90094", "Je organisatie heeft Folvane nog niet toegestaan. Vraag je beheerder om toestemming te geven."},
      {"x", "AADSTS53003", "Aanmelden geblokkeerd door het beleid van je organisatie (voorwaardelijke toegang)."},
      {"invalid_grant", "  AADSTS70008: expired  \r\nTrace ID: 1\nMore", "Aanmelden mislukt (invalid_grant): AADSTS70008: expired"},
      {"server_error", "", "Aanmelden mislukt (server_error)"},
      {"server_error", "\nsecond line", "Aanmelden mislukt (server_error)"},
  };
  for (const auto& [error, description, message] : cases) {
    EXPECT_EQ(describeAuthError(error, description), message) << description.toStdString();
  }
}

TEST(AuthTexts, RandomTextsAndChallenge) {
  // The argument counts random bytes and the result is base64url without padding: 48 bytes give 64
  // characters and 24 give 32.
  EXPECT_EQ(randomUrlText(48).size(), 64);
  EXPECT_EQ(randomUrlText(24).size(), 32);
  // Two draws of 24 random bytes are practically never equal, so a match here means that the
  // generator repeats itself.
  EXPECT_NE(randomUrlText(24), randomUrlText(24));
  // RFC 7636, appendix B.
  EXPECT_EQ(pkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(AuthTexts, JwtClaims) {
  // Built the way a token carries its claims: UTF-8 JSON in base64url without padding. The ë
  // checks that the bytes are read back as UTF-8.
  const QString payload = QString::fromLatin1(
      QByteArray(R"({"name":"Zoë","n":1})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  // The first and last parts are single letters, so only the middle part has to decode.
  const auto claims = jwtClaims(QStringLiteral("h.") + payload + QStringLiteral(".s"));
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->value("name").toString(), QStringLiteral("Zoë"));
  // A token must have exactly three parts. Its payload must be valid base64url and hold a JSON
  // object; the array below decodes well but is still refused.
  EXPECT_EQ(jwtClaims(QStringLiteral("a.b")), std::nullopt);
  EXPECT_EQ(jwtClaims(QStringLiteral("a.b.c.d")), std::nullopt);
  EXPECT_EQ(jwtClaims(QStringLiteral("h.!!!.s")), std::nullopt);
  // Three bytes encode to exactly four characters, so there is no padding to omit here.
  const QString array = QString::fromLatin1(QByteArray("[1]").toBase64(QByteArray::Base64UrlEncoding));
  EXPECT_EQ(jwtClaims(QStringLiteral("h.") + array + QStringLiteral(".s")), std::nullopt);
}

TEST(TokenAnswer, Table) {
  // Time is in microseconds, and s is one second in that unit.
  const qint64 now = 1'000'000'000'000'000;
  const qint64 s = 1000000;
  // Expiry of good answers.
  EXPECT_EQ(readTokenAnswer(200, R"({"access_token":"a"})", now).expiresAt, now + 3600 * s);
  // expires_in is accepted as a number or as a text with digits. When it is absent, or a text such
  // as "soon", one hour is assumed: now + 3600 * s.
  EXPECT_EQ(readTokenAnswer(200, R"({"access_token":"a","expires_in":120})", now).expiresAt, now + 120 * s);
  EXPECT_EQ(readTokenAnswer(200, R"({"access_token":"a","expires_in":"90"})", now).expiresAt, now + 90 * s);
  EXPECT_EQ(readTokenAnswer(200, R"({"access_token":"a","expires_in":"soon"})", now).expiresAt, now + 3600 * s);
  const auto full = readTokenAnswer(200, R"({"access_token":"a","refresh_token":"r","id_token":"i"})", now);
  EXPECT_EQ(full.refreshToken, QStringLiteral("r"));
  EXPECT_EQ(full.idToken, QStringLiteral("i"));
  // Failures.
  struct Bad {
    int status;
    const char* body;
    QString message;
    std::optional<QString> code;
  };
  // A body that is not a JSON object gives the unexpected-answer message and no code. An object
  // without a usable access token fails even with status 200; its code is the error field, or
  // http_ plus the status when there is none. The \r\n in the raw string is a JSON escape, so it
  // becomes a line break only after parsing.
  const std::vector<Bad> bad = {
      {502, "<html>Bad Gateway</html>", "Onverwacht antwoord van Microsoft (HTTP 502).", std::nullopt},
      {200, "[]", "Onverwacht antwoord van Microsoft (HTTP 200).", std::nullopt},
      {200, R"({"access_token":null})", "Aanmelden mislukt (http_200)", QStringLiteral("http_200")},
      {400, R"({"error":"invalid_grant","error_description":"AADSTS70043: expired\r\nTrace"})",
       "Aanmelden mislukt (invalid_grant): AADSTS70043: expired", QStringLiteral("invalid_grant")},
      {401, R"({})", "Aanmelden mislukt (http_401)", QStringLiteral("http_401")},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.body);
    try {
      readTokenAnswer(b.status, b.body, now);
      // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
      // rows are still checked.
      ADD_FAILURE() << "no failure";
    } catch (const AuthException& e) {
      EXPECT_EQ(e.message(), b.message);
      EXPECT_EQ(e.code(), b.code);
    }
  }
  // The message is empty on purpose in these checks: the decision rests on the code alone, and a
  // plain HTTP failure does not call for a new sign-in.
  EXPECT_TRUE(AuthException(QString(), QStringLiteral("invalid_grant")).mustSignInAgain());
  EXPECT_TRUE(AuthException(QString(), QStringLiteral("login_required")).mustSignInAgain());
  EXPECT_FALSE(AuthException(QString(), QStringLiteral("http_500")).mustSignInAgain());
}

}  // namespace
}  // namespace folvane::app
