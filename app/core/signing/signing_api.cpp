/*
 * Talks to the signing server over HTTP to seal documents and to create, list, read, download,
 * remind and cancel envelopes. Each call builds its address with url() and goes through sendBody,
 * which adds headers and picks a size limit before ServerCalls sends it. A continuation then
 * checks the status before it reads the body. Sealing, creating and reminding also take an
 * idempotency key before sending and report it as succeeded once the status is accepted.
 */
#include "core/signing/signing_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QStringDecoder>

#include "core/services/answer_bounds.h"
#include "core/services/service_settings.h"
#include "core/signing/idempotency_keys.h"
#include "core/signing/ordered_json.h"
#include "core/signing/server_error.h"
#include "core/signing/signing_settings.h"

namespace folvane::app {
namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");
// Used for the key lookup and again for the succeeded() report; both must name the same operation.
const QString kSealOperation = QStringLiteral("seal");
const QString kEnvelopeOperation = QStringLiteral("envelopes");

template <typename T>
QFuture<T> failedWith(std::exception_ptr failure) {
  QPromise<T> promise;
  promise.start();
  promise.setException(failure);
  promise.finish();
  return promise.future();
}

// The failure of an answer that does not fit the records.
SigningApiException unexpectedAnswer(int status) {
  return SigningApiException(QStringLiteral("Onverwacht antwoord van de server."), status);
}

// Keeps an id within one path segment: "a/b" becomes "a%2Fb" instead of adding a level to the
// path.
QString segment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

void expectStatus(const ServerAnswer& answer, std::initializer_list<int> accepted) {
  for (const int status : accepted) {
    if (answer.status == status) return;
  }
  // Reached when no accepted status matched; the error text comes from the answer's body or,
  // without one, from the status.
  throw serverError(answer.status, answer.body);
}

Envelope envelopeOf(const ServerAnswer& answer) {
  const std::optional<QJsonValue> json = answerJson(answer);
  // An empty body gives no value and is refused here, because these calls need an envelope.
  if (!json || !json->isObject()) throw unexpectedAnswer(answer.status);
  try {
    return Envelope::fromJson(json->toObject());
  } catch (const EnvelopeFormatError&) {
    throw unexpectedAnswer(answer.status);
  }
}

// The PDF of an answer after its digest check; `expected` is the digest
// the server announced (empty: none).
QByteArray checkedPdf(const ServerAnswer& answer, const QByteArray& expected, bool sealed) {
  // A missing digest is an error, not a reason to skip the comparison: unchecked bytes are not
  // returned.
  if (expected.isEmpty()) {
    throw SigningApiException(
        sealed ? QStringLiteral("De server gaf geen controlegetal (SHA-256) mee met het verzegelde document.")
               : QStringLiteral("De server gaf geen controlegetal (SHA-256) mee met het getekende document."));
  }
  // Only the announced digest is lower-cased, so capitals in it do no harm; the comparison counts
  // on sha256Hex giving lower case.
  if (QString::fromLatin1(expected).toLower() != sha256Hex(answer.body)) {
    throw SigningApiException(
        sealed ? QStringLiteral("Het verzegelde document is onderweg veranderd of beschadigd (SHA-256 klopt niet).")
               : QStringLiteral("Het getekende document is onderweg veranderd of beschadigd (SHA-256 klopt niet)."));
  }
  return answer.body;
}

}  // namespace

std::optional<QJsonValue> answerJson(const ServerAnswer& answer) {
  // No value for an empty body, as distinct from a JSON null; each caller decides whether it needs
  // one.
  if (answer.body.isEmpty()) return std::nullopt;
  // Stateless makes a UTF-8 sequence cut off at the end of the body an error instead of keeping it
  // for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding takes place in this conversion to QString, so hasError() has an answer only after
  // it.
  const QString text = decoder.decode(answer.body);
  QJsonParseError error{};
  // Wrapped in an array so that a bare value (a number, a text) parses too.
  const QJsonDocument document =
      decoder.hasError() ? QJsonDocument() : QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
  // The size check makes up for the added brackets: `1,2` would pass as an array of two and a
  // blank body as an empty one.
  if (decoder.hasError() || error.error != QJsonParseError::NoError || !document.isArray() ||
      document.array().size() != 1) {
    throw SigningApiException(QStringLiteral("Onverwacht antwoord van de server (geen JSON)."), answer.status);
  }
  return document.array().first();
}

