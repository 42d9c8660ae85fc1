// The signing-server client against a fake server: the exact requests, the
// upload bodies, the digest checks, the statuses and the failures before an
// answer.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>

#include "core/signing/idempotency_keys.h"
#include "signing/amsterdam_time.h"
#include "signing/signing_server_fixture.h"

namespace folvane::app {
namespace {

using test::ScriptedResponse;

const QByteArray kBoundary = "folvane-a0a1a2a3a4a5a6a7a8a9aaab";
const QByteArray kEnvelopeJson = R"({"id":"e1","title":"Q3","status":"sent","createdAt":"2026-01-15T10:00:00Z"})";

QByteArray requestLine(const test::RecordedRequest& request) { return request.raw.left(request.raw.indexOf("\r\n")); }

QByteArray golden(const QByteArray& manifest, const QByteArray& fileName, const QByteArray& pdf) {
  return "--" + kBoundary + "\r\n" +
         "Content-Disposition: form-data; name=\"manifest\"\r\n"
         "Content-Type: application/json; charset=utf-8\r\n\r\n" +
         manifest + "\r\n--" + kBoundary + "\r\n" +
         "Content-Disposition: form-data; name=\"document\"; filename=\"" + fileName + "\"\r\n" +
         "Content-Type: application/pdf\r\n\r\n" + pdf + "\r\n--" + kBoundary + "--\r\n";
}

// The manifest part of a recorded multipart body.
QByteArray manifestOf(const QByteArray& body) {
  const qsizetype start = body.indexOf("\r\n\r\n") + 4;
  return body.mid(start, body.indexOf("\r\n--", start) - start);
}

MicroTime localTime(int y, int mo, int d, int h, int mi, int s, int ms, int extraMicros = 0) {
  const QDateTime local(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
  return MicroTime(std::chrono::microseconds(local.toMSecsSinceEpoch() * 1000 + extraMicros));
}

class SigningApiTest : public test::SigningServerTest {};

TEST_F(SigningApiTest, ReadOperationsSendExactRequests) {
  auto api = client();
  const QString id = QStringLiteral("a/b cé");
  struct Case {
    std::function<QFuture<void>()> call;
    ScriptedResponse answer;
    QByteArray line;
    QByteArray accept;
    QByteArray body;
    bool keyed = false;  // carries an Idempotency-Key
  };
  const auto done = [](auto future) { return future.then([](auto) {}); };
  Envelope envelope;
  envelope.id = id;
  const QByteArray pdf = test::pdfBytes();
  const Case cases[] = {
      {[&] { return done(api->listEnvelopes()); }, ScriptedResponse::json(200, "{\"items\":[]}"),
       "GET /api/sign/v1/envelopes HTTP/1.1", "application/json", {}},
      {[&] { return done(api->getEnvelope(id)); }, ScriptedResponse::json(200, kEnvelopeJson),
       "GET /api/sign/v1/envelopes/a%2Fb%20c%C3%A9 HTTP/1.1", "application/json", {}},
      {[&] { return done(api->downloadSigned(envelope)); },
       {200, {{"X-Document-Sha256", test::sha256Of(pdf)}}, pdf},
       "GET /api/sign/v1/envelopes/a%2Fb%20c%C3%A9/document?version=final HTTP/1.1", "application/pdf", {}},
      {[&] { return api->remind(id, QStringLiteral("s1")); }, ScriptedResponse::json(202, "{}"),
       "POST /api/sign/v1/envelopes/a%2Fb%20c%C3%A9/remind HTTP/1.1", "application/json", R"({"signerId":"s1"})",
       true},
      {[&] { return api->remind(id, std::nullopt); }, {204, {}, {}},
       "POST /api/sign/v1/envelopes/a%2Fb%20c%C3%A9/remind HTTP/1.1", "application/json", "{}", true},
      {[&] { return done(api->cancel(id)); }, ScriptedResponse::json(200, kEnvelopeJson),
       "POST /api/sign/v1/envelopes/a%2Fb%20c%C3%A9/cancel HTTP/1.1", "application/json", "{}"},
  };
  for (const Case& c : cases) {
    server.clearRequests();
    server.enqueue(c.answer);
    const QFuture<void> call = c.call();
    EXPECT_FALSE(failure(call)) << c.line.toStdString();
    ASSERT_EQ(server.requests().size(), 1) << c.line.toStdString();
    const test::RecordedRequest& r = server.requests().first();
    EXPECT_EQ(requestLine(r), c.line);
    EXPECT_EQ(r.header("authorization"), "Bearer tok");
    EXPECT_EQ(r.header("X-Client"), "Folvane/0.1.0");
    EXPECT_EQ(r.header("User-Agent"), "Folvane/0.1.0");
    EXPECT_EQ(r.header("accept"), c.accept);
    EXPECT_EQ(r.header("Idempotency-Key").size(), c.keyed ? 32 : 0) << c.line.toStdString();
    EXPECT_EQ(r.body, c.body) << c.line.toStdString();
    if (!c.body.isEmpty()) {
      EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    }
  }
}

TEST_F(SigningApiTest, NoAuthorizationWithoutToken) {
  auto api = client(QString());
  server.enqueue(ScriptedResponse::json(200, "{}"));
  EXPECT_TRUE(value(api->listEnvelopes()).isEmpty());
  ASSERT_EQ(server.requests().size(), 1);
  for (const auto& header : server.requests().first().headers) {
    EXPECT_NE(header.first.toLower(), QByteArray("authorization"));
  }
}

TEST_F(SigningApiTest, SealUploadIsTheGoldenBody) {
  auto api = client();
  const QByteArray pdf = test::pdfBytes("seal");
  const QByteArray sealed = test::pdfBytes("sealed");
  server.enqueue({200, {{"X-Document-Sha256", test::sha256Of(sealed).toUpper()}}, sealed});
  const QString name = QStringLiteral("Q\"3\\a\nb\ré.pdf");
  EXPECT_EQ(value(api->seal(name, 2, pdf)), sealed);
  ASSERT_EQ(server.requests().size(), 1);
  const test::RecordedRequest& r = server.requests().first();
  EXPECT_EQ(requestLine(r), "POST /api/sign/v1/seal HTTP/1.1");
  EXPECT_EQ(r.header("accept"), "application/pdf");
  EXPECT_EQ(r.header("content-type"), "multipart/form-data; boundary=" + kBoundary);
  EXPECT_EQ(r.header("Idempotency-Key"), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  const QByteArray manifest =
      R"({"document":{"name":"Q\"3\\a\nb\ré.pdf","sha256":")" + test::sha256Of(pdf) + R"(","pageCount":2}})";
  EXPECT_EQ(r.body, golden(manifest, "Q_3_a_b_\xC3\xA9.pdf", pdf));
  EXPECT_EQ(r.header("content-length"), QByteArray::number(r.body.size()));
}

TEST_F(SigningApiTest, EnvelopeUploadCarriesTheManifest) {
  auto api = client();
  const QByteArray pdf = test::pdfBytes("envelope");
  int a = 0, b = 0, c = 0;
  const QList<const void*> rows{&a, &b, &c};
  const auto indexOf = [&](const void* row) { return static_cast<int>(rows.indexOf(row)); };
  QList<PlacedField> placed{{&a, 0, sign_fields::fieldRectAt(FieldKind::signature, {0.5, 0.5}, {600, 800}),
                             FieldKind::signature}};
  sign_fields::addInitialsOnEveryPage(placed, {QSizeF(600, 800)}, rows, indexOf);

  SigningRequest request;
  request.title = QStringLiteral("Offerte");
  request.message = QStringLiteral("   ");
  request.signers = {{QStringLiteral("Anna"), QStringLiteral("anna@voorbeeld.nl"), SignerRole::signer},
                     {QStringLiteral("Bert"), QStringLiteral("bert@voorbeeld.nl"), SignerRole::signer},
                     {QStringLiteral("Cor"), QStringLiteral("cor@voorbeeld.nl"), SignerRole::signer}};
  request.expiresAt = localTime(2026, 3, 2, 10, 15, 30, 250, 123);
  request.fields = sign_fields::toFieldInputs(placed, indexOf);

  const QByteArray signers =
      R"("signers":[{"order":1,"name":"Anna","email":"anna@voorbeeld.nl","role":"signer"},)"
      R"({"order":2,"name":"Bert","email":"bert@voorbeeld.nl","role":"signer"},)"
      R"({"order":3,"name":"Cor","email":"cor@voorbeeld.nl","role":"signer"}])";
  const QByteArray document = R"("document":{"name":"offerte.pdf","sha256":")" + test::sha256Of(pdf) +
                              R"(","pageCount":1})";
  const QByteArray withFields =
      R"({"title":"Offerte","signingOrder":"parallel","locale":"nl","expiresAt":"2026-03-02T09:15:30.250123Z",)" +
      document + "," + signers +
      R"(,"fields":[{"signerIndex":0,"page":0,"x":0.35,"y":0.4663,"width":0.3,"height":0.0675,"kind":"signature"},)"
      R"({"signerIndex":0,"page":0,"x":0.8467,"y":0.915,"width":0.1067,"height":0.05,"kind":"initials"},)"
      R"({"signerIndex":1,"page":0,"x":0.7267,"y":0.915,"width":0.1067,"height":0.05,"kind":"initials"},)"
      R"({"signerIndex":2,"page":0,"x":0.6067,"y":0.915,"width":0.1067,"height":0.05,"kind":"initials"}]})";
  server.enqueue(ScriptedResponse::json(201, kEnvelopeJson));
  EXPECT_EQ(value(api->createEnvelope(QStringLiteral("offerte.pdf"), 1, pdf, request)).id, QStringLiteral("e1"));

  request.expiresAt = localTime(2026, 3, 2, 10, 15, 30, 250);
  request.fields.clear();
  const QByteArray withoutFields =
      R"({"title":"Offerte","signingOrder":"parallel","locale":"nl","expiresAt":"2026-03-02T09:15:30.250Z",)" +
      document + "," + signers + R"(,"fields":[]})";
  server.enqueue(ScriptedResponse::json(200, kEnvelopeJson));
  EXPECT_FALSE(failure(api->createEnvelope(QStringLiteral("offerte.pdf"), 1, pdf, request)));

  ASSERT_EQ(server.requests().size(), 2);
  const QByteArray manifests[] = {withFields, withoutFields};
  for (int i = 0; i < 2; ++i) {
    const test::RecordedRequest& r = server.requests()[i];
    EXPECT_EQ(requestLine(r), "POST /api/sign/v1/envelopes HTTP/1.1");
    EXPECT_EQ(r.header("accept"), "application/json");
    EXPECT_EQ(r.header("authorization"), "Bearer tok");
    EXPECT_EQ(r.header("Idempotency-Key").size(), 32);
    EXPECT_EQ(r.body, golden(manifests[i], "offerte.pdf", pdf));
    // The document part's digest is the manifest's.
    const QJsonDocument manifest = QJsonDocument::fromJson(manifestOf(r.body));
    EXPECT_EQ(manifest["document"]["sha256"].toString().toLatin1(), test::sha256Of(pdf));
  }
}

