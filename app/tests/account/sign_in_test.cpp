// Sign-in end to end against the fake identity server, restore, refresh and
// sign-out, and what the service refuses.
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

#include "account/sign_in_fixture.h"
#include "core/account/auth_exception.h"

namespace folvane::app::test {
namespace {

// Runs the sign-in service against the fake identity server and checks three sides of each
// outcome: the account in memory, the record in the store and the requests the server saw. A test
// first scripts the server with flags or queued token answers, then calls the service and awaits
// its future, reading either a result or the text of the failure. Time moves only when a test
// advances `now`; an hour more makes the access token from the sign-in expire, so the next request
// for a token has to refresh.
TEST_F(SignInFixture, SignsInThroughTheBrowserAndRestoresInANewService) {
  int notifications = 0;
  QObject::connect(auth.get(), &KestrowAuth::changed, [&] { ++notifications; });
  const auto result = auth->signIn();
  // The service is busy as soon as `signIn` returns, before any event has been handled; a second
  // call relies on this.
  EXPECT_TRUE(auth->signingIn());
  EXPECT_EQ(await(result), SignInResult::ok);
  EXPECT_FALSE(auth->signingIn());
  EXPECT_TRUE(idp.problems().isEmpty()) << idp.problems().join(u'\n').toStdString();
  ASSERT_TRUE(auth->account());
  EXPECT_EQ(auth->account()->name, QStringLiteral("Anna de Vries"));
  EXPECT_EQ(auth->account()->email, QStringLiteral("anna@bedrijf.nl"));
  EXPECT_EQ(auth->account()->oid, QStringLiteral("oid-anna"));
  EXPECT_EQ(auth->account()->tid, QStringLiteral("tenant-1"));
  EXPECT_EQ(auth->account()->roles, idp.person.roles);
  EXPECT_EQ(auth->account()->verifiedAt, now);
  EXPECT_TRUE(auth->can(Permission::sendForSigning));
  // At least two, since the start and the end of a sign-in each change what a listener should
  // show. More are allowed.
  EXPECT_GE(notifications, 2);
  // The authorize request as sent, and the browser's page.
  ASSERT_EQ(idp.opened.size(), 1);
  const QUrlQuery sent(idp.opened.first());
  QStringList keys;
  // Keeps the order in which the parameters were sent. `redirect_uri` comes last because the
  // transport adds it once the port is known.
  for (const auto& [key, value] : sent.queryItems()) keys.append(key);
  EXPECT_EQ(keys, (QStringList{"client_id", "response_type", "response_mode", "scope", "state", "nonce",
                               "code_challenge", "code_challenge_method", "prompt", "redirect_uri"}));
  EXPECT_TRUE(sent.queryItemValue("redirect_uri").startsWith(QStringLiteral("http://localhost:")));
  EXPECT_EQ(sent.queryItemValue("prompt"), QStringLiteral("select_account"));
  // The future can finish before the browser has received its page, so the page is waited for
  // separately.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !idp.browserPages.isEmpty(); }));
  EXPECT_EQ(idp.browserPages.first().first, 200);
  EXPECT_TRUE(idp.browserPages.first().second.contains("Je bent aangemeld"));
  // The token answer's access token is handed out without a new request.
  const int requests = idp.tokenRequests().size();
  EXPECT_TRUE(await(auth->accessToken()).has_value());
  EXPECT_EQ(idp.tokenRequests().size(), requests);

  // A new service restores the account and refreshes silently with the
  // stored refresh token.
  const QString storedRefresh = idp.issuedRefreshTokens().last();
  // The old service is gone before the new one starts, so whatever is restored comes from the
  // stored record and not from memory.
  auth.reset();
  // One millisecond later. Without the step the check on `verifiedAt` further down would also pass
  // with the old sign-in time, and would not show that the refresh confirmed the account anew.
  now += 1000;
  auto again = makeAuth();
  awaitVoid(again->restore());
  ASSERT_TRUE(again->account());
  EXPECT_EQ(again->account()->displayName(), QStringLiteral("Anna de Vries"));
  ASSERT_EQ(idp.tokenRequests().size(), requests + 1);
  const auto form = idp.tokenRequests().last().form();
  // Read by position: the second field carries the grant type and the third the token, which must
  // be the one stored by the first service.
  EXPECT_EQ(form.value(1).second, QStringLiteral("refresh_token"));
  EXPECT_EQ(form.value(2).second, storedRefresh);
  EXPECT_EQ(again->account()->verifiedAt, now);
  // The rotated refresh token is what is stored now.
  const auto record = QJsonDocument::fromJson(storedRecord().toUtf8()).object();
  // The server issues a new refresh token with the refresh. Keeping the old one would make the
  // next restore send a token that has been replaced.
  EXPECT_EQ(record.value("refreshToken").toString(), idp.issuedRefreshTokens().last());
  EXPECT_TRUE(idp.problems().isEmpty()) << idp.problems().join(u'\n').toStdString();
  // restore() runs once.
  EXPECT_TRUE(again->restore().isFinished());
}

TEST_F(SignInFixture, RefusalsBeforeTheTokenRequest) {
  // A case with `result` expects a normal end with that value; one without it expects a failure
  // with `message`.
  struct Case {
    const char* name;
    std::function<void()> script;
    std::optional<SignInResult> result;
    QString message;
  };
  const std::vector<Case> cases = {
      {"wrong state", [this] { idp.wrongState = true; }, std::nullopt,
       QStringLiteral("Aanmelden mislukt: het antwoord hoort niet bij deze aanvraag.")},
      {"declined",
       [this] {
         idp.authorizeError = QStringLiteral("access_denied");
         idp.authorizeErrorDescription = QStringLiteral("The user has cancelled.");
       },
       SignInResult::cancelled, {}},
      {"not assigned",
       [this] {
         idp.authorizeError = QStringLiteral("access_denied");
         // The same error code as a user who declines. Only the number in the description tells
         // them apart: declining is a quiet cancel, not being assigned needs an explanation.
         idp.authorizeErrorDescription = QStringLiteral("AADSTS50105: The signed in user is not assigned.");
       },
       std::nullopt,
       QStringLiteral("Je account is niet toegewezen aan Folvane. Vraag je beheerder om je toe te voegen.")},
      {"other error",
       [this] {
         idp.authorizeError = QStringLiteral("server_error");
         // Two lines, of which only the first, "Kapot", may reach the message.
         idp.authorizeErrorDescription = QStringLiteral("Kapot\nmeer");
       },
       std::nullopt, QStringLiteral("Aanmelden mislukt (server_error): Kapot")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one server and one service, so the script of the round before has to be
    // wiped first. That each round can sign in again also shows that a refusal leaves the service
    // ready for use.
    idp.wrongState = false;
    idp.authorizeError.clear();
    idp.authorizeErrorDescription.clear();
    c.script();
    const auto future = auth->signIn();
    if (c.result) {
      EXPECT_EQ(await(future), *c.result);
    } else {
      EXPECT_EQ(failureOf(future), c.message);
    }
    EXPECT_FALSE(auth->signingIn());
    EXPECT_FALSE(auth->account());
    // Each refusal comes before the code would be exchanged, so the server must not have seen a
    // single token request.
    EXPECT_TRUE(idp.tokenRequests().isEmpty());
    ASSERT_TRUE(folvane::test::spinUntil([&] { return !idp.browserPages.isEmpty(); }));
    // Both pages are allowed: the listener chooses by code or error alone and does not compare the
    // state, so a wrong state can still show the success page.
    EXPECT_TRUE(idp.browserPages.last().second.contains("Aanmelden is niet gelukt") ||
                idp.browserPages.last().second.contains("Je bent aangemeld"));
  }
}

TEST_F(SignInFixture, AWrongNonceIsAnInvalidIdToken) {
  // The nonce is in the ID token, so this fails only after the token request has succeeded. The
  // tokens received by then must not leave an account or a record behind.
  idp.wrongNonce = true;
  EXPECT_EQ(failureOf(auth->signIn()), QStringLiteral("Aanmelden mislukt: ongeldig ID-token."));
  EXPECT_FALSE(auth->account());
  EXPECT_FALSE(store->read(SecureTokenStore::key()).has_value());
}

TEST_F(SignInFixture, ASecondSignInIsCancelledAndTheFirstGoesOn) {
  const auto first = auth->signIn();
  // The second call ends at once as cancelled and does not disturb the first, which still owns the
  // listener and the browser window.
  EXPECT_EQ(await(auth->signIn()), SignInResult::cancelled);
  EXPECT_EQ(await(first), SignInResult::ok);
  EXPECT_EQ(idp.opened.size(), 1);
}

TEST_F(SignInFixture, CancellingEndsTheWaitAndClosesTheListener) {
  auth->transport().setBrowserOpener([](const QUrl&) { return true; });  // nobody comes back
  const auto result = auth->signIn();
  // The port can only be read while the listener exists. It is copied because cancelling takes the
  // listener away.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return auth->transport().listener() != nullptr; }));
  const quint16 port = auth->transport().listener()->port();
  auth->cancelSignIn();
  EXPECT_EQ(await(result), SignInResult::cancelled);
  QTcpSocket probe;
  probe.connectToHost(QHostAddress::LocalHost, port);
  EXPECT_FALSE(probe.waitForConnected(1000));
}

TEST_F(SignInFixture, NoBrowserGivesAClearMessage) {
  auth->transport().setBrowserOpener([](const QUrl&) { return false; });
  EXPECT_EQ(failureOf(auth->signIn()), QStringLiteral("Aanmelden mislukt: er kon geen webbrowser worden geopend."));
  EXPECT_FALSE(auth->signingIn());
}

TEST_F(SignInFixture, NotConfiguredWithoutClientOrApi) {
  // Has an authority but no client or API. It replaces the fixture's file and must be in place
  // before the configuration is read on the next line.
  TestServicesFile bare({{QStringLiteral("authority"), idp.authority()}});
  KestrowAuth unconfigured(AuthConfig::current(), SecureTokenStore(*store));
  // An ordinary result and not a failure, given before any browser is opened.
  EXPECT_EQ(await(unconfigured.signIn()), SignInResult::notConfigured);
  EXPECT_TRUE(idp.opened.isEmpty());
}

TEST_F(SignInFixture, ShortLivedTokensAreRefreshedAtTheNextCall) {
  // The lifetime comes once as a JSON number and once as a string; both forms must be understood.
  for (const QByteArray expires : {QByteArray("120"), QByteArray("\"100\"")}) {
    SCOPED_TRACE(expires.toStdString());
    idp.tokenAnswers.clear();
    // A new service for each round, so no access token from the round before is still held in
    // memory.
    auto fresh = makeAuth();
    idp.expiresIn = 3600;
    ASSERT_EQ(await(fresh->signIn()), SignInResult::ok);
    // The next answer expires soon.
    const int before = idp.tokenRequests().size();
    // This answer leaves out the refresh token on purpose, and its lifetime of 120 or 100 seconds
    // is short enough to be due for renewal straight away.
    idp.tokenAnswers.push_back(ScriptedResponse::json(
        200, "{\"access_token\":\"" + unsignedJwt({{"roles", QJsonArray{"Ondertekenen.Versturen"}}}).toLatin1() +
                 "\",\"expires_in\":" + expires + "}"));
    // The first token lives 3600 s and the clock moves 3540 s, so 60 s are left. It has not
    // expired yet, but is too close to the end to be handed out.
    now += qint64(3600 - 60) * 1000000;  // within the margin of the first token
    EXPECT_TRUE(await(fresh->accessToken()).has_value());
    EXPECT_EQ(idp.tokenRequests().size(), before + 1);
    // The answer had no refresh token: the old one is kept in the record.
    EXPECT_EQ(QJsonDocument::fromJson(storedRecord().toUtf8()).object().value("refreshToken").toString(),
              idp.issuedRefreshTokens().last());
    // 120 s or less: already within the margin, so refreshed again.
    EXPECT_TRUE(await(fresh->accessToken()).has_value());
    EXPECT_EQ(idp.tokenRequests().size(), before + 2);
  }
}

TEST_F(SignInFixture, ThreeCallersShareOneRefresh) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  const int before = idp.tokenRequests().size();
  now += qint64(3600) * 1000000;
  // Holds the first refresh open long enough for the other two calls to arrive while it runs. They
  // must join it: with rotating refresh tokens, a second request could send one that has just been
  // replaced.
  idp.tokenDelayMs = 200;
  const auto a = auth->accessToken();
  const auto b = auth->accessToken();
  const auto c = auth->accessToken();
  const auto tokenA = await(a);
  EXPECT_TRUE(tokenA.has_value());
  EXPECT_EQ(await(b), tokenA);
  EXPECT_EQ(await(c), tokenA);
  EXPECT_EQ(idp.tokenRequests().size(), before + 1);
}

TEST_F(SignInFixture, SignOutDuringARefreshWritesNothing) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  now += qint64(3600) * 1000000;
  idp.tokenDelayMs = 300;
  const auto refreshing = auth->accessToken();
  // The first request was the sign-in's own and the second is the refresh. Waiting for it puts the
  // sign-out in the middle of a request that the server has already received.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return idp.tokenRequests().size() == 2; }));
  awaitVoid(auth->signOut());
  EXPECT_FALSE(store->read(SecureTokenStore::key()).has_value());
  // The waiting caller gets no token and no failure, as for any account that is signed out.
  EXPECT_EQ(await(refreshing), std::nullopt);
  // Gives the late answer time to be handled. Only then do the repeated checks show that it did
  // not bring back the account or the record.
  folvane::test::settle();
  EXPECT_FALSE(auth->account());
  EXPECT_FALSE(store->read(SecureTokenStore::key()).has_value());
}

TEST_F(SignInFixture, ARefusedRefreshSignsOutOtherFailuresArePassedOn) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  now += qint64(3600) * 1000000;
  // A temporary fault at the server says nothing about the account, so it reaches the caller as a
  // failure and the account stays. The token is still expired, so the next call tries again.
  idp.tokenAnswers.push_back(ScriptedResponse::json(503, R"({"error":"temporarily_unavailable"})"));
  EXPECT_EQ(failureOf(auth->accessToken()), QStringLiteral("Aanmelden mislukt (temporarily_unavailable)"));
  EXPECT_TRUE(auth->account());
  // `invalid_grant` means the refresh token itself is refused and trying again is of no use. The
  // service signs out, erases the record and returns no token instead of throwing.
  idp.tokenAnswers.push_back(ScriptedResponse::json(
      400, R"({"error":"invalid_grant","error_description":"AADSTS700082: expired\nTrace ID: x"})"));
  EXPECT_EQ(await(auth->accessToken()), std::nullopt);
  EXPECT_FALSE(auth->account());
  EXPECT_FALSE(store->read(SecureTokenStore::key()).has_value());
}

