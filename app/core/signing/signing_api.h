#pragma once
// The client of the signing server's REST interface below "/api/sign/v1":
// seal a document, create, list and follow envelopes, remind, cancel and
// download the signed result. One client serves one screen or one seal and
// is closed at its end.
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

#include "core/signing/envelope.h"
#include "core/signing/multipart_upload.h"
#include "core/signing/server_call.h"
#include "core/signing/sign_fields.h"
#include "core/signing/signing_api_exception.h"

namespace folvane::app {

class SigningApi : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxUploadBytes = 52'428'800;
  static constexpr int kTimeLimitMs = 60'000;
  // One request as a whole, however steadily the answer arrives.
  static constexpr int kRequestLimitMs = 10 * 60'000;
  // The signed or sealed document: no more than the server declared, and
  // never more than this.
  static constexpr qint64 kMaxDocumentAnswerBytes = qint64(128) << 20;
  static constexpr char kUserAgent[] = "Folvane/0.1.0";

  struct Options {
    // Seconds-scale limits shortened by tests.
    int timeLimitMs = kTimeLimitMs;
    int requestLimitMs = kRequestLimitMs;
    // The secure random source (boundaries, idempotency keys).
    RandomBytes random = systemRandomBytes();
  };

  // Fails with SigningApiException when `checkBaseUrl` refuses the address.
  SigningApi(const QUrl& base, const QString& token, Options options, QObject* parent = nullptr);
  SigningApi(const QUrl& base, const QString& token, QObject* parent = nullptr);
  ~SigningApi() override;

  // Passes only the built-in server's address (trailing slashes aside).
  static void checkBaseUrl(const QUrl& uri);

  // Closes the client at once, dropping requests in flight.
  void close();

  QFuture<QByteArray> seal(const QString& name, int pageCount, const QByteArray& bytes);
  QFuture<Envelope> createEnvelope(const QString& name, int pageCount, const QByteArray& bytes,
                                   const SigningRequest& request);
  QFuture<QList<Envelope>> listEnvelopes();
  QFuture<Envelope> getEnvelope(const QString& id);
  QFuture<QByteArray> downloadSigned(const Envelope& envelope);
  QFuture<void> remind(const QString& id, const std::optional<QString>& signerId);
  QFuture<Envelope> cancel(const QString& id);

  QString newIdempotencyKey() const;
  static QString sha256Hex(const QByteArray& bytes) { return folvane::app::sha256Hex(bytes); }

  QString token() const { return _token; }

 private:
  // The key of one logical send: kept through retries of the same content
  // until the server accepted it (IdempotencyKeys).
  QString sendKey(const QString& operation, const QByteArray& content) const;
  QUrl url(const QString& path, const QUrlQuery& query = {}) const;
  QNetworkRequest open(const QUrl& address) const;
  QFuture<ServerAnswer> sendJson(const QByteArray& method, const QUrl& address, const QByteArray& json,
                                 const QList<QPair<QByteArray, QByteArray>>& headers = {});
  QFuture<ServerAnswer> sendBody(const QByteArray& method, const QUrl& address, const QByteArray& contentType,
                                 const QByteArray& body, const QByteArray& accept,
                                 const QList<QPair<QByteArray, QByteArray>>& headers);

  QUrl _base;
  QString _token;
  Options _options;
  ServerCalls* _calls;
};

// The JSON of an answer with an expected status: absent for an empty body;
// a body that is not JSON fails with "Onverwacht antwoord van de server
// (geen JSON)." and the status.
std::optional<QJsonValue> answerJson(const ServerAnswer& answer);

}  // namespace folvane::app
