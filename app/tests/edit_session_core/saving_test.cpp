// Saving, snapshots, metadata, page order and sealing of the editing session
// on the real core, checked with independent tools (qpdf, pdftotext, pdfinfo).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/text_placement.h"
#include "fixtures/pdf_fixtures.h"
#include "support/fake_https_server.h"
#include "support/qt_app.h"
#include "support/core_checks.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace folvane::app {
// Runs real editing sessions on documents opened in the engine and judges the outcome from outside
// the session: by command-line PDF tools, by rendering the reopened file, or by the core's own
// lock check. The fixture starts the engine and writes each document into a temporary directory,
// and tests slip placements straight into the session's private list through this probe. Session
// operations return futures whose failure is turned into a text, empty on success, so most steps
// compare with an empty string. For sealing, the signing service is a lambda with a prepared
// answer or a local HTTPS server.
struct EditSessionProbe {
  static QList<PlacementPtr>& placements(EditSession& s) { return s.placements_; }
};
}  // namespace folvane::app

namespace folvane::test {
namespace {

using app::EditSession;
using app::EditSessionProbe;
using app::PdfDocument;
using app::PdfLock;

// Makes a deep copy, so the result does not depend on how long the source bytes live.
QByteArray bytesOf(const bridge::Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A solid picture of one colour.
app::PickedImage solid(QRgb color) {
  // 8 x 8 pixels of four bytes each. The loop's 64 must equal width times height, or buffer and
  // dimensions disagree.
  app::PickedImage image;
  image.width = 8;
  image.height = 8;
  for (int i = 0; i < 64; ++i) {
    image.rgba.append(char(qRed(color)));
    image.rgba.append(char(qGreen(color)));
    image.rgba.append(char(qBlue(color)));
    // Fully opaque, so the page behind does not mix into the colour that the tests look for.
    image.rgba.append(char(0xFF));
  }
  return image;
}

// Each test gets its own instance, and with it a directory of its own that disappears afterwards.
class RealCoreSaving : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    // A fatal failure or skip inside startEngine only leaves that function, so SetUp has to look
    // for it and stop by itself.
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
  }

  std::shared_ptr<PdfDocument> open(const QString& name, const bridge::Bytes& bytes) {
    return openWritten(dir_, name, bytesOf(bytes));
  }

  // The colour at a point (page fractions) of page 0 of `handle`.
  static QColor probe(quint32 handle, QPointF at) {
    // Renders the whole page for one pixel. The index uses the width and height that came back,
    // not the ones asked for. For (0.7, 0.7) at 300 x 200 that is x 210, y 140 and byte (140 * 300
    // + 210) * 4 = 168840. Fractions must stay below 1, or the index runs past the row or the
    // buffer.
    auto rendered = app::api::pdfRenderPage(handle, 0, 300, 200);
    EXPECT_TRUE(waitFor(rendered, kEngineTimeoutMs));
    const app::PdfRendered r = rendered.result();
    const int x = int(at.x() * r.width);
    const int y = int(at.y() * r.height);
    const std::size_t i = (std::size_t(y) * r.width + std::size_t(x)) * 4;
    return QColor(r.pixels[i], r.pixels[i + 1], r.pixels[i + 2]);  // RGBA
  }

  // Appends behind the session's back: none of its editing methods run, so a test that needs the
  // changed flag sets it itself.
  static void place(EditSession& session, QList<app::PlacementPtr> items) {
    EditSessionProbe::placements(session).append(items);
  }