SigningApi::SigningApi(const QUrl& base, const QString& token, QObject* parent)
    : SigningApi(base, token, Options{}, parent) {}

SigningApi::SigningApi(const QUrl& base, const QString& token, Options options, QObject* parent)
    : QObject(parent), _base(base), _token(token), _options(std::move(options)) {
  // Throws out of the constructor for an address that is not accepted, before the object that
  // sends requests exists.
  checkBaseUrl(base);
  _calls = new ServerCalls(_options.timeLimitMs, _options.requestLimitMs, this);
}

// The seal path closes the client before deleting it, so ServerCalls::close() has to bear a second
// call.
SigningApi::~SigningApi() { close(); }

void SigningApi::checkBaseUrl(const QUrl& uri) {
  // User info, a query and a fragment are refused here because the comparison below does not look
  // at them.
  if (!uri.isValid() || uri.host().isEmpty() || !uri.userInfo().isEmpty() || uri.hasQuery() || uri.hasFragment()) {
    throw SigningApiException(QStringLiteral("Geen geldig serveradres."));
  }
  const QUrl builtIn = QUrl(SigningSettings::builtInAddress().trimmed(), QUrl::StrictMode);
  const auto trimmedPath = [](const QUrl& u) {
    QString path = u.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/')) path.chop(1);
    return path;
  };
  const bool same = !builtIn.host().isEmpty() && uri.scheme() == QLatin1String("https") &&
                    builtIn.scheme() == QLatin1String("https") &&
                    uri.host().compare(builtIn.host(), Qt::CaseInsensitive) == 0 &&
                    uri.port(443) == builtIn.port(443) && trimmedPath(uri) == trimmedPath(builtIn);
  if (!same) throw SigningApiException(QStringLiteral("Gebruik het vertrouwde serveradres uit deze versie van Folvane."));
}

void SigningApi::close() {
  if (_calls) _calls->close();
}

QString SigningApi::newIdempotencyKey() const { return folvane::app::newIdempotencyKey(_options.random); }

QString SigningApi::sendKey(const QString& operation, const QByteArray& content) const {
  return IdempotencyKeys::instance().keyFor(operation, content, [this] { return newIdempotencyKey(); });
}

QUrl SigningApi::url(const QString& path, const QUrlQuery& query) const {
  QString basePath = _base.path(QUrl::FullyEncoded);
  if (basePath.endsWith(u'/')) basePath.chop(1);
  QUrl address = _base;
  // Both path parts are percent-encoded already. TolerantMode reads them that way, where setPath's
  // default mode would encode the percent sign again and turn %2F into %252F.
  address.setPath(basePath + QStringLiteral("/api/sign/v1") + path, QUrl::TolerantMode);
  if (!query.isEmpty()) address.setQuery(query);
  return address;
}

QNetworkRequest SigningApi::open(const QUrl& address) const {
  // Verified TLS with the system's CAs and those of the test services.
  QNetworkRequest request = ServiceSettings::current().request(address);
  // An empty token sends no authorization header at all; sealing without an account relies on
  // this.
  if (!_token.isEmpty()) request.setRawHeader("authorization", "Bearer " + _token.toUtf8());
  request.setRawHeader("X-Client", kUserAgent);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
  return request;
}