TEST_F(SigningApiTest, EveryUploadHasAFreshIdempotencyKey) {
  auto api = std::make_unique<SigningApi>(QUrl(server.origin()), QStringLiteral("tok"));
  const QByteArray pdf = test::pdfBytes();
  for (int i = 0; i < 2; ++i) server.enqueue({200, {{"X-Document-Sha256", test::sha256Of(pdf)}}, pdf});
  EXPECT_FALSE(failure(api->seal(QStringLiteral("a.pdf"), 1, pdf)));
  EXPECT_FALSE(failure(api->seal(QStringLiteral("a.pdf"), 1, pdf)));
  ASSERT_EQ(server.requests().size(), 2);
  const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
  const QByteArray first = server.requests()[0].header("Idempotency-Key");
  const QByteArray second = server.requests()[1].header("Idempotency-Key");
  EXPECT_TRUE(hex32.match(QString::fromLatin1(first)).hasMatch()) << first.toStdString();
  EXPECT_TRUE(hex32.match(QString::fromLatin1(second)).hasMatch());
  EXPECT_NE(first, second);
  EXPECT_TRUE(server.requests()[0].header("content-type").startsWith("multipart/form-data; boundary=folvane-"));
}

// One logical send keeps its key through retries (the server may have
// acted on a request whose answer was lost) until it is accepted; what is
// sent changing makes a new key. Every client of the process shares them.
TEST_F(SigningApiTest, ARetriedSendKeepsItsKeyUntilAccepted) {
  IdempotencyKeys::instance().clear();
  const QByteArray pdf = test::pdfBytes("eenmaal");
  const QByteArray other = test::pdfBytes("anders");
  SigningRequest request;
  request.title = QStringLiteral("Offerte");
  request.signers = {{QStringLiteral("Anna"), QStringLiteral("anna@voorbeeld.nl"), SignerRole::signer}};
  SigningRequest otherSigners = request;
  otherSigners.signers.first().email = QStringLiteral("anna@elders.nl");
  // The server acted, but the answer broke off on the way.
  ScriptedResponse lost = ScriptedResponse::json(201, kEnvelopeJson);
  lost.cutAfter = 5;
  const ScriptedResponse sealed{200, {{"X-Document-Sha256", test::sha256Of(pdf)}}, pdf};
  const ScriptedResponse created = ScriptedResponse::json(201, kEnvelopeJson);
  const ScriptedResponse reminded{204, {}, {}};
  const ScriptedResponse busy = ScriptedResponse::json(503, "{}");

  enum Call { seal, sealOther, send, sendOtherSigners, remind, remindOther };
  const struct {
    Call call;
    ScriptedResponse answer;
    int sameKeyAs;  // index of an earlier step whose key this one repeats; -1: a new key
  } steps[] = {
      {seal, busy, -1},          {seal, lost, 0},           {seal, sealed, 0},         {seal, sealed, -1},
      {sealOther, busy, -1},     {seal, busy, -1},          {send, busy, -1},          {send, lost, 6},
      {sendOtherSigners, busy, -1}, {sendOtherSigners, created, 8}, {send, created, -1}, {remind, busy, -1},
      {remind, reminded, 11},    {remindOther, reminded, -1}, {remind, reminded, -1},
  };
  QList<QByteArray> keys;
  int index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(index);
    // A new client for each press, as the screens make one per task.
    auto api = std::make_unique<SigningApi>(QUrl(server.origin()), QStringLiteral("tok"));
    server.clearRequests();
    server.enqueue(step.answer);
    QFuture<void> done;
    switch (step.call) {
      case seal: done = api->seal(QStringLiteral("a.pdf"), 1, pdf).then([](QByteArray) {}); break;
      case sealOther: done = api->seal(QStringLiteral("a.pdf"), 1, other).then([](QByteArray) {}); break;
      case send: done = api->createEnvelope(QStringLiteral("a.pdf"), 1, pdf, request).then([](Envelope) {}); break;
      case sendOtherSigners:
        done = api->createEnvelope(QStringLiteral("a.pdf"), 1, pdf, otherSigners).then([](Envelope) {});
        break;
      case remind: done = api->remind(QStringLiteral("e1"), QStringLiteral("s1")); break;
      case remindOther: done = api->remind(QStringLiteral("e1"), QStringLiteral("s2")); break;
    }
    const auto refused = failure(done);
    const bool accepted = step.answer.status != 503 && step.answer.cutAfter < 0;
    EXPECT_EQ(!refused, accepted) << (refused ? refused->message().toStdString() : "");
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray key = server.requests().first().header("Idempotency-Key");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(key)).hasMatch());
    if (step.sameKeyAs >= 0) {
      EXPECT_EQ(key, keys[step.sameKeyAs]);
    } else {
      EXPECT_FALSE(keys.contains(key)) << key.toStdString();
    }
    keys << key;
    ++index;
  }
}

