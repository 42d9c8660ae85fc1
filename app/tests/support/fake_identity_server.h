/*
 * Each request that reaches the HTTPS server goes to one handler, which picks the authorize or the
 * token step by method and path. The authorize step stores what it was asked under a new code, and
 * the token step takes that entry out again to compare it with the form, so a code grant needs an
 * authorize request first. The public members steer the answers and are read while a request is
 * being answered, so a test may change them between two requests. The browser half runs on the
 * event loop and leaves the pages it got in a list.
 */
#pragma once
// A fake identity platform on the fake HTTPS server: the authorize endpoint
// answers 302 to the redirect address with a code and the state (or a
// scripted error); the token endpoint serves the authorization-code and the
// refresh-token grants, checks every form field in order, client_id and
// redirect_uri against the authorize request, single use of the code and
// base64url(SHA-256(code_verifier)) = code_challenge, and answers with
// unsigned JWTs. A test browser follows the 302 to the loopback listener.
#include <openssl/sha.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>

#include "support/fake_https_server.h"
#include "support/test_certificates.h"

namespace folvane::app::test {

// Joins header, claims and a fixed third part with dots, in URL-safe base64 without padding as a
// JWT needs. Nothing is computed over the first two parts, so the token only suits a reader that
// does not verify signatures.
inline QString unsignedJwt(const QJsonObject& claims) {
  const auto part = [](const QByteArray& json) {
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  return part(R"({"alg":"none","typ":"JWT"})") + u'.' +
         part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + QStringLiteral(".c2ln");
}

class FakeIdentityServer {
 public:
  // The token step reads these fields when it builds the tokens, not at authorize, so a change
  // between the two already shows in the claims. The default tid equals tenant().
  struct Person {
    QString name = QStringLiteral("Anna de Vries");
    QString email = QStringLiteral("anna@bedrijf.nl");
    QString oid = QStringLiteral("oid-anna");
    QString tid = QStringLiteral("tenant-1");
    QStringList roles = {QStringLiteral("Handtekening.Plaatsen"), QStringLiteral("Ondertekenen.Versturen")};
  };

  static QString clientId() { return QStringLiteral("11111111-2222-3333-4444-555555555555"); }
  static QString tenant() { return QStringLiteral("tenant-1"); }
  static QString apiId() { return QStringLiteral("99999999-8888-7777-6666-555555555555"); }
  // The token step compares the form's scope with this whole string, so the order of the scopes
  // and the single spaces between them count.
  static QString scope() {
    return QStringLiteral("openid profile email offline_access api://") + apiId() + QStringLiteral("/Envelopes.Send");
  }

  FakeIdentityServer() {
    _server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The test CA is added to the system's own, so that a certificate it signed passes the
    // browser's TLS check.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + QList{TestCertificates::shared().ca()});
    _browserTls = tls;
  }

  bool listen() { return _server.listen(); }
  QString authority() const { return _server.origin(); }
  // The [services] keys that point the sign-in at this server.
  QMap<QString, QString> services() const {
    return {{QStringLiteral("authority"), authority()},
            {QStringLiteral("tenant"), tenant()},
            {QStringLiteral("clientId"), clientId()},
            {QStringLiteral("apiId"), apiId()}};
  }
  FakeHttpsServer& http() { return _server; }

  // What the next sign-ins and refreshes answer.
  Person person;
  int expiresIn = 3600;
  QString authorizeError;             // answered instead of a code when set
  QString authorizeErrorDescription;
  bool wrongState = false;            // the 302 carries another state
  bool wrongNonce = false;            // the ID token carries another nonce
  // Answered to the next token requests instead of the normal answer.
  std::deque<ScriptedResponse> tokenAnswers;
  int tokenDelayMs = 0;

  // Picks by path alone, so requests that got an error or a scripted answer count too.
  QList<RecordedRequest> tokenRequests() const {
    QList<RecordedRequest> out;
    for (const auto& r : _server.requests()) {
      if (r.path.endsWith(QStringLiteral("/token"))) out.append(r);
    }
    return out;
  }
  // What the token endpoint found wrong (empty when every check held).
  const QStringList& problems() const { return _problems; }
  const QStringList& issuedRefreshTokens() const { return _issuedRefresh; }
  const QStringList& issuedCodes() const { return _issuedCodes; }

  // The test browser: fetches the authorize address and follows its 302 to
  // the loopback listener. The listener's answers land in browserPages.
  bool openInBrowser(const QUrl& address) {
    opened.append(address);
    QNetworkRequest request(address);
    request.setSslConfiguration(_browserTls);
    // Qt would otherwise handle the redirect itself, and its default policy refuses to go from
    // https to http. Here the 302 comes back as the reply, and its Location can be read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = _browser.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
      reply->deleteLater();
      const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
      // An answer without a Location, such as the 404 for an unknown path, ends the visit here and
      // adds no page.
      if (!location.isValid() || location.isEmpty()) return;
      QNetworkReply* back = _browser.get(QNetworkRequest(location));
      QObject::connect(back, &QNetworkReply::finished, back, [this, back] {
        back->deleteLater();
        // The status is 0 when no HTTP answer came, because the attribute is then an invalid
        // variant.
        browserPages.append({back->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), back->readAll()});
      });
    });
    return true;
  }
  QList<QUrl> opened;
  QList<QPair<int, QByteArray>> browserPages;

 private:
  // What an authorize request said about itself, kept under its code until a token request
  // presents that code.
  struct Pending {
    QString clientId;
    QString redirectUri;
    QString challenge;
    QString nonce;
  };

  // The S256 transform of PKCE: the digest is taken over the verifier's characters, not over
  // decoded bytes. Its 32 bytes become 43 characters without padding.
  static QString challengeOf(const QString& verifier) {
    const QByteArray ascii = verifier.toLatin1();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(ascii.constData()), size_t(ascii.size()), digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  }

  static ScriptedResponse oauthError(const QString& error, const QString& description) {
    return ScriptedResponse::json(
        400, QJsonDocument(QJsonObject{{"error", error}, {"error_description", description}}).toJson());
  }

  ScriptedResponse answer(const RecordedRequest& request) {
    // With the tenant above this is "/tenant-1/oauth2/v2.0/". The method must fit as well: a GET
    // on the token path falls through to the 404.
    const QString base = QStringLiteral("/") + tenant() + QStringLiteral("/oauth2/v2.0/");
    if (request.method == "GET" && request.path == base + QStringLiteral("authorize")) return authorize(request);
    if (request.method == "POST" && request.path == base + QStringLiteral("token")) {
      ScriptedResponse response = token(request);
      // Set on every token answer, so it also replaces a delay that a scripted answer brought
      // along.
      response.delayMs = tokenDelayMs;
      return response;
    }
    return ScriptedResponse::text(404, "text/plain", "not here");
  }

  ScriptedResponse authorize(const RecordedRequest& request) {
    const auto q = [&](const char* key) { return request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    const QString redirect = q("redirect_uri");
    QUrlQuery back;
    // An error answer issues no code and leaves _pending as it was, but the state is still added
    // below.
    if (!authorizeError.isEmpty()) {
      back.addQueryItem(QStringLiteral("error"), authorizeError);
      back.addQueryItem(QStringLiteral("error_description"), authorizeErrorDescription);
    } else {
      const QString code = QStringLiteral("code-%1").arg(++_counter);
      _issuedCodes.append(code);
      _pending.insert(code, {q("client_id"), redirect, q("code_challenge"), q("nonce")});
      back.addQueryItem(QStringLiteral("code"), code);
    }
    back.addQueryItem(QStringLiteral("state"), wrongState ? QStringLiteral("fremd") : q("state"));
    QUrl location(redirect + QStringLiteral("/"));
    location.setQuery(back.toString(QUrl::FullyEncoded));
    return {302, {{"Location", location.toString(QUrl::FullyEncoded).toLatin1()}}, {}};
  }

  // Compares the whole list, so a missing, extra, repeated or reordered field fails. The names
  // that were sent go into _problems, to show the difference.
  bool expectFields(const RecordedRequest& request, const QStringList& names) {
    QStringList sent;
    for (const auto& [name, value] : request.form()) sent.append(name);
    if (sent == names) return true;
    _problems.append(QStringLiteral("fields %1").arg(sent.join(u',')));
    return false;
  }

  ScriptedResponse token(const RecordedRequest& request) {
    // Scripted answers go out before any check, first in, first out. The code in such a request
    // stays in _pending, so a retry with the same code can still succeed.
    if (!tokenAnswers.empty()) {
      ScriptedResponse scripted = tokenAnswers.front();
      tokenAnswers.pop_front();
      return scripted;
    }
    QHash<QString, QString> form;
    // A repeated field keeps its last value here; the repetition itself is caught by expectFields.
    for (const auto& [name, value] : request.form()) form.insert(name, value);
    if (form.value(QStringLiteral("client_id")) != clientId() || form.value(QStringLiteral("scope")) != scope()) {
      _problems.append(QStringLiteral("client or scope"));
      return oauthError(QStringLiteral("invalid_client"), QStringLiteral("wrong client or scope"));
    }
    QString nonce;
    const QString grant = form.value(QStringLiteral("grant_type"));
    if (grant == QStringLiteral("authorization_code")) {
      if (!expectFields(request, {"client_id", "grant_type", "code", "redirect_uri", "code_verifier", "scope"})) {
        return oauthError(QStringLiteral("invalid_request"), QStringLiteral("fields"));
      }
      const QString code = form.value(QStringLiteral("code"));
      if (!_pending.contains(code)) {
        _problems.append(QStringLiteral("code used twice or unknown"));
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("AADSTS70008: code used"));
      }
      // The entry is removed before the remaining checks, so a wrong redirect address or verifier
      // uses up the code too, and a second attempt is answered as "code used".
      const Pending pending = _pending.take(code);
      // The form's client_id already equals clientId() at this point, so a difference here means
      // that the authorize request named another client.
      if (pending.clientId != form.value(QStringLiteral("client_id")) ||
          pending.redirectUri != form.value(QStringLiteral("redirect_uri"))) {
        _problems.append(QStringLiteral("client_id or redirect_uri differ from authorize"));
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("redirect"));
      }
      if (challengeOf(form.value(QStringLiteral("code_verifier"))) != pending.challenge) {
        _problems.append(QStringLiteral("verifier does not match the challenge"));
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("AADSTS501481: verifier"));
      }
      nonce = pending.nonce;
    } else if (grant == QStringLiteral("refresh_token")) {
      if (!expectFields(request, {"client_id", "grant_type", "refresh_token", "scope"})) {
        return oauthError(QStringLiteral("invalid_request"), QStringLiteral("fields"));
      }
      // Tokens are not removed on use, so an older refresh token keeps working after a newer one
      // was issued. An unknown one gets the error answer without an entry in _problems.
      if (!_issuedRefresh.contains(form.value(QStringLiteral("refresh_token")))) {
        return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("AADSTS70000: unknown refresh token"));
      }
    } else {
      return oauthError(QStringLiteral("unsupported_grant_type"), grant);
    }
    // Codes, refresh tokens and serials share one counter: a first sign-in gives code-1, refresh-2
    // and serial 2, and a refresh after it gives refresh-3 and serial 3. The serial makes two
    // access tokens for the same person differ.
    const QString refresh = QStringLiteral("refresh-%1").arg(++_counter);
    _issuedRefresh.append(refresh);
    const QJsonObject access{{"upn", person.email},
                             {"oid", person.oid},
                             {"tid", person.tid},
                             {"roles", QJsonArray::fromStringList(person.roles)},
                             {"serial", _counter}};
    QJsonObject id{{"name", person.name}, {"preferred_username", person.email}, {"oid", person.oid},
                   {"tid", person.tid}};
    // The nonce stays empty for a refresh grant, so that ID token has no nonce claim and
    // wrongNonce does not affect it.
    if (!nonce.isEmpty()) id.insert(QStringLiteral("nonce"), wrongNonce ? QStringLiteral("anders") : nonce);
    QJsonObject body{{"token_type", "Bearer"},
                     {"access_token", unsignedJwt(access)},
                     {"expires_in", expiresIn},
                     {"refresh_token", refresh},
                     {"id_token", unsignedJwt(id)}};
    return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
  }

  FakeHttpsServer _server;
  QNetworkAccessManager _browser;
  QSslConfiguration _browserTls;
  QHash<QString, Pending> _pending;
  QStringList _problems;
  QStringList _issuedRefresh;
  QStringList _issuedCodes;
  int _counter = 0;
};

}  // namespace folvane::app::test