QFuture<ServerAnswer> SigningApi::sendBody(const QByteArray& method, const QUrl& address,
                                           const QByteArray& contentType, const QByteArray& body,
                                           const QByteArray& accept,
                                           const QList<QPair<QByteArray, QByteArray>>& headers) {
  QNetworkRequest request = open(address);
  request.setRawHeader("accept", accept);
  // Set last, so an entry with the same name as an earlier header replaces it.
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  // A document is bounded by its declared length (AnswerBounds) under the
  // ceiling; every other answer is JSON.
  const qint64 maxBytes = accept == "application/pdf" ? kMaxDocumentAnswerBytes : kMaxJsonAnswerBytes;
  return _calls->send(method, request, body, maxBytes);
}

QFuture<ServerAnswer> SigningApi::sendJson(const QByteArray& method, const QUrl& address, const QByteArray& json,
                                           const QList<QPair<QByteArray, QByteArray>>& headers) {
  // A null array means no body and therefore no content type, as for the GET calls. The test is
  // isNull, so an empty array that is not null still counts as JSON.
  return sendBody(method, address, json.isNull() ? QByteArray() : kJsonType, json, "application/json", headers);
}

QFuture<QByteArray> SigningApi::seal(const QString& name, int pageCount, const QByteArray& bytes) {
  MultipartUpload upload;
  QString key;
  // Everything before sending runs inside this try, so a failure while building the upload arrives
  // through the future, like a failure of the request.
  try {
    if (bytes.size() > kMaxUploadBytes) {
      throw SigningApiException(QStringLiteral("Het document is te groot om te verzegelen (max. 50 MB)."));
    }
    OrderedJson document = OrderedJson::object();
    document.add(QStringLiteral("name"), name)
        .add(QStringLiteral("sha256"), sha256Hex(bytes))
        .add(QStringLiteral("pageCount"), pageCount);
    OrderedJson manifest = OrderedJson::object();
    manifest.add(QStringLiteral("document"), std::move(document));
    upload = multipartUpload(manifest.compact(), name, bytes, _options.random);
    // Looked up by the manifest and not by upload.body, which is built with the random source and
    // can differ between attempts. The manifest's SHA-256 stands for the document's bytes.
    key = sendKey(kSealOperation, manifest.compact());
  } catch (...) {
    return failedWith<QByteArray>(std::current_exception());
  }
  return sendBody("POST", url(QStringLiteral("/seal")), upload.contentType(), upload.body, "application/pdf",
                  {{"Idempotency-Key", key.toLatin1()}})
      .then(this, [key](const ServerAnswer& answer) {
        expectStatus(answer, {200});
        // Comes after the status check, so a refused seal does not report its key, and before the
        // digest check, which concerns only the bytes received.
        IdempotencyKeys::instance().succeeded(kSealOperation, key);
        return checkedPdf(answer, answer.header("X-Document-Sha256"), true);
      });
}

QFuture<Envelope> SigningApi::createEnvelope(const QString& name, int pageCount, const QByteArray& bytes,
                                             const SigningRequest& request) {
  MultipartUpload upload;
  QString key;
  try {
    if (bytes.size() > kMaxUploadBytes) {
      throw SigningApiException(QStringLiteral("Het document is te groot om te versturen (max. 50 MB)."));
    }
    const OrderedJson manifest = request.toManifest(name, pageCount, sha256Hex(bytes));
    upload = multipartUpload(manifest.compact(), name, bytes, _options.random);
    key = sendKey(kEnvelopeOperation, manifest.compact());
  } catch (...) {
    return failedWith<Envelope>(std::current_exception());
  }
  return sendBody("POST", url(QStringLiteral("/envelopes")), upload.contentType(), upload.body, "application/json",
                  {{"Idempotency-Key", key.toLatin1()}})
      .then(this, [key](const ServerAnswer& answer) {
        // Either status must bring an envelope in its body; envelopeOf refuses an empty one.
        expectStatus(answer, {201, 200});
        IdempotencyKeys::instance().succeeded(kEnvelopeOperation, key);
        return envelopeOf(answer);
      });
}