// Answers that never end: a request fails on its answer's cap, or on its
// time limit as a whole however steadily the data keeps coming.
TEST_F(SigningApiTest, AnswersThatNeverEndAreCutOff) {
  Envelope envelope;
  envelope.id = QStringLiteral("e1");
  const QByteArray block(256 * 1024, ' ');
  const char* tooLarge = "Het antwoord van de server is te groot.";
  const char* tooSlow = "De server reageert niet.";
  const struct {
    const char* what;
    std::function<QFuture<void>(SigningApi&)> call;
    ScriptedResponse answer;
    int requestLimitMs;
    const char* message;
  } cases[] = {
      {"envelope list, fast", [](SigningApi& api) { return api.listEnvelopes().then([](QList<Envelope>) {}); },
       ScriptedResponse::endless("application/json", block, 2), 60000, tooLarge},
      {"signed document, fast", [&](SigningApi& api) { return api.downloadSigned(envelope).then([](QByteArray) {}); },
       ScriptedResponse::endless("application/pdf", block, 1), 60000, tooLarge},
      {"signed document, declared too large",
       [&](SigningApi& api) { return api.downloadSigned(envelope).then([](QByteArray) {}); },
       ScriptedResponse::endless("application/pdf", "%PDF", 50, SigningApi::kMaxDocumentAnswerBytes + 1), 60000,
       tooLarge},
      {"envelope, slow", [](SigningApi& api) { return api.getEnvelope(QStringLiteral("e1")).then([](Envelope) {}); },
       ScriptedResponse::endless("application/json", " ", 50), 1500, tooSlow},
      {"seal, slow",
       [](SigningApi& api) { return api.seal(QStringLiteral("a.pdf"), 1, test::pdfBytes()).then([](QByteArray) {}); },
       ScriptedResponse::endless("application/pdf", "%", 50), 1500, tooSlow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SigningApi::Options options;
    options.timeLimitMs = 20000;  // the silence limit: never reached here
    options.requestLimitMs = c.requestLimitMs;
    SigningApi api(QUrl(server.origin()), QStringLiteral("tok"), options);
    const int before = server.endlessAnswers();
    server.enqueue(c.answer);
    QElapsedTimer clock;
    clock.start();
    const auto refused = failure(c.call(api));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), QString::fromUtf8(c.message));
    EXPECT_FALSE(refused->statusCode());
    EXPECT_EQ(server.endlessAnswers(), before + 1);
    // A slow answer ends on the request's own limit, well before the silence
    // limit; a large one ends on its cap, which its message shows however long
    // a loaded machine takes to stream it.
    if (c.message == tooSlow) {
      EXPECT_LT(clock.elapsed(), options.timeLimitMs);
    }
  }
}

