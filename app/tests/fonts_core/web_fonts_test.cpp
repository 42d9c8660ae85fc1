// Downloads from a fake web font service into the user font folder, with the
// real core's font index: style sheets per style, font files written only
// when whole and a font, nothing for refused answers, and TLS that is
// always verified.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <mutex>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/fonts/font_names.h"
#include "core/fonts/font_service.h"
#include "core/fonts/web_font_client.h"
#include "support/fake_web_fonts.h"
#include "support/real_core.h"
#include "support/test_services.h"

namespace folvane::app {
namespace {

using folvane::test::waitFor;
using test::FakeHttpsServer;
using test::FakeWebFonts;
using test::FileFault;
using test::RecordedRequest;
using test::ScriptedResponse;
using test::TestServicesFile;

constexpr int kNetworkTimeoutMs = 30000;

class WebFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folvane::test::startCore();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server_.listen());
    services_ = std::make_unique<TestServicesFile>(QMap<QString, QString>{{"webFonts", server_.origin()}});
    service_ = std::make_unique<FontService>(FontService::Core::bridge(), folder());
  }

  QString folder() const { return dir_.filePath(QStringLiteral("fonts")); }
  QStringList filesInFolder() const {
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  template <class T>
  std::pair<std::optional<T>, QString> outcome(QFuture<T> future) {
    EXPECT_TRUE(waitFor(future, kNetworkTimeoutMs));
    if (const auto failure = failureOf(future)) return {std::nullopt, failureText(failure)};
    return {future.result(), QString()};
  }

  QTemporaryDir dir_;
  FakeHttpsServer server_;
  FakeWebFonts fake_{server_};
  std::unique_ptr<TestServicesFile> services_;
  std::unique_ptr<FontService> service_;
};

TEST_F(WebFontsTest, DownloadWritesTheFourStylesAndFindsTheAskedOne) {
  fake_.offer(QStringLiteral("Folvane Proef"));
  const auto [found, error] = outcome(service_->download(QStringLiteral("Folvane Proef"), true, false));
  ASSERT_EQ(error, QString());
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->path, QDir(folder()).filePath(QStringLiteral("FolvaneProef-Bold.ttf")));
  EXPECT_EQ((*found)->family, "Folvane Proef");
  EXPECT_EQ((*found)->origin, FontOrigin::downloaded);
  EXPECT_EQ(filesInFolder(), QStringList({"FolvaneProef-Bold.ttf", "FolvaneProef-BoldItalic.ttf",
                                          "FolvaneProef-Italic.ttf", "FolvaneProef-Regular.ttf"}));

  // Four style sheets in the order regular, bold, italic, bold italic, each
  // asked with the family as a query component.
  QStringList sheets;
  for (const RecordedRequest& r : fake_.sheetRequests()) sheets << QString::fromUtf8(r.raw.left(r.raw.indexOf(" HTTP/")));
  EXPECT_EQ(sheets, QStringList({"GET /css2?family=Folvane+Proef:ital,wght@0,400",
                                 "GET /css2?family=Folvane+Proef:ital,wght@0,700",
                                 "GET /css2?family=Folvane+Proef:ital,wght@1,400",
                                 "GET /css2?family=Folvane+Proef:ital,wght@1,700"}));
  EXPECT_EQ(fake_.fileRequests().size(), 4);

  // Files present are never fetched again.
  server_.clearRequests();
  const auto [again, againError] = outcome(service_->download(QStringLiteral("Folvane Proef"), false, true));
  ASSERT_EQ(againError, QString());
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->path, QDir(folder()).filePath(QStringLiteral("FolvaneProef-Italic.ttf")));
  EXPECT_EQ(fake_.sheetRequests().size(), 4);
  EXPECT_TRUE(fake_.fileRequests().isEmpty());
}

TEST_F(WebFontsTest, RefusedAnswersWriteNothing) {
  fake_.offer(QStringLiteral("Folvane Gat"), FileFault::italicMissing);
  const auto [found, error] = outcome(service_->download(QStringLiteral("Folvane Gat"), false, false));
  ASSERT_EQ(error, QString());
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->origin, FontOrigin::downloaded);
  EXPECT_EQ(filesInFolder(),
            QStringList({"FolvaneGat-Bold.ttf", "FolvaneGat-BoldItalic.ttf", "FolvaneGat-Regular.ttf"}));

  // A family the service does not offer (400): only the four style sheets.
  server_.clearRequests();
  const auto [unknown, unknownError] = outcome(service_->download(QStringLiteral("Folvane Onbekend"), false, false));
  EXPECT_EQ(unknownError, QString());
  EXPECT_EQ(fake_.sheetRequests().size(), 4);
  EXPECT_TRUE(fake_.fileRequests().isEmpty());
  EXPECT_EQ(filesInFolder().size(), 3);
  const auto [offered, offeredError] = outcome(service_->availableOnGoogle(QStringLiteral("Folvane Onbekend")));
  EXPECT_EQ(offered, std::optional<bool>(false));
}