  QTemporaryDir dir_;
};

// Bytes encrypted with the permissions of a sealed document.
QByteArray sealedCopyOf(const bridge::Bytes& bytes) {
  QPDF pdf;
  // QPDF reads from this memory without copying it, so the bytes must stay alive until the writer
  // is done.
  pdf.processMemoryFile("zegel", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // The empty user password lets the file open without asking. Reading aloud and extracting text
  // are allowed; assembling, annotating, filling in forms and other changes are not; printing is
  // allowed in full.
  writer.setR6EncryptionParameters("", "eigenaar-test", true, true, false, false, false, false, qpdf_r3p_full, true);
  writer.write();
  // The buffer is available only after write has finished, and its content is copied out before it
  // goes.
  auto buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

// Builds nine items on page 0: a text, an image, a check mark, a drawn signature, three text
// fields and two checkboxes. The counts of fields and the image's place are relied on by the test
// that saves them.
QList<app::PlacementPtr> everyKind() {
  using namespace app;
  auto text = std::make_shared<TextPlacement>(0, QRectF(0.05, 0.05, 0.5, 0.2),
                                              QStringLiteral("Gemengde tekst die over regels loopt"), 12,
                                              QColor(Qt::black), false, false, TextFont::helvetica());
  // Wrapped and of mixed style at once, so the text is written in several pieces.
  text->wrapWidthPt = 120;
  QList<RunStyle> styles = text->charStyles();
  // The first eight characters are exactly the word "Gemengde".
  for (int i = 0; i < 8; ++i) styles[i].bold = true;
  text->setCharStyles(styles);
  auto image = std::make_shared<ImagePlacement>(0, QRectF(0.6, 0.6, 0.2, 0.2), solid(qRgb(220, 0, 0)));
  auto check = std::make_shared<InkPlacement>(0, QRectF(0.85, 0.1, 0.1, 0.1), builtinCheck());
  Signature drawn;
  drawn.id = QStringLiteral("sig-1");
  // Stroke points are fractions of the signature's own rectangle; this is a level line halfway
  // down.
  drawn.strokes = {{QPointF(0, 0.5), QPointF(1, 0.5)}};
  drawn.color = QColor(0, 0, 200);
  drawn.strokeWidth = 0.05;
  auto ink = std::make_shared<InkPlacement>(0, QRectF(0.1, 0.85, 0.3, 0.1), drawn);
  QList<PlacementPtr> items{text, image, check, ink};
  // Rows start at 0.30, 0.38 and 0.46 and are 0.06 high, leaving 0.02 between fields.
  for (int i = 0; i < 3; ++i) items.append(std::make_shared<TextFieldPlacement>(0, QRectF(0.05, 0.3 + 0.08 * i, 0.3, 0.06)));
  for (int i = 0; i < 2; ++i) {
    auto box = std::make_shared<CheckboxPlacement>(0, QRectF(0.4, 0.3 + 0.08 * i, 0.05, 0.06));
    // One box ticked and one not, so both states get written.
    box->checked = i == 0;
    items.append(box);
  }
  return items;
}

TEST_F(RealCoreSaving, EveryKindIsWrittenAndTheFileChecksOut) {
  PdfRecipe recipe;
  auto doc = open("alles.pdf", make_pdf(recipe));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  place(session, everyKind());
  EXPECT_EQ(failureTextOf(session.save()), QString());
  EXPECT_TRUE(session.placements().isEmpty());
  EXPECT_FALSE(session.dirty());
  // Starts at a value that fails the check, so only a real exit code of 0 passes.
  int code = -1;
  const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc->path()}, &code);
  // qpdf exits with another code for warnings as well as errors, so 0 means that it had nothing to
  // report.
  EXPECT_EQ(code, 0) << check.toStdString();
  const QString text = run(QStringLiteral("pdftotext"), {doc->path(), QStringLiteral("-")});
  // The first and last words are looked for separately, because the wrap breaks the sentence over
  // lines. One is bold and the other plain, so both styles are covered.
  EXPECT_TRUE(text.contains(QStringLiteral("Gemengde"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("loopt"))) << text.toStdString();
  const QString fields = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=acroform"), doc->path()});
  // Matches the three text fields and two checkboxes that everyKind adds; the image, text and ink
  // must not turn into fields.
  EXPECT_EQ(fields.count(QStringLiteral("\"fieldtype\": \"/Tx\"")), 3) << fields.toStdString();
  EXPECT_EQ(fields.count(QStringLiteral("\"fieldtype\": \"/Btn\"")), 2) << fields.toStdString();

  // Opened anew from disk, so the colour comes from what was written and not from the live
  // document.
  auto reopened = PdfDocument::openFile(doc->path());
  ASSERT_TRUE(waitFor(reopened, kEngineTimeoutMs));
  // The centre of the image's rectangle, which runs from 0.6 to 0.8 both ways.
  const QColor picture = probe(reopened.result()->handle(), QPointF(0.7, 0.7));
  EXPECT_GT(picture.red(), 180);
  EXPECT_LT(picture.green(), 60);
  reopened.result()->close();
}

// The same bytes with the first page turned a quarter (/Rotate 90).
QByteArray rotatedCopyOf(const bridge::Bytes& bytes) {
  QPDF pdf;
  pdf.processMemoryFile("gedraaid", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  QPDFObjectHandle page = pdf.getAllPages().at(0);
  // The handle refers to the page object inside the document, so the change needs no writing back
  // before the save.
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

// Placements on a page shown turned a quarter are given in the turned page's
// fractions: after saving and reopening each is drawn inside its own
// rectangle, none where the unturned page would put it.
TEST_F(RealCoreSaving, ItemsOnATurnedPageLandInTheirRectangles) {
  using namespace app;
  auto doc = openWritten(dir_, QStringLiteral("gedraaid.pdf"), rotatedCopyOf(make_pdf(PdfRecipe{})));
  ASSERT_TRUE(doc);
  // Text, image and ink each get a colour of their own, by which their pixels are told apart after
  // rendering.
  auto text = std::make_shared<TextPlacement>(0, QRectF(0.1, 0.05, 0.8, 0.1), QStringLiteral("Gedraaid blok"), 16,
                                              QColor(0, 0, 220), false, false, TextFont::helvetica());
  Signature drawn;
  drawn.id = QStringLiteral("sig-draai");
  // A cross, which reaches towards all four sides of its rectangle.
  drawn.strokes = {{QPointF(0.1, 0.5), QPointF(0.9, 0.5)}, {QPointF(0.5, 0.1), QPointF(0.5, 0.9)}};
  drawn.color = QColor(0, 170, 0);
  drawn.strokeWidth = 0.1;
  struct Case {
    const char* name;
    PlacementPtr item;
    // Loose limits, since edges blend with the page. Each test asks for one strong channel and two
    // weak ones, so white and the other items' colours do not match.
    bool (*is)(const QColor&);
  } cases[] = {
      {"text", text, [](const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }},
      {"image", std::make_shared<ImagePlacement>(0, QRectF(0.55, 0.7, 0.35, 0.2), solid(qRgb(220, 0, 0))),
       [](const QColor& c) { return c.red() > 180 && c.green() < 60 && c.blue() < 60; }},
      {"ink", std::make_shared<InkPlacement>(0, QRectF(0.1, 0.4, 0.3, 0.2), drawn),
       [](const QColor& c) { return c.green() > 120 && c.red() < 80 && c.blue() < 80; }},
  };
  EditSession session(doc.get(), false);
  for (const Case& c : cases) place(session, {c.item});
  // An assertion, as the file is of no use to the pixel checks if saving failed.
  ASSERT_EQ(failureTextOf(session.save()), QString());
  int code = -1;
  const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc->path()}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
  EXPECT_TRUE(run(QStringLiteral("pdftotext"), {doc->path(), QStringLiteral("-")}).contains(QStringLiteral("Gedraaid")));

  auto reopened = PdfDocument::openFile(doc->path());
  ASSERT_TRUE(waitFor(reopened, kEngineTimeoutMs));
  auto rendered = api::pdfRenderPage(reopened.result()->handle(), 0, 200, 300);  // shown 200 x 300
  ASSERT_TRUE(waitFor(rendered, kEngineTimeoutMs));
  const PdfRendered r = rendered.result();
  const auto pixel = [&r](int x, int y) {
    const std::size_t i = (std::size_t(y) * r.width + std::size_t(x)) * 4;
    return QColor(r.pixels[i], r.pixels[i + 1], r.pixels[i + 2]);
  };
  for (const Case& c : cases) {
    // The rectangle in pixels of the turned page. For the image that is left 110, top 210, 70 wide
    // and 60 high on 200 x 300.
    const QRect inside(int(c.item->rect.left() * r.width), int(c.item->rect.top() * r.height),
                       int(c.item->rect.width() * r.width), int(c.item->rect.height() * r.height));
    int in = 0, out = 0;
    for (int y = 0; y < int(r.height); ++y) {
      for (int x = 0; x < int(r.width); ++x) {
        // Every pixel of the page is looked at, and those in the item's colour are counted as
        // inside or outside. Four pixels of margin allow for rounding and soft edges.
        if (!c.is(pixel(x, y))) continue;
        (inside.adjusted(-4, -4, 4, 4).contains(x, y) ? in : out)++;
      }
    }
    // More than ten pixels, so a few stray ones do not pass for the item.
    EXPECT_GT(in, 10) << c.name << " not found in its rectangle";
    EXPECT_EQ(out, 0) << c.name << " drawn outside its rectangle";
  }
  reopened.result()->close();
}

TEST_F(RealCoreSaving, SealedSaveIsEncryptedAndLocksTheSession) {
  auto doc = open("slot.pdf", make_pdf(PdfRecipe{}));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  place(session, {std::make_shared<app::InkPlacement>(0, QRectF(0.5, 0.5, 0.1, 0.1), app::builtinCheck())});
  EXPECT_EQ(failureTextOf(session.save()), QString());
  // The plain save comes first to show that encryption is not applied by default, only by the
  // sealed save further down.
  EXPECT_TRUE(run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), doc->path()})
                  .contains(QStringLiteral("not encrypted")));
  // The first save left the session without changes, so it is marked as changed again ahead of the
  // sealed save.
  session.setChanged(true);
  EXPECT_EQ(failureTextOf(session.save(true)), QString());
  const QString encryption = run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), doc->path()});
  EXPECT_FALSE(encryption.contains(QStringLiteral("not encrypted"))) << encryption.toStdString();
  EXPECT_TRUE(encryption.contains(QStringLiteral("modify anything: not allowed"))) << encryption.toStdString();
  EXPECT_TRUE(encryption.contains(QStringLiteral("modify forms: not allowed"))) << encryption.toStdString();
  EXPECT_EQ(doc->lockLevel(), PdfLock::sealed);
  // Asked of the engine as well, because the document's own value above could have been set
  // without the engine agreeing.
  EXPECT_EQ(app::api::pdfLockLevel(doc->handle()), PdfLock::sealed);
  // The refusal arrives through the returned future, as a text for the user.
  EXPECT_EQ(failureTextOf(session.save()),
            QStringLiteral("Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd."));
}

