// A signed invoice in the program's window: the signature taken off with
// "Handtekening eraf en bewerken", a check mark placed, Ctrl+S and "Toch
// overschrijven". The file then holds no signature (pdfsig), and nothing in
// the window offers to put it back or shows the document as signed: no
// restore button, no chip, no signature banner.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "flow_questions_core/question_probe.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/signed_invoice.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

TEST(SignatureRemovedSaveWindow, AfterOverwritingNoSignatureIsShownOrOfferedBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const InvoiceSigners signers(dir.path());
  const QString db = dir.filePath(QStringLiteral("nssdb"));
  const QString path = dir.filePath(QStringLiteral("factuur.pdf"));
  for (const QString& problem :
       {signers.makeInvoice(), InvoiceSigners::makeDatabase(db),
        signers.addOwnCertificate(db, QStringLiteral("anna"), QStringLiteral("CN=Anna Smit"), QStringLiteral("u,u,u")),
        signers.sign(db, QStringLiteral("anna"), path)}) {
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  }
  ASSERT_TRUE(runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), path}).output.contains("Signature #1"));

  QTemporaryDir home;
  QQmlEngine engine;
  QString error;
  std::unique_ptr<QQuickWindow> window(openProgramWindow(engine, home, {path}, 1280, error));
  ASSERT_NE(window, nullptr) << error.toStdString();
  QQuickWindow* w = window.get();
  QQuickItem* unlock = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (unlock = shownItem(w, "unlockButton")) != nullptr; }, kCoreTimeoutMs))
      << "no unlock button";
  QObject* session =
      shownItem(w, "viewer")->property("viewerState").value<QObject*>()->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);
  QTest::qWait(350);  // the viewer's fade-in

  // Unlocked for editing: the restore button is offered while nothing changed.
  QMetaObject::invokeMethod(unlock, "clicked");
  ASSERT_TRUE(spinUntil([&] { return shownObject(w, "signatureDialog") != nullptr; }, 10000)) << "no signature dialog";
  ASSERT_TRUE(clickChoice(w, "Handtekening eraf en bewerken"));
  ASSERT_TRUE(spinUntil([&] { return shownObject(w, "signatureDialog") == nullptr; }, 5000)) << "the dialog stays";
  ASSERT_TRUE(spinUntil([&] { return session->property("signaturesRemoved").toBool(); }, 10000));
  ASSERT_TRUE(spinUntil([&] { return shownText(w, "restoreButton") == QStringLiteral("Handtekening terugzetten"); }))
      << "no restore button after unlocking";

  // A check mark, Ctrl+S, and the overwrite confirmed.
  QMetaObject::invokeMethod(session, "armMark", Q_ARG(int, 0));
  QString placed;
  QMetaObject::invokeMethod(session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0), Q_ARG(double, 0.5),
                            Q_ARG(double, 0.4));
  ASSERT_FALSE(placed.isEmpty());
  ASSERT_TRUE(spinUntil([&] { return session->property("dirty").toBool(); }));
  QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownObject(w, "overwriteSignedDialog") != nullptr; }, 10000))
      << "Ctrl+S did not ask before overwriting";
  ASSERT_TRUE(clickChoice(w, "Toch overschrijven"));
  ASSERT_TRUE(spinUntil([&] { return shownText(w, "viewerNotice") == QStringLiteral("Opgeslagen in factuur.pdf"); },
                        kCoreTimeoutMs))
      << shownText(w, "viewerNotice").toStdString();
  ASSERT_TRUE(spinUntil([&] { return !session->property("dirty").toBool() && !session->property("busy").toBool(); }));

  // The file has no signature left ...
  const QString verdict = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), path}).output;
  EXPECT_FALSE(verdict.contains("Signature #1")) << verdict.toStdString();
  EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).status, 0);

  // ... and the window neither offers it back nor shows one.
  QTest::qWait(500);
  EXPECT_EQ(shownItem(w, "restoreButton"), nullptr) << shownText(w, "restoreButton").toStdString();
  EXPECT_EQ(shownItem(w, "signatureBanner"), nullptr) << shownText(w, "signatureBanner").toStdString();
  EXPECT_EQ(shownItem(w, "signatureLockChip"), nullptr);
  EXPECT_FALSE(session->property("canRestoreSignatures").toBool());
  EXPECT_FALSE(session->property("signaturesRemoved").toBool());
  EXPECT_FALSE(session->property("digitallySigned").toBool());
  EXPECT_TRUE(session->property("canEdit").toBool());
}

}  // namespace
}  // namespace folvane::test