TEST_F(WebFontsTest, BrokenDownloadsLeaveNoFileAndFailInDutch) {
  const struct {
    const char* family;
    FileFault fault;
    QStringList kept;          // files left in the folder
    const char* errorContains;
  } cases[] = {
      {"Folvane Half", FileFault::boldCutHalfway, {"FolvaneHalf-Regular.ttf"}, "downloaden mislukt"},
      {"Folvane Html", FileFault::regularIsHtml, {}, "het gedownloade bestand is geen lettertype"},
  };
  for (const auto& c : cases) {
    const QString family = QString::fromLatin1(c.family);
    fake_.offer(family, c.fault);
    const auto [found, error] = outcome(service_->download(family, false, false));
    EXPECT_FALSE(found) << c.family;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorContains))) << c.family << ": " << error.toStdString();
    QStringList kept;
    for (const QString& file : filesInFolder()) {
      if (file.startsWith(QString(family).remove(u' '))) kept << file;
    }
    EXPECT_EQ(kept, c.kept) << c.family;
  }
  // No temporary or partial file stays behind.
  for (const QString& file : filesInFolder()) EXPECT_TRUE(file.endsWith(QStringLiteral(".ttf"))) << file.toStdString();
}

// Debug lines written while a test runs.
class DebugLines {
 public:
  DebugLines() {
    lines().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      std::lock_guard lock(mutex());
      lines() << text;
    });
  }
  ~DebugLines() { qInstallMessageHandler(previous_); }
  static QStringList taken() {
    std::lock_guard lock(mutex());
    return lines();
  }

 private:
  static QStringList& lines() {
    static QStringList list;
    return list;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  QtMessageHandler previous_ = nullptr;
};

TEST_F(WebFontsTest, UnverifiedServersAndClosedPortsOfferNothing) {
  fake_.offer(QStringLiteral("Folvane Proef"));
  {
    TestServicesFile untrusted(QMap<QString, QString>{{"webFonts", server_.origin()}}, false);
    const auto [offered, error] = outcome(service_->availableOnGoogle(QStringLiteral("Folvane Proef")));
    EXPECT_EQ(offered, std::optional<bool>(false));
    EXPECT_TRUE(fake_.sheetRequests().isEmpty());
    EXPECT_GT(server_.handshakeFailures(), 0);
  }
  {
    // A certificate from the trusted CA, for another host.
    const auto& certificates = test::TestCertificates::shared();
    const QString folder = QFileInfo(certificates.caPath()).absolutePath();
    QFile ext(QDir(folder).filePath(QStringLiteral("other.ext")));
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=DNS:fonts.other.example\nextendedKeyUsage=serverAuth\n");
    ext.close();
    ASSERT_TRUE(certificates.openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out",
                                      "other.csr", "-subj", "/CN=fonts.other.example"}));
    ASSERT_TRUE(certificates.openssl({"x509", "-req", "-in", "other.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                      "-CAcreateserial", "-out", "other.pem", "-days", "3", "-extfile", "other.ext"}));
    QFile keyFile(QDir(folder).filePath(QStringLiteral("other.key")));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    FakeHttpsServer other(QSslCertificate::fromPath(QDir(folder).filePath(QStringLiteral("other.pem"))).value(0),
                          QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey));
    FakeWebFonts otherFonts(other);
    otherFonts.offer(QStringLiteral("Folvane Proef"));
    ASSERT_TRUE(other.listen());
    TestServicesFile elsewhere(QMap<QString, QString>{{"webFonts", other.origin()}});
    const auto [offered, error] = outcome(service_->availableOnGoogle(QStringLiteral("Folvane Proef")));
    EXPECT_EQ(offered, std::optional<bool>(false));
    EXPECT_TRUE(otherFonts.sheetRequests().isEmpty());
  }
  {
    // A port nobody listens on: the empty list and the debug line.
    FakeHttpsServer closed;
    ASSERT_TRUE(closed.listen());
    const QString origin = closed.origin();
    closed.close();
    TestServicesFile gone(QMap<QString, QString>{{"webFonts", origin}});
    DebugLines debug;
    const auto [sources, error] = outcome(service_->cssUrls(QStringLiteral("Folvane Proef"), false, false));
    EXPECT_EQ(sources, std::optional<QStringList>(QStringList{}));
    bool said = false;
    for (const QString& line : DebugLines::taken()) said = said || line.startsWith(QStringLiteral("Google Fonts niet bereikbaar: "));
    EXPECT_TRUE(said) << DebugLines::taken().join(u'\n').toStdString();
  }
  // Trusted again: offered.
  const auto [offered, error] = outcome(service_->availableOnGoogle(QStringLiteral("Folvane Proef")));
  EXPECT_EQ(offered, std::optional<bool>(true));
}