TEST_F(RealCoreSaving, MetadataAndPageOrderReachTheFile) {
  PdfRecipe recipe;
  recipe.pages = 2;
  auto doc = open("twee.pdf", make_pdf(recipe));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  app::PdfMetadataEdit edit;
  edit.title = std::string("Jaarverslag");
  EXPECT_EQ(failureTextOf(session.setMetadata(edit)), QString());
  // The title is already updated on the open document, before anything is saved.
  EXPECT_EQ(doc->title(), QStringLiteral("Jaarverslag"));
  auto box = std::make_shared<app::ImagePlacement>(0, QRectF(0.6, 0.6, 0.2, 0.2), solid(qRgb(0, 0, 220)));
  place(session, {box});
  // The list gives the old page numbers in their new order. Old page 0 now stands at index 1, so
  // the image placed on it must move along to page 1.
  EXPECT_EQ(failureTextOf(session.reorderPages({1, 0})), QString());
  EXPECT_EQ(box->page, 1);
  EXPECT_EQ(failureTextOf(session.save()), QString());
  EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {doc->path()}).contains(QStringLiteral("Jaarverslag")));
  // The options -f 2 -l 2 limit the output to the second page, where the former first page should
  // now be.
  const QString second = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"),
                                                           QStringLiteral("-l"), QStringLiteral("2"), doc->path(),
                                                           QStringLiteral("-")});
  EXPECT_TRUE(second.contains(QStringLiteral("Hallo"))) << second.toStdString();
}