TEST_F(SigningApiTest, UploadSizeLimit) {
  auto api = client();
  const QByteArray largest(SigningApi::kMaxUploadBytes, 'p');
  server.enqueue({200, {{"X-Document-Sha256", test::sha256Of("ok")}}, "ok"});
  EXPECT_EQ(value(api->seal(QStringLiteral("groot.pdf"), 1, largest)), QByteArray("ok"));
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(server.requests().first().body.contains(largest));
  server.clearRequests();
  const QByteArray tooLarge(SigningApi::kMaxUploadBytes + 1, 'p');
  const auto sealRefused = failure(api->seal(QStringLiteral("groot.pdf"), 1, tooLarge));
  ASSERT_TRUE(sealRefused);
  EXPECT_EQ(sealRefused->message(), QStringLiteral("Het document is te groot om te verzegelen (max. 50 MB)."));
  const auto sendRefused = failure(api->createEnvelope(QStringLiteral("groot.pdf"), 1, tooLarge, SigningRequest{}));
  ASSERT_TRUE(sendRefused);
  EXPECT_EQ(sendRefused->message(), QStringLiteral("Het document is te groot om te versturen (max. 50 MB)."));
  EXPECT_FALSE(sendRefused->statusCode());
  folvane::test::settle();
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SigningApiTest, DigestChecks) {
  auto api = client();
  const QByteArray pdf = test::pdfBytes("getekend");
  const QByteArray digest = test::sha256Of(pdf);
  const QByteArray wrong = test::sha256Of("iets anders");
  Envelope withFinal;
  withFinal.id = QStringLiteral("e1");
  withFinal.finalSha256 = QString::fromLatin1(digest);
  Envelope withoutFinal;
  withoutFinal.id = QStringLiteral("e1");
  const struct {
    bool seal;
    const Envelope* envelope;
    QList<QPair<QByteArray, QByteArray>> headers;
    const char* message;  // none: accepted
  } cases[] = {
      {true, nullptr, {{"X-Document-Sha256", digest.toUpper()}}, nullptr},
      {true, nullptr, {}, "De server gaf geen controlegetal (SHA-256) mee met het verzegelde document."},
      {true, nullptr, {{"X-Document-Sha256", wrong}},
       "Het verzegelde document is onderweg veranderd of beschadigd (SHA-256 klopt niet)."},
      {false, &withFinal, {}, nullptr},
      {false, &withoutFinal, {{"x-document-sha256", digest}}, nullptr},
      {false, &withoutFinal, {}, "De server gaf geen controlegetal (SHA-256) mee met het getekende document."},
      {false, &withFinal, {{"X-Document-Sha256", wrong}},
       "Het getekende document is onderweg veranderd of beschadigd (SHA-256 klopt niet)."},
  };
  for (const auto& c : cases) {
    server.enqueue({200, c.headers, pdf});
    const QFuture<QByteArray> answer =
        c.seal ? api->seal(QStringLiteral("a.pdf"), 1, pdf) : api->downloadSigned(*c.envelope);
    const auto refused = failure(answer);
    if (!c.message) {
      EXPECT_FALSE(refused) << (refused ? refused->message().toStdString() : "");
      if (!refused) {
        EXPECT_EQ(answer.result(), pdf);
      }
    } else {
      ASSERT_TRUE(refused) << c.message;
      EXPECT_EQ(refused->message(), QString::fromUtf8(c.message));
    }
  }
}