// An empty address means the service is not set up: no family is offered,
// a download finds only what is already here, and no request leaves.
TEST_F(WebFontsTest, AnEmptyAddressAsksNoServer) {
  fake_.offer(QStringLiteral("Folvane Proef"));
  TestServicesFile notSetUp(QMap<QString, QString>{{"webFonts", QString()}});
  EXPECT_FALSE(FontService::webFontsSetUp());
  EXPECT_FALSE(fonts::WebFontClient().cssUrl(QStringLiteral("Folvane Proef"), false, false).isValid());
  const auto [offered, error] = outcome(service_->availableOnGoogle(QStringLiteral("Folvane Proef")));
  EXPECT_EQ(offered, std::optional<bool>(false));
  const auto [found, downloadError] = outcome(service_->download(QStringLiteral("Folvane Proef"), false, false));
  EXPECT_EQ(downloadError, QString());
  EXPECT_FALSE(found && *found);
  EXPECT_TRUE(server_.requests().isEmpty());
  EXPECT_TRUE(filesInFolder().isEmpty());
}

// Only an https address counts: an http one is taken as not set up, and no
// request goes out unencrypted.
TEST_F(WebFontsTest, AnHttpAddressIsNotSetUpAndAsksNoServer) {
  QTcpServer plain;
  ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
  int connections = 0;
  QObject::connect(&plain, &QTcpServer::newConnection, [&] { ++connections; });
  TestServicesFile http(QMap<QString, QString>{{"webFonts", QStringLiteral("http://127.0.0.1:%1").arg(plain.serverPort())}});
  EXPECT_FALSE(FontService::webFontsSetUp());
  const auto [offered, error] = outcome(service_->availableOnGoogle(QStringLiteral("Folvane Proef")));
  EXPECT_EQ(offered, std::optional<bool>(false));
  folvane::test::spinUntil([] { return false; }, 300);
  EXPECT_EQ(connections, 0);
}

// A style sheet that never ends (a byte now and then) is given up after the
// request's time limit as a whole: the empty list, and a debug line.
TEST_F(WebFontsTest, AStyleSheetThatTricklesEndsAtTheTimeLimit) {
  server_.enqueue(ScriptedResponse::endless("text/css", "/", 500));
  fonts::WebFontClient client(2000);
  DebugLines debug;
  const QFuture<QStringList> sources = client.cssUrls(QStringLiteral("Folvane Proef"), false, false);
  ASSERT_TRUE(waitFor(sources, kNetworkTimeoutMs)) << "no time limit";
  EXPECT_EQ(sources.result(), QStringList{});
  EXPECT_TRUE(DebugLines::taken().contains(QStringLiteral("Google Fonts niet bereikbaar: te traag")))
      << DebugLines::taken().join(u'\n').toStdString();
}

// A font file that never ends (a byte every second, so no transfer pause
// ever runs out) is given up after the download's time limit as a whole: a
// Dutch error, and nothing left in the folder.
TEST_F(WebFontsTest, AFontFileThatTricklesEndsAtTheTimeLimit) {
  server_.enqueue(ScriptedResponse::endless("font/ttf", "x", 1000));
  ASSERT_TRUE(QDir().mkpath(folder()));
  fonts::WebFontClient client(fonts::kStyleSheetWholeMs, 3000);
  const QString target = QDir(folder()).filePath(QStringLiteral("FolvaneTraag-Regular.ttf"));
  const auto [written, error] =
      outcome(client.fetchInto(server_.origin() + QStringLiteral("/traag.ttf"), folder(), target));
  EXPECT_FALSE(written);
  EXPECT_EQ(error, QStringLiteral("downloaden mislukt: het lettertype kwam te traag binnen"));
  EXPECT_EQ(server_.endlessAnswers(), 1);
  EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(u' ').toStdString();
}

}  // namespace
}  // namespace folvane::app