TEST_F(RealCoreSaving, SnapshotCopyHoldsThePendingWork) {
  auto doc = open("kopie.pdf", make_pdf(PdfRecipe{}));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  place(session, {std::make_shared<app::ImagePlacement>(0, QRectF(0.6, 0.6, 0.2, 0.2), solid(qRgb(220, 0, 0)))});
  // Taken while the image is still pending: the copy must show it without the session being saved.
  auto snap = session.snapshot();
  ASSERT_EQ(failureTextOf(snap), QString());
  app::DocSnapshot copy = snap.result();
  EXPECT_TRUE(copy.owned);
  // A handle of its own, so the work is drawn into a separate document and not into the live one.
  EXPECT_NE(copy.handle, doc->handle());
  EXPECT_GT(probe(copy.handle, QPointF(0.7, 0.7)).red(), 180);
  // The same point on the live page is still light. Under the red image its green would be close
  // to 0.
  EXPECT_GT(probe(doc->handle(), QPointF(0.7, 0.7)).green(), 200) << "the live page is unchanged";
  EXPECT_EQ(session.placements().size(), 1);
  // The test owns the copy, so it has to release it.
  copy.release();
}

TEST_F(RealCoreSaving, AFakeSealIsWrittenAndAdopted) {
  // The server's answer: the document signed, then locked against changes.
  PdfRecipe signedRecipe;
  signedRecipe.signature = SignatureField::merged;
  // Encryption comes after the signature field, giving a document that is both signed and locked.
  const QByteArray sealed = sealedCopyOf(make_pdf(signedRecipe));

  auto doc = open("te-verzegelen.pdf", make_pdf(PdfRecipe{}));
  ASSERT_TRUE(doc);
  EditSession::Services services = EditSession::Services::standard();
  QByteArray sent;
  // The answer is captured by value and the sent bytes by reference: the first must stay available
  // for the call, the second is read after it.
  services.serverSeal = [&sent, sealed](const QByteArray& bytes, const QString&, int) {
    sent = bytes;
    return app::readyFuture(sealed);
  };
  EditSession session(doc.get(), true, nullptr, services);
  EXPECT_EQ(failureTextOf(session.saveSealed()), QString());
  EXPECT_TRUE(sent.startsWith("%PDF"));
  QFile written(doc->path());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Byte for byte the server's answer. Writing the document out again would alter the bytes that a
  // signature covers.
  EXPECT_EQ(written.readAll(), sealed);
  EXPECT_EQ(doc->lockLevel(), PdfLock::sealed);
  EXPECT_FALSE(session.dirty());
  EXPECT_TRUE(session.digitallySigned());
  // The export is inspected separately, since it could be produced from the open document instead
  // of from the sealed file.
  auto exported = session.saveBytes();
  ASSERT_EQ(failureTextOf(exported), QString());
  auto info = app::api::pdfInspectLock(exported.result());
  ASSERT_EQ(failureTextOf(info), QString());
  EXPECT_TRUE(info.result().sealed) << "an export keeps the server's signature";
}