TEST_F(SigningApiTest, UnexpectedStatusesAndBodies) {
  auto api = client();
  const struct {
    ScriptedResponse answer;
    const char* message;
    int status;
  } cases[] = {
      {{302, {{"Location", "/api/sign/v1/elders"}}, {}}, "De server weigerde het verzoek (302).", 302},
      {ScriptedResponse::json(400, R"({"title":"Fout","errors":{"b":["een","twee"],"a":["drie"]}})"),
       "Fout een twee drie", 400},
      {{409, {}, {}}, "Dit verzoek is al verwerkt of kan in deze status niet worden gewijzigd.", 409},
      {ScriptedResponse::text(500, "text/plain", "kapot"), "Fout op de server (500). Probeer het later opnieuw.", 500},
      {ScriptedResponse::text(200, "text/html", "<html>"), "Onverwacht antwoord van de server (geen JSON).", 200},
      // An answer that does not fit the records.
      {ScriptedResponse::json(200, R"({"id":12,"title":"Q3"})"), "Onverwacht antwoord van de server.", 200},
      {ScriptedResponse::json(200, R"({"id":"e","status":{"a":1}})"), "Onverwacht antwoord van de server.", 200},
      {{200, {}, {}}, "Onverwacht antwoord van de server.", 200},
  };
  for (const auto& c : cases) {
    server.clearRequests();
    server.enqueue(c.answer);
    const auto refused = failure(api->getEnvelope(QStringLiteral("e")));
    ASSERT_TRUE(refused) << c.message;
    EXPECT_EQ(refused->message(), QString::fromUtf8(c.message));
    EXPECT_EQ(refused->statusCode(), c.status);
    EXPECT_EQ(server.requests().size(), 1);  // nothing followed
  }
  server.enqueue(ScriptedResponse::json(200, R"({"items":[{"id":"a"},{"id":5}]})"));
  const auto listRefused = failure(api->listEnvelopes());
  ASSERT_TRUE(listRefused);
  EXPECT_EQ(listRefused->message(), QStringLiteral("Onverwacht antwoord van de server."));
  server.enqueue({204, {}, {}});
  EXPECT_FALSE(failure(api->remind(QStringLiteral("e"), std::nullopt)));
  server.enqueue(ScriptedResponse::text(202, "text/plain", "ok"));
  const auto remindRefused = failure(api->remind(QStringLiteral("e"), std::nullopt));
  ASSERT_TRUE(remindRefused);
  EXPECT_EQ(remindRefused->message(), QStringLiteral("Onverwacht antwoord van de server (geen JSON)."));
  server.enqueue(ScriptedResponse::json(200, "{}"));
  EXPECT_TRUE(value(api->listEnvelopes()).isEmpty());
  server.enqueue(ScriptedResponse::json(
      200, R"({"items":[{"id":"z","title":"Z"},{"id":"a","title":"A"},{"id":"m","title":"M"}]})"));
  QStringList ids;
  for (const Envelope& e : value(api->listEnvelopes())) ids << e.id;
  EXPECT_EQ(ids, QStringList({"z", "a", "m"}));
}

