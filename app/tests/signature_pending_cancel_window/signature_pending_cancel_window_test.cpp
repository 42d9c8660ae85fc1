// Cancelling a save in the program's window leaves the pending items
// pending: a saved ink signature (armed after the fake fingerprint's yes), a
// check mark and a typed text box are placed; "Opslaan als" with its file
// dialog cancelled, and Ctrl+S whose failed seal is answered "Annuleren",
// change neither the file nor the items: all three stay pending, can still be
// selected and removed, and Ctrl+Z brings a removed one back. The next save
// writes them.
#include "core/secure_store/secure_store.h"
#include "core/settings/settings_store.h"
#include "core/signatures/secure_vault.h"
#include "core/signatures/signature_forms.h"
#include "core/signatures/signature_store.h"
#include "flow_questions_core/question_probe.h"
#include "support/signature_window.h"

namespace folvane::app::test {
namespace {

using folvane::test::clickChoice;
using folvane::test::shownObject;

constexpr int kCoreTimeoutMs = 60000;

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SignaturePendingCancelWindow, ACancelledSaveLeavesEveryPendingItemPending) {
  SignatureWindow w;
  {
    SecureVault vault(std::make_shared<PlatformVaultKeyStore>(SecureStore::instance()));
    SignatureStore store(SettingsStore::folder, vault);
    ASSERT_TRUE(folvane::test::waitFor(store.load(), kCoreTimeoutMs));
    const auto paraaf = SignatureForms::fromRaw(QColor(20, 20, 120), QStringLiteral("Paraaf"),
                                                {{QPointF(2, 30), QPointF(40, 4), QPointF(80, 30), QPointF(120, 6)}}, 3);
    ASSERT_TRUE(paraaf.has_value());
    ASSERT_TRUE(folvane::test::waitFor(store.add(*paraaf), kCoreTimeoutMs));
  }
  const QString pdf = w.home.filePath("document.pdf");
  openDocument(w, pdf);
  if (HasFatalFailure()) return;
  const QByteArray original = fileBytes(pdf);
  QObject* state = w.item("viewer")->property("viewerState").value<QObject*>();
  QObject* session = state->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);
  QTest::qWait(400);  // the viewer's fade-in
  QQuickItem* page = w.item("pageImage-0");
  const auto pending = [&] { return session->property("pendingCount").toInt(); };

