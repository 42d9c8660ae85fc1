// The test-services reader and the fake HTTPS helpers: every key is read,
// the extra CA is trusted for requests to the services only, and TLS is
// verified (a client without the CA is refused).
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>

#include "core/services/service_settings.h"
#include "support/fake_https_server.h"
#include "support/qt_app.h"
#include "support/test_services.h"

namespace folvane::app {
namespace {

using test::FakeHttpsServer;
using test::ScriptedResponse;
using test::TestServicesFile;

// ServiceSettings::current() reads its addresses from the ini file that an environment variable
// names, and falls back to built-in values without one. The first three tests set or clear that
// variable around the call and compare the fields. The last two start a local HTTPS server, name
// its origin as the signing server through TestServicesFile, and post to it with fetch() using a
// request built by the settings. The variable belongs to the whole process, so each test that sets
// it by hand clears it again right after reading.
TEST(ServiceSettings, BuiltInAddressesAreEmptyAndTheMailDomainHasItsDefault) {
  qunsetenv(kTestServicesVariable);
  const auto settings = ServiceSettings::current();
  EXPECT_TRUE(settings.authority.isEmpty());
  EXPECT_TRUE(settings.clientId.isEmpty());
  EXPECT_TRUE(settings.apiId.isEmpty());
  EXPECT_TRUE(settings.signingServer.isEmpty());
  EXPECT_TRUE(settings.webFonts.isEmpty());
  EXPECT_TRUE(settings.caFile.isEmpty());
  EXPECT_EQ(settings.mailDomainOrDefault(), QStringLiteral("bedrijf.nl"));
}

// Each key gets a value of its own, such as the ports 1, 2 and 3 for the three addresses, so that
// a reader that mixes up two keys fails here.
TEST(ServiceSettings, TheTestFileSetsEveryKey) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("services.ini"));
  {
    // The inner scope matters: QSettings writes its pending changes to disk at the latest in its
    // destructor, so the file is complete before current() opens it.
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("services"));
    ini.setValue(QStringLiteral("authority"), QStringLiteral("https://127.0.0.1:1"));
    ini.setValue(QStringLiteral("tenant"), QStringLiteral("t-1"));
    ini.setValue(QStringLiteral("clientId"), QStringLiteral("c-1"));
    ini.setValue(QStringLiteral("apiId"), QStringLiteral("a-1"));
    ini.setValue(QStringLiteral("mailDomain"), QStringLiteral("voorbeeld.nl"));
    ini.setValue(QStringLiteral("signingServer"), QStringLiteral("https://127.0.0.1:2"));
    ini.setValue(QStringLiteral("webFonts"), QStringLiteral("https://127.0.0.1:3"));
    ini.setValue(QStringLiteral("ca"), QStringLiteral("certs/ca.pem"));
  }
  qputenv(kTestServicesVariable, QFile::encodeName(path));
  const auto settings = ServiceSettings::current();
  // The settings are already held in a local copy, so the variable can go before the checks and
  // does not reach a later test.
  qunsetenv(kTestServicesVariable);
  EXPECT_EQ(settings.authority, QStringLiteral("https://127.0.0.1:1"));
  EXPECT_EQ(settings.tenant, QStringLiteral("t-1"));
  EXPECT_EQ(settings.clientId, QStringLiteral("c-1"));
  EXPECT_EQ(settings.apiId, QStringLiteral("a-1"));
  EXPECT_EQ(settings.mailDomainOrDefault(), QStringLiteral("voorbeeld.nl"));
  EXPECT_EQ(settings.signingServer, QStringLiteral("https://127.0.0.1:2"));
  EXPECT_EQ(settings.webFonts, QStringLiteral("https://127.0.0.1:3"));
  // A relative CA path counts from the file's folder.
  EXPECT_EQ(settings.caFile, dir.filePath(QStringLiteral("certs/ca.pem")));
}