// The whole seal path on the real core: the session's saved bytes go to a fake
// signing server (trusted through the test-services file), its answer is the
// signed and locked fixture, and the core's own lock check reads it.
TEST_F(RealCoreSaving, SealedBytesComeFromTheSigningServerOnlyWithTheirDigest) {
  ASSERT_TRUE(app::test::TestCertificates::shared().ok());
  app::test::SettingsSandbox sandbox;
  app::test::FakeHttpsServer server;
  // The server must be listening before its origin goes into the services file on the next line.
  ASSERT_TRUE(server.listen());
  app::test::TestServicesFile services({{QStringLiteral("signingServer"), server.origin()}});

  PdfRecipe signedRecipe;
  signedRecipe.signature = SignatureField::merged;
  const QByteArray sealed = sealedCopyOf(make_pdf(signedRecipe));
  // The SHA-256 of the exact answer in hexadecimal, in the form the header carries it.
  const QByteArray digest = QCryptographicHash::hash(sealed, QCryptographicHash::Sha256).toHex();
  const struct {
    QByteArray header;
    QString failure;
  } cases[] = {
      {digest, QString()},
      {QCryptographicHash::hash(sealed + "x", QCryptographicHash::Sha256).toHex(),
       QStringLiteral("Het verzegelde document is onderweg veranderd of beschadigd (SHA-256 klopt niet).")},
  };
  for (const auto& c : cases) {
    auto doc = open("naar-de-server.pdf", make_pdf(PdfRecipe{}));
    ASSERT_TRUE(doc);
    QFile original(doc->path());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    // Closed here because the same QFile is opened again at the end to compare the content.
    original.close();

    // Both rows use one server, so old requests are cleared for the count below to concern this
    // row only.
    server.clearRequests();
    server.enqueue({200, {{"Content-Type", "application/pdf"}, {"X-Document-Sha256", c.header}}, sealed});
    EditSession session(doc.get(), false, nullptr, EditSession::Services::standard());
    auto future = session.sealedBytes();
    EXPECT_EQ(failureTextOf(future), c.failure);
    // Exactly one request, also when the digest is wrong: a mismatch is reported and not tried
    // again.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/api/sign/v1/seal"));
    // The blank line ends the headers of the form part, so the PDF must begin directly after it.
    EXPECT_TRUE(server.requests().first().body.contains("Content-Type: application/pdf\r\n\r\n%PDF-"));
    if (c.failure.isEmpty()) {
      // Only the matching row has a result to read; the other future ended in a failure.
      ASSERT_EQ(future.resultCount(), 1);
      EXPECT_EQ(future.result(), sealed);
      auto info = app::api::pdfInspectLock(future.result());
      ASSERT_EQ(failureTextOf(info), QString());
      EXPECT_TRUE(info.result().opened);
      EXPECT_TRUE(info.result().sealed);
      EXPECT_EQ(info.result().signatureCount, 1u);
    }
    // Only the bytes come back: the file and the open document stay as they were.
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    EXPECT_EQ(doc->lockLevel(), PdfLock::none);
    EXPECT_FALSE(session.digitallySigned());
    doc->close();
  }
}

