// The loopback listener: where it listens, what it answers, when it stops.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "core/account/auth_exception.h"
#include "core/account/loopback_transport.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Talks to the loopback listener over raw sockets, in the place of a browser coming back from the
// sign-in page. `start` begins an authorize call whose browser only records the address, and notes
// the port; `ask` then sends requests to that port, and the future shows whether the wait goes on
// or with which parameters it ended. An answer without a connection means the port is closed,
// while a connection with no bytes means the request was dropped.
struct Answer {
  bool connected = false;
  QByteArray bytes;
};

// One raw HTTP request; the whole answer until the listener closes.
Answer ask(const QHostAddress& host, quint16 port, const QByteArray& request) {
  QTcpSocket socket;
  socket.connectToHost(host, port);
  Answer answer;
  // A refused connection falls back to the unconnected state, so either state ends the wait early.
  // One still pending after 3 seconds counts as not connected too.
  if (!folvane::test::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState ||
                                            socket.state() == QAbstractSocket::UnconnectedState; },
                                3000) ||
      socket.state() != QAbstractSocket::ConnectedState) {
    return answer;
  }
  answer.connected = true;
  socket.write(request);
  folvane::test::spinUntil([&] {
    answer.bytes += socket.readAll();
    return socket.state() == QAbstractSocket::UnconnectedState;
  }, 5000);
  // Picks up what arrived after the last read in the loop, including when the 5 seconds ran out
  // with the connection still open.
  answer.bytes += socket.readAll();
  return answer;
}