TEST_F(SignInFixture, ARefreshWithoutConnectionSaysSo) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  now += qint64(3600) * 1000000;
  // Closed only after the sign-in, so the refresh finds nobody listening. Just the start of the
  // message is compared, since the rest is the network's own wording.
  idp.http().close();
  EXPECT_TRUE(failureOf(auth->accessToken()).startsWith(QStringLiteral("Geen verbinding met Microsoft: ")));
  EXPECT_TRUE(auth->account());
}

// A token endpoint that keeps sending: the answer's cap or the request's
// time limit as a whole ends the request, and the account stays.
TEST_F(SignInFixture, ATokenAnswerThatNeverEndsIsCutOff) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  // Shortened so that the second case ends soon. It has to limit the request as a whole: data that
  // keeps trickling in would keep resetting a limit on silence.
  auth->transport().setTokenTimeout(1500);
  // The first answer sends 256 * 1024 = 262144 bytes at a time and runs into the size cap; the
  // second sends single spaces and stays small until time is up. Spaces are valid before JSON, so
  // the content gives no earlier reason to stop.
  const struct {
    ScriptedResponse answer;
    const char* message;
  } cases[] = {
      {ScriptedResponse::endless("application/json", QByteArray(256 * 1024, ' '), 2),
       "Geen verbinding met Microsoft: antwoord te groot"},
      {ScriptedResponse::endless("application/json", " ", 50), "Geen verbinding met Microsoft."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    now += qint64(3600) * 1000000;
    idp.tokenAnswers.push_back(c.answer);
    const int before = idp.http().endlessAnswers();
    EXPECT_EQ(failureOf(auth->accessToken()), QString::fromUtf8(c.message));
    // Exactly one more, which shows that the request reached the endless answer and was not
    // repeated after being cut off.
    EXPECT_EQ(idp.http().endlessAnswers(), before + 1);
    EXPECT_TRUE(auth->account());
  }
}

