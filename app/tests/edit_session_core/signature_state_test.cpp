// The editing session on the real core: taking a document's signatures off,
// putting them back, and adopting a signed copy, with the lock and signature
// state the session and the engine then agree on.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "bridge/bridge_error.h"
#include "bridge/core_lib.h"
#include "core/edit_session/edit_session.h"
#include "fixtures/pdf_fixtures.h"
#include "support/qt_app.h"
#include "support/real_core.h"
#include "support/real_core_document.h"

namespace folvane::test {
namespace {

using app::EditSession;
using app::PdfDocument;
using app::PdfLock;

// The QByteArray constructor copies the data, so the result stays valid after the given bytes are
// gone.
QByteArray bytesOf(const bridge::Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

class RealCoreSession : public ::testing::Test {
 protected:
  // A fatal failure or skip inside startEngine() only leaves that function, so the flags are
  // checked here before the setup goes on.
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
  }

  std::shared_ptr<PdfDocument> open(const QString& name, const bridge::Bytes& bytes) {
    return openWritten(dir_, name, bytesOf(bytes));
  }

  // Makes page 0 visible, requests it and spins the event loop until its image is current. A
  // timeout is recorded as a failure but does not stop the test: whatever the cache then holds is
  // returned.
  static QImage render(PdfDocument& doc) {
    doc.pages()->setVisiblePages({0});
    doc.pages()->request(0, 384);
    EXPECT_TRUE(spinUntil([&] { return doc.pages()->isCurrent(0); }, kEngineTimeoutMs));
    return doc.pages()->cachedImage(0);
  }

  QTemporaryDir dir_;
};

bridge::Bytes signedPdf(const std::string& text) {
  PdfRecipe recipe;
  recipe.text = text;
  recipe.signature = SignatureField::merged;
  return make_pdf(recipe);
}

// Walks one signed document from sealed to unlocked and back to sealed. The two refused restores
// in between must leave the engine's lock as it was.
TEST_F(RealCoreSession, RemoveAndRestoreSignatures) {
  auto doc = open("ondertekend.pdf", signedPdf("Getekend"));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  ASSERT_EQ(doc->lockLevel(), PdfLock::sealed);
  EXPECT_TRUE(session.digitallySigned());
  EXPECT_TRUE(session.canRemoveSignatures());
  EXPECT_FALSE(session.canEdit());
  EXPECT_EQ(session.toolLock(), PdfLock::none) << "the tools show while the signature may come off";

  session.removeSignatures();
  EXPECT_EQ(doc->lockLevel(), PdfLock::none);
  // The lock is read twice, from the document object and from the engine by handle, so a state
  // updated on one side only makes the test fail.
  EXPECT_EQ(app::api::pdfLockLevel(doc->handle()), PdfLock::none);
  EXPECT_TRUE(session.signaturesRemoved());
  EXPECT_TRUE(app::api::pdfSignatureState(doc->handle()).removed);
  EXPECT_TRUE(session.canEdit());

  // Refused while something is pending or a save runs.
  session.armMark(static_cast<int>(app::MarkKind::check));
  // The placed mark is the pending change that must block the restore. An empty id would mean
  // nothing was placed, and the refusal below would prove nothing.
  const QString mark = session.placeArmedAt(0, 0.5, 0.5);
  ASSERT_FALSE(mark.isEmpty());
  session.restoreSignatures();
  EXPECT_EQ(app::api::pdfLockLevel(doc->handle()), PdfLock::none);
  // With the mark gone again, the busy flag is the reason left for the second refusal.
  session.remove(mark);
  session.setBusy(true);
  session.restoreSignatures();
  EXPECT_EQ(app::api::pdfLockLevel(doc->handle()), PdfLock::none);
  EXPECT_TRUE(session.signaturesRemoved());
  session.setBusy(false);

  // Nothing is pending and no save runs, so the same call that was refused twice now has to
  // succeed.
  session.restoreSignatures();
  EXPECT_EQ(doc->lockLevel(), PdfLock::sealed);
  EXPECT_EQ(app::api::pdfLockLevel(doc->handle()), PdfLock::sealed);
  EXPECT_TRUE(session.digitallySigned());
  EXPECT_FALSE(app::api::pdfSignatureState(doc->handle()).removed);
  // The check mark was armed while the document was open for editing. No tool may stay armed once
  // the document is sealed again.
  EXPECT_FALSE(session.isArmed());
  doc->close();
}

// Adopts signed bytes into a session on an unsigned draft. The same bytes, opened separately as a
// reference document, supply the image the draft's page must show afterwards.
TEST_F(RealCoreSession, AdoptingASignedCopyShowsTheCopy) {
  PdfRecipe draft;
  draft.text = "Concept";
  auto doc = open("concept.pdf", make_pdf(draft));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  ASSERT_EQ(doc->lockLevel(), PdfLock::none);
  EXPECT_FALSE(session.digitallySigned());
  // Rendering before the adoption also leaves an image of the draft in the page cache, so the last
  // comparison fails if that old image is still served.
  const QImage before = render(*doc);

  const bridge::Bytes copy = signedPdf("Definitief ondertekend");
  auto reference = open("kopie.pdf", copy);
  ASSERT_TRUE(reference);
  const QImage expected = render(*reference);
  // Were the two images equal, the final comparison would pass even if the page had never changed.
  ASSERT_NE(before, expected) << "the copy must read differently";

  // Asks for the draft's page text before the adoption, so that the hasCachedText check below
  // covers text belonging to the old content.
  session.textItems(0);
  QFuture<void> adopted = session.adoptSignatures(bytesOf(copy));
  // Waiting only shows that the future finished in time; whether the adoption failed is asked
  // separately on the next line.
  ASSERT_TRUE(waitFor(adopted, kEngineTimeoutMs));
  ASSERT_FALSE(failureOf(adopted));
  EXPECT_EQ(doc->lockLevel(), PdfLock::sealed);
  EXPECT_TRUE(session.digitallySigned());
  EXPECT_EQ(doc->signatureState().signatures.size(), 1u);
  EXPECT_FALSE(session.canEdit());
  EXPECT_FALSE(session.hasCachedText(0));
  EXPECT_EQ(render(*doc), expected) << "the page renders the signed copy";
  reference->close();
  doc->close();
}

}  // namespace
}  // namespace folvane::test