QFuture<QList<Envelope>> SigningApi::listEnvelopes() {
  return sendJson("GET", url(QStringLiteral("/envelopes")), QByteArray()).then(this, [](const ServerAnswer& answer) {
    expectStatus(answer, {200});
    const std::optional<QJsonValue> json = answerJson(answer);
    if (!json || !json->isObject()) throw unexpectedAnswer(answer.status);
    const QJsonValue items = json->toObject().value(QLatin1String("items"));
    QList<Envelope> envelopes;
    // A missing "items" is an empty list, but a null or another kind is an error.
    if (items.isUndefined()) return envelopes;
    if (!items.isArray()) throw unexpectedAnswer(answer.status);
    for (const QJsonValue& item : items.toArray()) {
      if (!item.isObject()) throw unexpectedAnswer(answer.status);
      try {
        envelopes.append(Envelope::fromJson(item.toObject()));
      } catch (const EnvelopeFormatError&) {
        // One malformed item fails the whole call, so the caller does not get a list that silently
        // lacks an envelope.
        throw unexpectedAnswer(answer.status);
      }
    }
    return envelopes;
  });
}

QFuture<Envelope> SigningApi::getEnvelope(const QString& id) {
  return sendJson("GET", url(QStringLiteral("/envelopes/") + segment(id)), QByteArray())
      .then(this, [](const ServerAnswer& answer) {
        expectStatus(answer, {200});
        return envelopeOf(answer);
      });
}

QFuture<QByteArray> SigningApi::downloadSigned(const Envelope& envelope) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("version"), QStringLiteral("final"));
  // Copied because `envelope` is a reference and may be gone when the answer arrives.
  const std::optional<QString> finalSha256 = envelope.finalSha256;
  return sendBody("GET", url(QStringLiteral("/envelopes/") + segment(envelope.id) + QStringLiteral("/document"), query),
                  QByteArray(), QByteArray(), "application/pdf", {})
      .then(this, [finalSha256](const ServerAnswer& answer) {
        expectStatus(answer, {200});
        QByteArray expected = answer.header("X-Document-Sha256");
        // The digest in the answer's header goes first, the one in the envelope second; with
        // neither, checkedPdf throws.
        if (expected.isEmpty() && finalSha256) expected = finalSha256->toLatin1();
        return checkedPdf(answer, expected, false);
      });
}

QFuture<void> SigningApi::remind(const QString& id, const std::optional<QString>& signerId) {
  OrderedJson body = OrderedJson::object();
  if (signerId) body.add(QStringLiteral("signerId"), *signerId);
  const QUrl address = url(QStringLiteral("/envelopes/") + segment(id) + QStringLiteral("/remind"));
  // The address is part of the operation because the body does not name the envelope: without a
  // signer it is {} for each one, and reminders for two envelopes would look the same to the key
  // store.
  const QString operation = QStringLiteral("remind ") + address.toString(QUrl::FullyEncoded);
  const QString key = sendKey(operation, body.compact());
  return sendJson("POST", address, body.compact(), {{"Idempotency-Key", key.toLatin1()}})
      .then(this, [operation, key](const ServerAnswer& answer) {
        expectStatus(answer, {202, 204, 200});
        IdempotencyKeys::instance().succeeded(operation, key);
        // Called only for its check: an empty body, as with 204, passes, and one that is not JSON
        // throws. The value is not used.
        answerJson(answer);
      });
}

QFuture<Envelope> SigningApi::cancel(const QString& id) {
  // Sends an empty object rather than no body, so sendJson adds the JSON content type. This call
  // carries no idempotency key.
  return sendJson("POST", url(QStringLiteral("/envelopes/") + segment(id) + QStringLiteral("/cancel")),
                  QByteArrayLiteral("{}"))
      .then(this, [](const ServerAnswer& answer) {
        expectStatus(answer, {200});
        return envelopeOf(answer);
      });
}

}  // namespace folvane::app