// The target goes out as given, so a caller must percent-encode it. The closing blank line ends
// the headers and makes the request complete.
QByteArray get(const QByteArray& target) { return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n"; }

class LoopbackTest : public ::testing::Test {
 protected:
  QFuture<AuthorizeResult> start(std::shared_ptr<CancelSignal> cancel = nullptr) {
    // Set before `authorize`, which calls it before returning; the tests read `opened` right after
    // `start`. The authorize address itself is not requested by anyone.
    transport.setBrowserOpener([this](const QUrl& address) {
      opened = address;
      return true;
    });
    auto future = transport.authorize(QUrl(QStringLiteral("https://127.0.0.1:9/authorize?a=1")), cancel);
    // Copied because the listener stops after a hit, a cancel or the time limit, and the tests
    // then still need the number to probe the closed port. Zero means nothing was listening.
    port = transport.listener() ? transport.listener()->port() : 0;
    return future;
  }
  LoopbackTransport transport;
  QUrl opened;
  quint16 port = 0;
};

TEST_F(LoopbackTest, ListensOnBothLoopbacksAndAnswersOnlyTheRedirect) {
  const auto future = start();
  ASSERT_NE(port, 0);
  // The redirect names `localhost`, which a browser may resolve to either loopback address, so the
  // same port has to answer on both.
  EXPECT_EQ(QUrlQuery(opened).queryItemValue("redirect_uri"), QStringLiteral("http://localhost:%1").arg(port));
  EXPECT_EQ(QUrlQuery(opened).queryItemValue("a"), QStringLiteral("1"));
  EXPECT_TRUE(transport.listener()->onIpv6());
  // Other paths, and "/" without code or error: 404, empty, the wait goes on.
  for (const QByteArray target : {QByteArray("/favicon.ico"), QByteArray("/callback?code=x"), QByteArray("/?x=1")}) {
    SCOPED_TRACE(target.toStdString());
    const Answer answer = ask(QHostAddress::LocalHost, port, get(target));
    ASSERT_TRUE(answer.connected);
    EXPECT_TRUE(answer.bytes.startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(answer.bytes.contains("Cache-Control: no-store\r\n"));
    // The answer ends at the blank line after the headers, so the body is empty.
    EXPECT_TRUE(answer.bytes.endsWith("\r\n\r\n"));
    EXPECT_FALSE(future.isFinished());
  }
  // Not on other addresses of this machine (only the loopbacks).
  // The first hit, through IPv6: 200, the success page, the wait ends.
  const Answer hit = ask(QHostAddress::LocalHostIPv6, port, get("/?code=abc%20d&state=s+t"));
  ASSERT_TRUE(hit.connected);
  EXPECT_TRUE(hit.bytes.startsWith("HTTP/1.1 200"));
  EXPECT_TRUE(hit.bytes.contains("Content-Type: text/html; charset=utf-8\r\n"));
  EXPECT_TRUE(hit.bytes.contains("<html lang=\"nl\">"));
  EXPECT_TRUE(hit.bytes.contains("Je bent aangemeld"));
  ASSERT_TRUE(folvane::test::waitFor(future));
  EXPECT_EQ(future.result().parameters.value("code"), QStringLiteral("abc d"));
  EXPECT_EQ(future.result().parameters.value("state"), QStringLiteral("s t"));
  EXPECT_EQ(future.result().redirectUri, QStringLiteral("http://localhost:%1").arg(port));
  // After the first hit new connections are refused, on both addresses.
  folvane::test::settle();
  EXPECT_FALSE(ask(QHostAddress::LocalHost, port, get("/?code=2")).connected);
  EXPECT_FALSE(ask(QHostAddress::LocalHostIPv6, port, get("/?code=2")).connected);
}

TEST_F(LoopbackTest, AnErrorRedirectGetsTheFailurePage) {
  const auto future = start();
  const Answer hit = ask(QHostAddress::LocalHost, port, get("/?error=access_denied&state=s"));
  // The status is 200 for an error as well; only the page text differs. The future also ends
  // normally, and the caller finds the refusal in the `error` parameter.
  EXPECT_TRUE(hit.bytes.startsWith("HTTP/1.1 200"));
  EXPECT_TRUE(hit.bytes.contains("Aanmelden is niet gelukt"));
  ASSERT_TRUE(folvane::test::waitFor(future));
  EXPECT_EQ(future.result().parameters.value("error"), QStringLiteral("access_denied"));
}

TEST_F(LoopbackTest, TheTimeLimitEndsTheWaitAndClosesBothListeners) {
  // Shortened to 300 ms, and set before `start` so that it holds for this wait.
  transport.setSignInLimit(300);
  auto future = start();
  ASSERT_TRUE(folvane::test::waitFor(future));
  try {
    // Rethrows the exception stored in the future, so the line after it is reached only when the
    // time limit gave no failure.
    future.waitForFinished();
    ADD_FAILURE() << "no failure";
  } catch (const AuthException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Aanmelden duurde te lang. Probeer het opnieuw."));
  }
  EXPECT_FALSE(ask(QHostAddress::LocalHost, port, get("/?code=1")).connected);
  EXPECT_FALSE(ask(QHostAddress::LocalHostIPv6, port, get("/?code=1")).connected);
}

TEST_F(LoopbackTest, OversizedOrIdleRequestsAreDropped) {
  const auto future = start();
  // The request is complete, with its closing blank line, so it is the 9000-byte code that gets it
  // dropped and not a missing end. No error page is sent.
  const Answer big = ask(QHostAddress::LocalHost, port, "GET /?code=" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(big.bytes.isEmpty());
  EXPECT_FALSE(future.isFinished());
  transport.listener()->setIdleLimit(200);
  QTcpSocket idle;
  idle.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(folvane::test::spinUntil([&] { return idle.state() == QAbstractSocket::ConnectedState; }));
  // Stops in the middle of the request line. The listener cannot answer this and must close the
  // connection itself once the 200 ms idle limit has passed.
  idle.write("GET /?co");
  EXPECT_TRUE(folvane::test::spinUntil([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 3000));
  // A dropped connection does not use up the wait: the real redirect can still come.
  EXPECT_FALSE(future.isFinished());
}

TEST(LoopbackListener, WorksOnIpv4AloneWhenTheIpv6PortIsTaken) {
  QTcpServer squatter;
  // Port 0 lets the system choose a free one, which is then taken on IPv6 only. The listener gets
  // the same number and has to keep it on IPv4, without moving to another port.
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHostIPv6, 0));
  LoopbackListener listener;
  ASSERT_TRUE(listener.listen(squatter.serverPort()));
  EXPECT_EQ(listener.port(), squatter.serverPort());
  EXPECT_FALSE(listener.onIpv6());
  QMap<QString, QString> received;
  QObject::connect(&listener, &LoopbackListener::hit, [&](const QMap<QString, QString>& p) { received = p; });
  const Answer hit = ask(QHostAddress::LocalHost, listener.port(), get("/?code=4&state=z"));
  EXPECT_TRUE(hit.bytes.startsWith("HTTP/1.1 200"));
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received.value("code"), QStringLiteral("4"));
}

TEST_F(LoopbackTest, CancelYieldsNoParameters) {
  auto cancel = std::make_shared<CancelSignal>();
  const auto future = start(cancel);
  cancel->fire();
  ASSERT_TRUE(folvane::test::waitFor(future));
  // A cancel ends the future normally with an empty map, unlike the time limit, which throws.
  // Callers tell the two apart that way.
  EXPECT_TRUE(future.result().parameters.isEmpty());
  EXPECT_FALSE(ask(QHostAddress::LocalHost, port, get("/?code=1")).connected);
}

TEST(TokenForm, EncodedAsAQueryWithPlusForSpace) {
  // Names and values are both encoded, in the order given. A space becomes `+`, so a literal plus
  // must become `%2B`: "c=d+e" turns into `c%3Dd%2Be` and cannot be read back as "c=d e".
  EXPECT_EQ(LoopbackTransport::encodeForm({{"scope", "openid profile api://x/Envelopes.Send"}, {"a&b", "c=d+e"}}),
            QByteArray("scope=openid+profile+api%3A%2F%2Fx%2FEnvelopes.Send&a%26b=c%3Dd%2Be"));
}

}  // namespace
}  // namespace folvane::app