TEST(ServiceSettings, AMissingTestFileLeavesTheBuiltInValues) {
  qputenv(kTestServicesVariable, "/nonexistent/folvane-services.ini");
  const auto settings = ServiceSettings::current();
  qunsetenv(kTestServicesVariable);
  EXPECT_TRUE(settings.authority.isEmpty());
}

// The defaults stand for a request that got no HTTP answer: the status stays 0 when the reply
// carries no status code.
struct Fetched {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray body;
};

// Posts the body and runs the event loop until the reply is finished, for at most 20 seconds. The
// request is taken by value because the content type is set on it here. The wait uses EXPECT since
// gtest's ASSERT macros cannot return from a function with a result.
Fetched fetch(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body) {
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  QNetworkReply* reply = network.post(request, body);
  EXPECT_TRUE(folvane::test::spinUntil([&] { return reply->isFinished(); }, 20000));
  // Error, status and body are copied out before the reply is handed to deleteLater().
  Fetched result{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->readAll()};
  reply->deleteLater();
  return result;
}

TEST(FakeHttpsServer, ServesAVerifiedRequestAndLogsItAsSent) {
  FakeHttpsServer server;
  ASSERT_TRUE(server.listen());
  // The scripted status is 201 rather than the usual 200, so the check below shows that the answer
  // comes from this script.
  server.enqueue(ScriptedResponse::json(201, R"({"ok":true})"));
  TestServicesFile services({{QStringLiteral("signingServer"), server.origin()}});
  const auto settings = ServiceSettings::current();
  QNetworkAccessManager network;
  const Fetched fetched =
      fetch(network, settings.request(QUrl(settings.signingServer + QStringLiteral("/api/x?a=1&b=twee"))),
            "veld=waarde+met+spatie&x=%C3%AB");
  EXPECT_EQ(fetched.error, QNetworkReply::NoError);
  EXPECT_EQ(fetched.status, 201);
  EXPECT_EQ(fetched.body, QByteArray(R"({"ok":true})"));
  // ASSERT stops the test here when nothing was logged, because first() needs a non-empty list.
  ASSERT_EQ(server.requests().size(), 1);
  const auto& request = server.requests().first();
  EXPECT_EQ(request.method, QByteArray("POST"));
  EXPECT_EQ(request.path, QStringLiteral("/api/x"));
  EXPECT_EQ(request.query.queryItemValue(QStringLiteral("b")), QStringLiteral("twee"));
  EXPECT_EQ(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
  // form() undoes the form encoding: each plus sign becomes a space, and %C3%AB, the two UTF-8
  // bytes, becomes one ë.
  const auto form = request.form();
  ASSERT_EQ(form.size(), 2);
  EXPECT_EQ(form[0], qMakePair(QStringLiteral("veld"), QStringLiteral("waarde met spatie")));
  EXPECT_EQ(form[1], qMakePair(QStringLiteral("x"), QStringLiteral("ë")));
  EXPECT_TRUE(request.raw.startsWith("POST /api/x?a=1&b=twee HTTP/1.1\r\n"));
}

// The counterpart of the test above: the same kind of server and request, but without trust in the
// test CA. The handshake fails, so no HTTP request reaches the server's log.
TEST(FakeHttpsServer, AClientWithoutTheTestCaIsRefused) {
  FakeHttpsServer server;
  ASSERT_TRUE(server.listen());
  // The handler would answer any request with 200, so an error can't come from a missing script.
  server.setHandler([](const test::RecordedRequest&) { return ScriptedResponse::json(200, "{}"); });
  TestServicesFile services({{QStringLiteral("signingServer"), server.origin()}}, /*trustTestCa=*/false);
  const auto settings = ServiceSettings::current();
  QNetworkAccessManager network;
  const Fetched fetched = fetch(network, settings.request(QUrl(server.origin() + QStringLiteral("/"))), {});
  EXPECT_EQ(fetched.error, QNetworkReply::SslHandshakeFailedError);
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace folvane::app
