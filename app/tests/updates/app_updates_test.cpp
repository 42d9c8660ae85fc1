// The update service against the fake update server: checks, the download
// and its checks, the guards, and the transport's redirects, answers and
// time limits. No installer starts on any failure and the temporary folder
// is empty afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QJsonArray>

#include "core/updates/update_error.h"
#include "update_server.h"

namespace folvane::test {
namespace {

using app::AppUpdates;
using app::UpdateError;

// The texts are compared literally, so a change of wording in the service has to be made here as
// well. This one covers failed answers and an oversized manifest; kNotVerified covers a manifest
// that arrived but was not accepted.
const QString kCheckFailed =
    QStringLiteral("Controleren op updates is niet gelukt. Controleer je internetverbinding en probeer opnieuw.");
const QString kNotVerified =
    QStringLiteral("Er is een update gevonden die niet kon worden geverifieerd. Die update is genegeerd.");
const QString kDamaged = QStringLiteral("De download is beschadigd. Probeer opnieuw.");
const QString kGeneral = QStringLiteral("Downloaden of installeren is niet gelukt. Probeer opnieuw.");

// Waits only for the end of the check. A failed check finishes normally too, and its outcome is
// read from the service afterwards.
void runCheck(AppUpdates& updates) { ASSERT_TRUE(waitFor(updates.check(), 20000)); }
void runInstall(AppUpdates& updates) {
  const QFuture<void> f = updates.install();
  ASSERT_TRUE(waitFor(f, 20000));
}

// A signed manifest padded with an ignored member to exactly `length` bytes.
QByteArray paddedManifest(const QByteArray& manifest, qsizetype length) {
  // The manifest must end in its closing brace. That brace is dropped and an empty member added, a
  // net gain of 9 bytes, and the filler goes in before the last two characters, between the
  // quotes. For 1,000 bytes and a length of 262,144: 999 + 10 = 1,009, then 261,135 times x.
  // `length` may not be smaller than the manifest plus 9. The member sits outside the signed
  // payload, so the signature still holds.
  QByteArray padded = manifest;
  padded.chop(1);
  padded += ",\"pad\":\"\"}";
  padded.insert(padded.size() - 2, QByteArray(length - padded.size(), 'x'));
  return padded;
}

TEST(UpdateCheck, OutcomesOfTheManifest) {
  struct Case {
    const char* name;
    // Changes a fresh server before the check; leaving it untouched gives the default offer,
    // 0.1.7, which is newer than the installed 0.1.6 build 7.
    std::function<void(UpdateServer&)> prepare;
    bool offer;
    QString error;
  };
  // Version goes before build: 0.1.6 build 8 is offered over build 7, but 0.1.5 build 99 is not.
  // The size limit is 256 × 1,024 = 262,144 bytes inclusive, and one byte more counts as a failed
  // check, not as a forgery. The forged cases announce higher versions, so that they cannot be
  // turned down merely for being old.
  const std::vector<Case> cases = {
      {"a newer version", [](UpdateServer&) {}, true, {}},
      {"the same version and build", [](UpdateServer& s) { s.offer("0.1.6", 7); }, false, {}},
      {"a higher build of the same version", [](UpdateServer& s) { s.offer("0.1.6", 8); }, true, {}},
      {"an older version: no downgrade", [](UpdateServer& s) { s.offer("0.1.5", 99); }, false, {}},
      {"262,144 bytes", [](UpdateServer& s) { s.manifest = paddedManifest(s.manifest, 262144); }, true, {}},
      {"262,145 bytes", [](UpdateServer& s) { s.manifest = paddedManifest(s.manifest, 262145); }, false, kCheckFailed},
      // A forged manifest is ignored and says so: another key, a signature
      // that does not match its payload, a download over plain HTTP.
      {"another key", [](UpdateServer& s) {
         // A complete and correctly signed manifest, but from a key pair the service does not
         // know.
         ManifestSigner other;
         s.manifest = other.signedManifest(ManifestSigner::json(ManifestSigner::release("0.2.0", 1, "https://x/", QString(64, u'a'), 5)));
       }, false, kNotVerified},
      {"a signature of another payload", [](UpdateServer& s) {
         // The right key signs the 0.2.0 payload, and the envelope then carries 0.3.0 with that
         // signature. Only checking the signature against the payload actually sent reveals this.
         const QByteArray payload = ManifestSigner::json(ManifestSigner::release("0.2.0", 1, "https://x/", QString(64, u'a'), 5));
         const QByteArray forged = ManifestSigner::json(ManifestSigner::release("0.3.0", 1, "https://x/", QString(64, u'a'), 5));
         s.manifest = ManifestSigner::envelope(forged, updateSigner().sign(payload));
       }, false, kNotVerified},
      {"a download over http", [](UpdateServer& s) {
         // Signed with the right key, so the signature is in order and the address alone must
         // cause the refusal.
         s.manifest = updateSigner().signedManifest(
             ManifestSigner::json(ManifestSigner::release("0.2.0", 1, "http://x/update", QString(64, u'a'), 5)));
       }, false, kNotVerified},
      {"404 for the manifest", [](UpdateServer& s) { s.server.enqueue(ScriptedResponse::text(404, "text/plain", "weg")); },
       false, kCheckFailed},
  };
  for (const Case& c : cases) {
    // A new server for each case, so that queued answers and recorded requests do not carry over.
    UpdateServer server;
    c.prepare(server);
    auto updates = server.service();
    int notifications = 0;
    // Connected before the check starts, so that its first signal is counted too. At least two are
    // expected, since bound screens have to learn of the start as well as of the outcome.
    QObject::connect(updates.get(), &AppUpdates::changed, [&] { ++notifications; });
    runCheck(*updates);
    EXPECT_EQ(updates->hasOffer(), c.offer) << c.name;
    EXPECT_EQ(updates->error(), c.error) << c.name;
    EXPECT_FALSE(updates->checking()) << c.name;
    EXPECT_GE(notifications, 2) << c.name;
    if (c.offer) {
      EXPECT_EQ(updates->offerNotes(), "Sneller zoeken.") << c.name;
    }
    // Stops here when nothing was asked, because the next line reads the first request.
    ASSERT_FALSE(server.server.requests().isEmpty()) << c.name;
    EXPECT_EQ(server.server.requests()[0].header("cache-control"), "no-cache") << c.name;
  }
}

TEST(UpdateCheck, AFailedCheckKeepsTheEarlierOfferAndChecksDoNotOverlap) {
  UpdateServer server;
  auto updates = server.service();
  const QFuture<void> first = updates->check();
  // Called while the first check is still under way: it must give a future that finishes, without
  // sending a second request.
  const QFuture<void> second = updates->check();
  ASSERT_TRUE(waitFor(first, 20000));
  ASSERT_TRUE(waitFor(second, 20000));
  EXPECT_EQ(server.requestsFor("/releases/latest.json"), 1);
  ASSERT_TRUE(updates->hasOffer());
  EXPECT_EQ(updates->offerVersion(), "0.1.7");
  // A queued answer is used once. The check right after this fails, and the one after that gets
  // the ordinary manifest again.
  server.server.enqueue(ScriptedResponse::text(500, "text/plain", "kapot"));
  runCheck(*updates);
  EXPECT_TRUE(updates->hasOffer());
  EXPECT_EQ(updates->error(), kCheckFailed);
  // The next good check clears the error.
  runCheck(*updates);
  EXPECT_EQ(updates->error(), QString());
}

TEST(UpdateCheck, ABuildWithoutAVersionIsNotConfigured) {
  UpdateServer server;
  app::AppUpdatesSettings settings;
  settings.transport = std::make_shared<app::HttpsUpdateTransport>();
  AppUpdates updates(std::move(settings));
  EXPECT_FALSE(updates.configured());
  // On a service that is not configured, start() must have no effect; an explicit check still
  // finishes, but with an error text that explains why.
  updates.start();
  EXPECT_FALSE(updates.started());
  runCheck(updates);
  EXPECT_EQ(updates.error(),
            "Deze installatie is nog niet ingesteld voor updates. Installeer een officiële release met updateconfiguratie.");
  // The program's own service in this default build is not set up either.
  EXPECT_FALSE(AppUpdates::instance().configured());
  EXPECT_EQ(AppUpdates::instance().currentVersionText(), QString());
}

// Install: the outcome for each kind of download.
TEST(UpdateInstall, DownloadOutcomes) {
  struct Case {
    const char* name;
    // Runs after the check, so the manifest has already been accepted and announces `installer`;
    // `served` replaces only what the download delivers.
    std::function<void(UpdateServer&)> prepare;
    QString error;  // empty: the installer started
  };
  // The changed byte leaves the length as announced, so only a check of the contents can notice
  // it. A file that is too long has a text of its own, while a short or altered one counts as
  // damaged.
  const std::vector<Case> cases = {
      {"the announced file", [](UpdateServer&) {}, {}},
      {"longer than announced", [](UpdateServer& s) { s.served = s.installer + QByteArray(70000, 'z'); },
       QStringLiteral("De download is groter dan verwacht.")},
      {"one byte short", [](UpdateServer& s) { s.served = s.installer.chopped(1); }, kDamaged},
      {"one byte changed", [](UpdateServer& s) { s.served = s.installer; s.served[17] = 'Q'; }, kDamaged},
      {"404 for the installer", [](UpdateServer& s) {
         // The handler takes over all paths, so it has to keep answering the manifest itself and
         // refuse the rest.
         s.server.setHandler([&s](const RecordedRequest& r) {
           return r.path == QLatin1String("/releases/latest.json") ? ScriptedResponse::json(200, s.manifest)
                                                                  : ScriptedResponse::text(404, "text/plain", "weg");
         });
       }, kGeneral},
  };
  for (const Case& c : cases) {
    UpdateServer server;
    server.installer = QByteArray(300000, 'i');
    // Called after the installer is replaced, so that the manifest announces the new 300,000
    // bytes.
    server.offer("0.1.7", 1);
    auto updates = server.service();
    runCheck(*updates);
    ASSERT_TRUE(updates->hasOffer()) << c.name;
    c.prepare(server);
    // The largest size the waiting file had at any change signal. In the case that is too long,
    // 370,000 bytes are on offer, yet no more than the announced 300,000 may ever be seen on disk.
    qint64 largest = 0;
    QList<double> progress;
    QObject::connect(updates.get(), &AppUpdates::changed, [&] {
      // Progress is empty when no download is running, so it is tested before it is read.
      if (updates->progress()) progress << *updates->progress();
      for (const QString& dir : server.leftInTemp()) {
        largest = std::max(largest, QFileInfo(QDir(server.temp.path()).filePath(dir + "/update")).size());
      }
    });
    runInstall(*updates);
    EXPECT_EQ(updates->error(), c.error) << c.name;
    EXPECT_LE(largest, server.installer.size()) << c.name;
    EXPECT_FALSE(progress.isEmpty()) << c.name;
    if (c.error.isEmpty()) {
      ASSERT_EQ(server.launched.size(), 1) << c.name;
      EXPECT_EQ(server.launched[0], server.installer) << c.name;
      // Installing stays true once the installer has started; only a failure or a refusal sets it
      // back.
      EXPECT_TRUE(updates->installing()) << c.name;
      EXPECT_EQ(progress.last(), 1.0) << c.name;
      // The private folder and the file: the user's alone, not through a link.
      const QFileInfo file(server.launchedFiles[0]);
      EXPECT_EQ(file.fileName(), "update");
      // lstat describes the path itself, where stat would follow a symbolic link and hide it. The
      // file must still exist after the start, so a successful install leaves its folder in place.
      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(file.absolutePath()).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      ASSERT_EQ(::lstat(QFile::encodeName(file.filePath()).constData(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_TRUE(server.launched.isEmpty()) << c.name;
      EXPECT_FALSE(updates->installing()) << c.name;
      // A negative value stands for no progress, so bound screens do not keep showing a
      // half-filled bar.
      EXPECT_LT(updates->progressValue(), 0) << c.name;
      // The offer survives a failure, so the user can try again without a new check.
      EXPECT_TRUE(updates->hasOffer()) << c.name;
      EXPECT_EQ(server.leftInTemp(), QStringList()) << c.name;
    }
  }
}

TEST(UpdateInstall, TwiceInARowDownloadsOnce) {
  UpdateServer server;
  auto updates = server.service();
  runCheck(*updates);
  const QFuture<void> first = updates->install();
  const QFuture<void> second = updates->install();
  // Tested before the event loop gets a chance to run: the second call returns an already finished
  // future instead of waiting for the first.
  EXPECT_TRUE(second.isFinished());
  ASSERT_TRUE(waitFor(first, 20000));
  EXPECT_EQ(server.requestsFor("/downloads/update"), 1);
  EXPECT_EQ(server.launched.size(), 1);
}

TEST(UpdateInstall, GuardsAreAskedLastAddedFirstAndANoStopsAll) {
  struct Case {
    const char* name;
    bool aSays, bSays;
    QStringList asked;
    bool started;
  };
  // The guards are added as A, B, so B is asked first. When B refuses, A is not asked at all; when
  // A refuses, B has already agreed.
  const Case cases[] = {
      {"both agree", true, true, {"B", "A"}, true},
      {"B says no", true, false, {"B"}, false},
      {"A says no", false, true, {"B", "A"}, false},
  };
  for (const Case& c : cases) {
    UpdateServer server;
    auto updates = server.service();
    runCheck(*updates);
    QStringList asked;
    updates->addGuard([&] { asked << "A"; return QtFuture::makeReadyFuture(c.aSays); });
    updates->addGuard([&] { asked << "B"; return QtFuture::makeReadyFuture(c.bSays); });
    // As the last one added, C would be asked first and would refuse, so any trace of it in
    // `asked` or a missing start shows that removeGuard failed.
    const auto removed = updates->addGuard([&] { asked << "C"; return QtFuture::makeReadyFuture(false); });
    updates->removeGuard(removed);
    runInstall(*updates);
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(server.launched.size(), c.started ? 1 : 0) << c.name;
    // A guard's refusal is a choice and not a failure, so no error text appears.
    EXPECT_EQ(updates->error(), QString()) << c.name;
    if (!c.started) {
      EXPECT_FALSE(updates->installing()) << c.name;
      EXPECT_TRUE(updates->hasOffer()) << c.name;
      EXPECT_EQ(server.leftInTemp(), QStringList()) << c.name;
    }
  }
}

TEST(UpdateInstall, AFileChangedWhileAGuardWaitsIsNotStarted) {
  UpdateServer server;
  auto updates = server.service();
  runCheck(*updates);
  // Keeps the guard's answer open, which holds the install between the finished download and the
  // start of the installer.
  QPromise<bool> answer;
  answer.start();
  bool asked = false;
  updates->addGuard([&] {
    asked = true;
    return answer.future();
  });
  const QFuture<void> install = updates->install();
  // Once the guard is asked the file is on disk, so this is the moment to alter it.
  ASSERT_TRUE(spinUntil([&] { return asked; }, 20000));
  // Meanwhile something rewrites the waiting installer (same length).
  const QStringList folders = server.leftInTemp();
  ASSERT_EQ(folders.size(), 1);
  QFile file(QDir(server.temp.path()).filePath(folders[0] + "/update"));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(3);
  file.write("X");
  file.close();
  // The guard says yes, so only a renewed check of the file after that answer can still stop the
  // start.
  answer.addResult(true);
  answer.finish();
  ASSERT_TRUE(waitFor(install, 20000));
  EXPECT_TRUE(server.launched.isEmpty());
  EXPECT_EQ(updates->error(), kDamaged);
  EXPECT_EQ(server.leftInTemp(), QStringList());
}

// The transport on its own: what a read of each answer gives.
struct ReadResult {
  QByteArray body;
  QString error;
};
// Each call uses a transport of its own. The body keeps the chunks that arrived before an error,
// so a failed read can still return part of an answer. Without the test authority the server's
// certificate is not accepted.
ReadResult readFrom(const QUrl& url, app::UpdateTimeouts timeouts = {}, bool trustTestCa = true) {
  app::HttpsUpdateTransport transport(trustTestCa ? QList{TestCertificates::shared().ca()} : QList<QSslCertificate>{},
                                      timeouts);
  ReadResult result;
  QFuture<void> read = transport.read(url, [&](const QByteArray& chunk) { result.body += chunk; });
  EXPECT_TRUE(waitFor(read, 20000));
  try {
    // The future has already ended; this call is here because it rethrows the exception stored in
    // it, which is how the error text is obtained.
    read.waitForFinished();
  } catch (const UpdateError& e) {
    result.error = e.text();
  }
  return result;
}

TEST(UpdateTransport, RedirectsAnswersAndTimeLimits) {
  FakeHttpsServer server;
  ASSERT_TRUE(server.listen());
  server.setHandler([&](const RecordedRequest& r) {
    const QString path = r.path;
    if (path.startsWith("/hop/")) {
      // The number is how many redirects are left: /hop/2 leads to /hop/1, then to /hop/0, which
      // answers. So /hop/N takes N redirects and N + 1 requests.
      const int left = path.mid(5).toInt();
      if (left == 0) return ScriptedResponse::text(200, "text/plain", "angekommen");
      return ScriptedResponse{302, {{"Location", QByteArray("/hop/") + QByteArray::number(left - 1)}}, {}};
    }
    if (path == "/to-http") return ScriptedResponse{301, {{"Location", "http://127.0.0.1:1/x"}}, {}};
    if (path == "/no-location") return ScriptedResponse{307, {}, {}};
    if (path == "/absolute") return ScriptedResponse{308, {{"Location", (server.origin() + "/hop/0").toLatin1()}}, {}};
    if (path == "/slow-head") return ScriptedResponse{200, {}, "laat", 3000};
    if (path == "/slow-body") {
      ScriptedResponse r = ScriptedResponse::text(200, "text/plain", QByteArray(1000, 'b'));
      // Sends 10 of the 1,000 promised bytes and then falls silent, unlike /slow-head, where the
      // answer as a whole comes late.
      r.stallAfter = 10;
      return r;
    }
    return ScriptedResponse::text(404, "text/plain", "weg");
  });
  const QString o = server.origin();
  // Far below the 3,000 of the slow head, so both stalled cases end quickly with their own
  // message.
  const app::UpdateTimeouts quick{1000, 500, 500};
  struct Case {
    const char* name;
    QString url;
    QByteArray body;
    QString error;
    app::UpdateTimeouts timeouts;
  };
  const Case cases[] = {
      {"five redirects", o + "/hop/5", "angekommen", {}, {}},
      {"a sixth redirect", o + "/hop/6", {}, "Te veel downloadverwijzingen.", {}},
      {"an absolute redirect", o + "/absolute", "angekommen", {}, {}},
      {"a redirect to http", o + "/to-http", {}, "Updates vereisen een HTTPS-adres.", {}},
      {"a redirect without Location", o + "/no-location", {}, "Downloadverwijzing ontbreekt.", {}},
      {"404", o + "/missing", {}, "Updateserver antwoordde met 404.", {}},
      {"plain http to start with", "http://127.0.0.1:1/x", {}, "Updates vereisen een HTTPS-adres.", {}},
      {"a stalled head", o + "/slow-head", {}, "De updateserver antwoordde niet op tijd.", quick},
      {"a stalled body", o + "/slow-body", {}, "De download kwam tot stilstand.", quick},
  };
  for (const Case& c : cases) {
    server.clearRequests();
    const ReadResult r = readFrom(QUrl(c.url), c.timeouts);
    EXPECT_EQ(r.error, c.error) << c.name;
    // The body is compared only on success, since a stalled read has already delivered its first
    // bytes.
    if (c.error.isEmpty()) {
      EXPECT_EQ(r.body, c.body) << c.name;
    }
    // Covers every hop of a redirect chain, not just the first request. An address refused before
    // connecting leaves the list empty.
    for (const RecordedRequest& request : server.requests()) {
      EXPECT_EQ(request.header("cache-control"), "no-cache") << c.name;
    }
  }
  // Five redirects are six requests; the sixth redirect is not followed.
  server.clearRequests();
  readFrom(QUrl(o + "/hop/6"));
  // The requests are /hop/6 down to /hop/1; the answer to /hop/1 would be the sixth redirect, so
  // /hop/0 is never asked for.
  EXPECT_EQ(server.requests().size(), 6);
  // A server whose certificate no trusted authority signed is refused.
  const ReadResult untrusted = readFrom(QUrl(o + "/hop/0"), {}, false);
  // Only the presence of an error is required, not its wording. The empty body shows that nothing
  // was passed on from a server that failed the certificate check.
  EXPECT_FALSE(untrusted.error.isEmpty());
  EXPECT_TRUE(untrusted.body.isEmpty());
}

}  // namespace
}  // namespace folvane::test