TEST_F(SigningApiTest, FailuresBeforeAnAnswer) {
  // A server that answers too late, with a short limit.
  auto slow = client(QStringLiteral("tok"), 400);
  server.enqueue({200, {}, "{}", 5000});
  auto refused = failure(slow->listEnvelopes());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message(), QStringLiteral("De server reageert niet."));
  EXPECT_FALSE(refused->statusCode());
  server.clearRequests();

  // A port where nobody listens.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), QStringLiteral("https://127.0.0.1:%1").arg(port)}});
  SigningApi unreachable(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)), QStringLiteral("tok"));
  refused = failure(unreachable.listEnvelopes());
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->message().startsWith(QStringLiteral("Server niet bereikbaar: "))) << refused->message().toStdString();
  EXPECT_GT(refused->message().size(), QStringLiteral("Server niet bereikbaar: ").size());

  // A certificate that no trusted CA signed.
  services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), server.origin()}}, false);
  SigningApi untrusted(QUrl(server.origin()), QStringLiteral("tok"));
  refused = failure(untrusted.listEnvelopes());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message(), QStringLiteral("Beveiligde verbinding mislukt: het certificaat van de server is niet geldig."));
  EXPECT_FALSE(refused->statusCode());
  folvane::test::settle();
  EXPECT_TRUE(server.requests().isEmpty());

  // A connection dropped after the request went out.
  services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), server.origin()}});
  auto dropped = client();
  ScriptedResponse drop;
  drop.drop = true;
  // Qt sends a request once more on a new connection when one closes before
  // any answer; each attempt is dropped.
  for (int i = 0; i < 4; ++i) server.enqueue(drop);
  refused = failure(dropped->listEnvelopes());
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->message().startsWith(QStringLiteral("Verbinding verbroken: "))) << refused->message().toStdString();
}

}  // namespace
}  // namespace folvane::app
