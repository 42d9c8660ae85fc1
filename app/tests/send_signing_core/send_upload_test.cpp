// Sending for signing against the fake signing server, with the real core
// making the document's bytes: the exact manifest of the one upload, the
// document part with its pending edits, the refusals, and a double press.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>

#include "core/edit_session/edit_session.h"
#include "core/edit_session/text_placement.h"
#include "core/signing/field_editor_state.h"
#include "core/signing/send_for_signing_state.h"
#include "core/settings/settings_store.h"
#include "core/signing/signing_api.h"
#include "fixtures/pdf_fixtures.h"
#include "support/core_checks.h"
#include "support/fake_https_server.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace folvane::app {
// Hands out the session's own list of placements by reference, so that a test can append a pending
// edit without going through the editing tools.
struct EditSessionProbe {
  static QList<PlacementPtr>& placements(EditSession& s) { return s.placements_; }
};
}  // namespace folvane::app

namespace folvane::test {
namespace {

using app::FieldKind;
using app::SendForSigningState;
using app::SignerRole;

const QByteArray kEnvelopeJson =
    R"({"id":"e1","title":"Offerte","status":"sent","createdAt":"2026-03-28T09:00:00Z","signers":[)"
    R"({"id":"s1","order":1,"name":"Carla","email":"carla@bedrijf.nl","role":"copy","status":"pending"},)"
    R"({"id":"s2","order":2,"name":"Anna","email":"anna@bedrijf.nl","role":"signer","status":"pending"},)"
    R"({"id":"s3","order":3,"name":"Bram","email":"bram@bedrijf.nl","role":"signer","status":"pending"}]})";

// The day before summer time starts in the Netherlands, 10:00 local time.
app::MicroTime fixedNow() {
  return app::MicroTime(std::chrono::seconds(QDateTime::fromString(QStringLiteral("2026-03-28T09:00:00Z"),
                                                                   Qt::ISODate).toSecsSinceEpoch()));
}

// The manifest and the document of a recorded multipart upload.
QByteArray manifestOf(const QByteArray& body) {
  // The manifest is taken to be the first part of the body. Its text starts after the first blank
  // line, hence the 4 bytes of CRLF CRLF, and ends before the next line that begins with two
  // dashes.
  const qsizetype start = body.indexOf("\r\n\r\n") + 4;
  return body.mid(start, body.indexOf("\r\n--", start) - start);
}
QByteArray documentOf(const QByteArray& body) {
  // The document is found by its content type and has to be the last part. Its end is searched
  // from the back, because PDF bytes may themselves contain a line that starts with two dashes.
  const QByteArray marker = "Content-Type: application/pdf\r\n\r\n";
  const qsizetype start = body.indexOf(marker) + marker.size();
  return body.mid(start, body.lastIndexOf("\r\n--") - start);
}

class SendUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    // A failed assertion or a skip inside startEngine() ends that function alone, so SetUp has to
    // stop here itself.
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(app::test::TestCertificates::shared().ok());
    ASSERT_TRUE(server.listen());
    // Written after listen(), because the file has to name the origin the server really got; hence
    // the optional.
    services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), server.origin()}});
    PdfRecipe recipe;
    recipe.pages = 2;
    doc = openWritten(dir, QStringLiteral("offerte.pdf"), [&] {
      const auto bytes = make_pdf(recipe);
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }());
    ASSERT_TRUE(doc);
    session = std::make_unique<app::EditSession>(doc.get(), false);
    // This edit exists in the session and not in the file on disk, so finding its text in the
    // upload proves that pending edits are sent.
    app::EditSessionProbe::placements(*session).append(std::make_shared<app::TextPlacement>(
        1, QRectF(0.1, 0.1, 0.6, 0.1), QStringLiteral("Nog niet bewaard"), 14, QColor(Qt::black), false, false,
        app::TextFont::helvetica()));
  }

  // The order matters: the state's bytes function holds a bare pointer to the session, and the
  // session got one to the document. The document is null when SetUp stopped early.
  void TearDown() override {
    state.reset();
    session.reset();
    if (doc) doc->close();
  }

  // A dialog for the open document; `token` answers the access token.
  void open(std::function<QFuture<std::optional<QString>>()> token = {}) {
    // Builds the state over the real API client, with the account granted and the clock fixed. The
    // bytes function calls saveBytes() when the state asks for the document, and not when the
    // dialog opens, so the session must live as long as the state.
    SendForSigningState::Services s;
    s.ensureAccess = [this](QObject*) {
      ++accessChecks;
      return QtFuture::makeReadyFuture(true);
    };
    s.accessToken = token ? token : [] { return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("tok"))); };
    s.apiFor = [](const app::SigningSettings& settings) { return settings.api(); };
    s.now = fixedNow;
    app::EditSession* held = session.get();
    state = std::make_unique<SendForSigningState>(
        SendForSigningState::Input{doc->name(), QStringLiteral("Offerte"), 2, [held] { return held->saveBytes(); }},
        app::SigningSettings::load(), s);
  }

  // A new state has one row, so two more make three. The spaces around Anna's name and before
  // Bram's address have to be gone in the manifest.
  void fillThreeRows() {
    state->add();
    state->add();
    const struct {
      const char* name;
      const char* email;
      SignerRole role;
    } rows[] = {{" Anna ", "anna@bedrijf.nl", SignerRole::signer},
                {"Bram", " bram@bedrijf.nl", SignerRole::signer},
                {"Carla", "carla@bedrijf.nl", SignerRole::copy}};
    for (int i = 0; i < 3; ++i) {
      state->row(i)->setName(QString::fromUtf8(rows[i].name));
      state->row(i)->setEmail(QString::fromUtf8(rows[i].email));
      state->setRole(i, static_cast<int>(rows[i].role));
    }
  }

  // Tells whether the attempt finished in time, not whether the server accepted it: a refused send
  // also returns true and leaves its text in state->error().
  bool send() { return waitFor(state->sendAttempt(), 30000); }

  QTemporaryDir dir;
  app::test::SettingsSandbox sandbox;
  app::test::FakeHttpsServer server;
  std::optional<app::test::TestServicesFile> services;
  std::shared_ptr<app::PdfDocument> doc;
  std::unique_ptr<app::EditSession> session;
  std::unique_ptr<SendForSigningState> state;
  int accessChecks = 0;
};