TEST_F(SignInFixture, AnHtmlErrorPageDuringSignIn) {
  idp.tokenAnswers.push_back(ScriptedResponse::text(502, "text/html", "<html>Bad gateway</html>"));
  // The body is not JSON and holds no error code, so the message falls back on the HTTP status.
  EXPECT_EQ(failureOf(auth->signIn()), QStringLiteral("Onverwacht antwoord van Microsoft (HTTP 502)."));
}

TEST_F(SignInFixture, AnAccessTokenWithoutRolesGrantsNoSending) {
  idp.person.roles.clear();
  // Missing roles do not stop the sign-in itself. The account exists and only sending is refused.
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  EXPECT_TRUE(auth->account()->roles.isEmpty());
  EXPECT_FALSE(auth->can(Permission::sendForSigning));
}

TEST_F(SignInFixture, ADamagedRecordIsForgotten) {
  // Well-formed JSON with the wrong contents: the token is a number and the account is empty.
  // Parsing alone would not notice, so the fields have to be checked before anything is sent.
  store->write(SecureTokenStore::key(), QStringLiteral(R"({"refreshToken":5,"account":{}})"));
  awaitVoid(auth->restore());
  EXPECT_FALSE(auth->account());
  EXPECT_FALSE(store->read(SecureTokenStore::key()).has_value());
  EXPECT_TRUE(idp.tokenRequests().isEmpty());
}