// Feeds the session three answers it must refuse: no PDF at all, signed but not locked, and
// neither signed nor locked. The last one gets the message about the missing signature, so that is
// reported ahead of the missing lock.
TEST_F(RealCoreSaving, TheThreeSealAnswerTexts) {
  PdfRecipe signedRecipe;
  signedRecipe.signature = SignatureField::merged;
  struct Case {
    QByteArray answer;
    QString expected;
  } cases[] = {
      {QByteArray("geen pdf"), QStringLiteral("Het verzegelde document van de server is niet te openen.")},
      {bytesOf(make_pdf(signedRecipe)), QStringLiteral("De server gaf een document terug dat nog bewerkt kan worden.")},
      {bytesOf(make_pdf(PdfRecipe{})), QStringLiteral("De server gaf een document zonder digitale handtekening terug.")},
  };
  for (const Case& c : cases) {
    auto doc = open("zegel.pdf", make_pdf(PdfRecipe{}));
    ASSERT_TRUE(doc);
    EditSession::Services services = EditSession::Services::standard();
    const QByteArray answer = c.answer;
    // The lambda ignores what it is sent and holds its own copy of the answer, so it does not
    // depend on the table row.
    services.serverSeal = [answer](const QByteArray&, const QString&, int) { return app::readyFuture(answer); };
    EditSession session(doc.get(), false, nullptr, services);
    EXPECT_EQ(failureTextOf(session.saveSealed()), c.expected);
    // A refused answer must not be adopted, so the open document keeps its open lock.
    EXPECT_EQ(doc->lockLevel(), PdfLock::none);
    doc->close();
  }
}

}  // namespace
}  // namespace folvane::test