TEST_F(SendUpload, OneUploadWithTheExactManifestAndThePendingEdits) {
  open();
  fillThreeRows();
  state->setSequential(true);
  // The rows are now Carla, Anna, Bram. The copy counts as well, so Anna's signerIndex becomes 1
  // and Bram's 2.
  state->move(2, 0);  // Carla (a copy) first
  state->setMessage(QStringLiteral("  Graag voor vrijdag.  "));
  // Counted from the fixed clock: 28 March 09:00 UTC plus 30 times 24 hours is 27 April 09:00 UTC,
  // as the manifest must say. The change to summer time does not shift it; by the Dutch clock it
  // becomes 11:00 instead of 10:00.
  state->setExpiryDays(30);
  state->setReminderValue(7);
  // Places by clicks in the editor: Anna signs on page 1, Bram on page 2.
  app::FieldEditorState editor(doc->pageSizes(), {{state->row(1), QStringLiteral("Anna")}, {state->row(2), QStringLiteral("Bram")}},
                               {});
  editor.place(0, 0.5, 0.5);
  // This index counts the editor's own two signers, so 1 is Bram, although he is row 2 in the
  // dialog. Anna is current from the start.
  editor.setCurrentSigner(1);
  editor.place(1, 0.3, 0.8);
  editor.setKindValue(static_cast<int>(FieldKind::date));
  editor.place(1, 0.7, 0.8);
  ASSERT_TRUE(editor.done());
  state->setFields(editor.fields());
  QList<app::Envelope> sent;
  QObject::connect(state.get(), &SendForSigningState::sent, [&](const app::Envelope& e) { sent.append(e); });
  server.enqueue(app::test::ScriptedResponse::json(201, kEnvelopeJson));

  ASSERT_TRUE(send());
  EXPECT_EQ(state->error(), QString());
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].signerCount(), 2);
  ASSERT_EQ(server.requests().size(), 1);
  const app::test::RecordedRequest& r = server.requests()[0];
  EXPECT_EQ(r.path, QStringLiteral("/api/sign/v1/envelopes"));
  EXPECT_EQ(r.header("authorization"), "Bearer tok");

  const QByteArray pdf = documentOf(r.body);
  // The hash is taken over the bytes as received, so a match shows that the manifest describes
  // precisely the document that was sent.
  const QByteArray digest = QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex();
  const QByteArray manifest = manifestOf(r.body);
  // Compared as text up to the fields, so the order of the keys and the trimmed values count too.
  // Here order starts at 1, while signerIndex and page further down start at 0. The coordinates
  // are compared as numbers instead, with a margin of 0.0001.
  const QByteArray head =
      R"({"title":"Offerte","message":"Graag voor vrijdag.","signingOrder":"sequential","locale":"nl",)"
      R"("expiresAt":"2026-04-27T09:00:00.000Z","reminderIntervalDays":7,)"
      R"("document":{"name":"offerte.pdf","sha256":")" + digest + R"(","pageCount":2},"signers":[)"
      R"({"order":1,"name":"Carla","email":"carla@bedrijf.nl","role":"copy"},)"
      R"({"order":2,"name":"Anna","email":"anna@bedrijf.nl","role":"signer"},)"
      R"({"order":3,"name":"Bram","email":"bram@bedrijf.nl","role":"signer"}],"fields":[)";
  EXPECT_TRUE(manifest.startsWith(head)) << manifest.toStdString();
  const QJsonArray fields = QJsonDocument::fromJson(manifest)[QStringLiteral("fields")].toArray();
  ASSERT_EQ(fields.size(), 3);
  const struct {
    int signerIndex, page;
    const char* kind;
  } expected[] = {{1, 0, "signature"}, {2, 1, "signature"}, {2, 1, "date"}};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject f = fields[i].toObject();
    EXPECT_EQ(f[QStringLiteral("signerIndex")].toInt(), expected[i].signerIndex) << i;
    EXPECT_EQ(f[QStringLiteral("page")].toInt(), expected[i].page) << i;
    EXPECT_EQ(f[QStringLiteral("kind")].toString(), QLatin1String(expected[i].kind)) << i;
    EXPECT_NEAR(f[QStringLiteral("x")].toDouble(), editor.fields()[i].rect.left, 1e-4) << i;
    EXPECT_NEAR(f[QStringLiteral("y")].toDouble(), editor.fields()[i].rect.top, 1e-4) << i;
  }

  // The document part is the session's bytes with the text box not yet saved.
  QFile file(dir.filePath(QStringLiteral("verstuurd.pdf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  file.close();
  // Starts at a failing value, so the 0 expected below has to come from running qpdf.
  int code = -1;
  const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file.fileName()}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
  const QString text = run(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Nog niet bewaard"))) << text.toStdString();
  EXPECT_TRUE(session->dirty()) << "sending does not save";
}

TEST_F(SendUpload, FailuresKeepTheFormAndTheTypedAddress) {
  open();
  fillThreeRows();
  // 403: its own text; the form is usable again.
  server.enqueue(app::test::ScriptedResponse::json(403, R"({"title":"Forbidden","status":403})"));
  ASSERT_TRUE(send());
  EXPECT_EQ(state->error(),
            QStringLiteral("De Kestrow-server weigert: je account mag geen documenten laten ondertekenen."));
  EXPECT_FALSE(state->busy());
  // A server that is not the trusted one: the client's text, the section opens.
  state->setServer(QStringLiteral("https://elders.example/"));
  ASSERT_TRUE(send());
  EXPECT_TRUE(state->showServer());
  EXPECT_FALSE(state->error().isEmpty());
  EXPECT_EQ(server.requests().size(), 1);
  // The trusted address typed with spaces is stored although the upload fails.
  state->setServer(QStringLiteral("  ") + server.origin() + QStringLiteral("  "));
  server.enqueue(app::test::ScriptedResponse::json(500, R"({"title":"Kapot","status":500})"));
  ASSERT_TRUE(send());
  EXPECT_FALSE(state->error().isEmpty());
  EXPECT_FALSE(state->busy());
  // The stored value equals the plain origin: the spaces typed around the address are cut off
  // before it is saved.
  EXPECT_EQ(app::SettingsStore::read(QStringLiteral("kestrow.serverUrl")), server.origin());
}

TEST_F(SendUpload, ASecondPressDuringTheAccountCheckIsIgnored) {
  // The token comes a moment later; the second press falls in that wait.
  open([] {
    // Shared, because a QPromise cannot be copied and this one has to live until the timer fires,
    // after the function has returned.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QTimer::singleShot(300, [promise] {
      promise->addResult(std::optional<QString>(QStringLiteral("tok")));
      promise->finish();
    });
    return promise->future();
  });
  fillThreeRows();
  server.enqueue(app::test::ScriptedResponse::json(201, kEnvelopeJson));
  // A second answer stands ready, so that an unwanted second upload would be accepted and show up
  // in the count below.
  server.enqueue(app::test::ScriptedResponse::json(201, kEnvelopeJson));
  const QFuture<void> first = state->sendAttempt();
  // Both calls are made before the event loop runs again, so the token cannot have arrived when
  // the second one starts. An ignored press still gives a future that finishes, which the wait
  // below relies on.
  const QFuture<void> second = state->sendAttempt();
  EXPECT_FALSE(state->busy()) << "busy only once the account check has passed";
  ASSERT_TRUE(waitFor(first, 30000));
  ASSERT_TRUE(waitFor(second, 30000));
  settle();
  EXPECT_EQ(accessChecks, 1);
  EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
}  // namespace folvane::test