// Debug output of the whole sign-in, kept for the search below.
QStringList& capturedOutput() {
  static QStringList lines;
  return lines;
}

TEST_F(SignInFixture, NoSecretIsStoredOrLoggedInTheClear) {
  const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    capturedOutput().append(text);
  });
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  // Forces a refresh while the output is still being captured, so the search covers that path as
  // well as the sign-in.
  now += qint64(3600) * 1000000;
  EXPECT_TRUE(await(auth->accessToken()).has_value());
  // Put back before the secrets are gathered, so output from the test's own searching stays out of
  // the captured text.
  qInstallMessageHandler(previous);
  QList<QByteArray> secrets;
  for (const auto& request : idp.tokenRequests()) {
    for (const auto& [name, value] : request.form()) {
      // Takes the secrets from what the server received, so they are the real values of this run.
      // The same token may be listed twice, which does no harm.
      if (name == "code" || name == "code_verifier" || name == "refresh_token") secrets.append(value.toUtf8());
    }
  }
  for (const QString& token : idp.issuedRefreshTokens()) secrets.append(token.toUtf8());
  // Returns the token of the refresh above, which is still valid at this clock, so the value
  // searched for is one that was in use during the capture.
  const auto access = await(auth->accessToken());
  secrets.append(access->toUtf8());
  // Guards against an empty search: with no secrets gathered, the checks below would all pass
  // without looking for anything.
  ASSERT_GE(secrets.size(), 5);
  // Hidden files and subfolders are included, so a file kept out of sight is searched too.
  QDirIterator files(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int searched = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ++searched;
    for (const QByteArray& secret : secrets) EXPECT_FALSE(bytes.contains(secret)) << file.fileName().toStdString();
  }
  EXPECT_GE(searched, 2);  // the store and its key file
  const QByteArray log = capturedOutput().join(u'\n').toUtf8();
  for (const QByteArray& secret : secrets) EXPECT_FALSE(log.contains(secret));
}

}  // namespace
}  // namespace folvane::app::test