  // The saved signature: S, a tap on its card (the fake fingerprint says
  // yes), a click on the page; then back to reading.
  QTest::keyClick(w.window, Qt::Key_S);
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "sign"; }, 5000));
  ASSERT_TRUE(spinUntil([&] { return w.item("signPanelSlot") != nullptr; }, 5000)) << "no side panel";
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-card-0") != nullptr; }, kCoreTimeoutMs)) << "no saved signature";
  QTest::qWait(600);  // the panel slides in
  clickItem(w.window, w.item("sign-card-0"), QPointF(w.item("sign-card-0")->width() / 2, 30));
  ASSERT_TRUE(spinUntil([&] { return session->property("isArmed").toBool(); }, kCoreTimeoutMs)) << "nothing armed";
  QTest::mouseMove(w.window, pagePoint(page, 0.5, 0.2));
  QTest::qWait(50);
  QTest::mouseClick(w.window, Qt::LeftButton, Qt::NoModifier, pagePoint(page, 0.5, 0.25));
  ASSERT_TRUE(spinUntil([&] { return pending() == 1; }, 5000)) << "the signature was not placed";
  QTest::keyClick(w.window, Qt::Key_S);
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "read"; }, 5000));

  // A check mark.
  QMetaObject::invokeMethod(session, "armMark", Q_ARG(int, 0));
  QString mark;
  QMetaObject::invokeMethod(session, "placeArmedAt", Q_RETURN_ARG(QString, mark), Q_ARG(int, 0), Q_ARG(double, 0.5),
                            Q_ARG(double, 0.4));
  ASSERT_FALSE(mark.isEmpty());

  // A text box typed on an empty part of the page.
  QMetaObject::invokeMethod(session, "select", Q_ARG(QString, QString()));
  QTest::keyClick(w.window, Qt::Key_T);
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "text"; }, 5000));
  QTest::qWait(500);
  QTest::mouseMove(w.window, pagePoint(page, 0.3, 0.45));
  QTest::qWait(50);
  QTest::mouseClick(w.window, Qt::LeftButton, Qt::NoModifier, pagePoint(page, 0.3, 0.47));
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (field = w.item("placementTextField")) && field->hasActiveFocus(); }, 10000))
      << "no box editor";
  for (const QChar c : QStringLiteral("Nog te tekenen")) QTest::keyClick(w.window, c.toLatin1());
  ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == QStringLiteral("Nog te tekenen"); }));
  QTest::keyClick(w.window, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return w.item("placementTextField") == nullptr; })) << "typing goes on";
  ASSERT_EQ(pending(), 3);
  QObject* layer = objectNamed(w.window->contentItem(), QStringLiteral("placementLayerModel-0"));
  ASSERT_NE(layer, nullptr);
  const QStringList placed = layer->property("ids").toStringList();
  ASSERT_EQ(placed.size(), 3);

  // What must hold after each cancelled save.
  const auto unchanged = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(spinUntil([&] { return !session->property("busy").toBool(); }, kCoreTimeoutMs));
    QTest::qWait(300);
    EXPECT_EQ(pending(), 3);
    EXPECT_EQ(layer->property("ids").toStringList(), placed);
    EXPECT_TRUE(session->property("dirty").toBool());
    EXPECT_EQ(fileBytes(pdf), original);
  };

  // "Opslaan als": not locked yet, and the file dialog cancelled.
  QTest::keyClick(w.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealDialog") != nullptr; }, 10000)) << "no seal question";
  ASSERT_TRUE(clickChoice(w.window, "Nog niet vergrendelen"));
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealDialog") == nullptr; }));
  QObject* saveDialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (saveDialog = shownObject(w.window, "flowSaveDialog")) != nullptr; },
                        kCoreTimeoutMs))
      << "no file dialog";
  QMetaObject::invokeMethod(saveDialog, "reject");
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "flowSaveDialog") == nullptr; }));
  unchanged("file dialog cancelled");
  if (HasFatalFailure()) return;

  // Ctrl+S, locking asked; the seal fails (no signing server) and
  // "Annuleren" gives up.
  QTest::keyClick(w.window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealDialog") != nullptr; }, 10000)) << "no seal question";
  ASSERT_TRUE(clickChoice(w.window, "Vergrendelen en opslaan"));
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealFailedDialog") != nullptr; }, kCoreTimeoutMs))
      << "the seal did not fail";
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealDialog") == nullptr; }));
  ASSERT_TRUE(clickChoice(w.window, "Annuleren"));
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealFailedDialog") == nullptr; }));
  unchanged("failed seal given up");
  if (HasFatalFailure()) return;

  // Still pending items: the mark is selected, Delete removes it and Ctrl+Z
  // brings it back.
  QMetaObject::invokeMethod(session, "select", Q_ARG(QString, mark));
  ASSERT_EQ(session->property("selectedId").toString(), mark);
  QTest::keyClick(w.window, Qt::Key_Delete);
  ASSERT_TRUE(spinUntil([&] { return pending() == 2; })) << "Delete removed nothing";
  QTest::keyClick(w.window, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return pending() == 3; })) << "Ctrl+Z brought nothing back";

  // The next save, not locked, writes all three.
  QTest::keyClick(w.window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownObject(w.window, "sealDialog") != nullptr; }, 10000));
  ASSERT_TRUE(clickChoice(w.window, "Nog niet vergrendelen"));
  ASSERT_TRUE(spinUntil([&] { return !session->property("dirty").toBool() && !session->property("busy").toBool(); },
                        kCoreTimeoutMs))
      << "Ctrl+S did not save";
  EXPECT_EQ(pending(), 0);
  EXPECT_NE(fileBytes(pdf), original);
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Nog te tekenen")));
}

}  // namespace
}  // namespace folvane::app::test
