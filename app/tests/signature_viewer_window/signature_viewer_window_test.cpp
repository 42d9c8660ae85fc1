// The signature library inside the viewer, with a library on disk written
// before the program starts: the sign tool in a wide window shows the
// library beside the pages, a tap on its card arms the saved signature (after
// the fake fingerprint's yes) and a click places it; the viewer's keys (digits,
// S) keep working beside the open panel; in a narrow window the sign
// tool opens the library as a bottom sheet, which closes once a card is
// tapped and armed.
#include "core/secure_store/secure_store.h"
#include "core/settings/settings_store.h"
#include "core/signatures/secure_vault.h"
#include "core/signatures/signature_forms.h"
#include "core/signatures/signature_store.h"
#include "support/signature_window.h"

namespace folvane::app::test {
namespace {

TEST(SignatureViewerWindow, TheSignToolShowsTheLibraryBesideThePagesOrAsASheet) {
  SignatureWindow w;
  // One saved signature in the user's library, as an earlier run left it.
  {
    SecureVault vault(std::make_shared<PlatformVaultKeyStore>(SecureStore::instance()));
    SignatureStore store(SettingsStore::folder, vault);
    ASSERT_TRUE(folvane::test::waitFor(store.load(), 60000));
    const auto paraaf = SignatureForms::fromRaw(QColor(20, 20, 120), QStringLiteral("Paraaf"),
                                                {{QPointF(2, 30), QPointF(40, 4), QPointF(80, 30), QPointF(120, 6)}}, 3);
    ASSERT_TRUE(paraaf.has_value());
    ASSERT_TRUE(folvane::test::waitFor(store.add(*paraaf), 60000));
    ASSERT_EQ(store.items().size(), 1);
  }

  const QString pdf = w.home.filePath("document.pdf");
  openDocument(w, pdf);
  if (HasFatalFailure()) return;
  QQuickItem* viewer = w.item("viewer");
  ASSERT_NE(viewer, nullptr);
  QObject* state = viewer->property("viewerState").value<QObject*>();
  QObject* session = state->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);
  QTest::qWait(400);  // the viewer's fade-in

  // Wide: the sign tool shows the library in the slot beside the pages.
  QTest::keyClick(w.window, Qt::Key_S);
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "sign"; }, 5000));
  QQuickItem* slot = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (slot = w.item("signPanelSlot")) != nullptr; }, 5000)) << "no side panel";
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-card-0") != nullptr; }, 30000)) << "the saved signature is not shown";
  EXPECT_TRUE(slot->isAncestorOf(w.item("sign-card-0")));
  EXPECT_EQ(w.item("sign-card-1"), nullptr);
  EXPECT_FALSE(session->property("isArmed").toBool());
  shoot(w.window, QStringLiteral("viewer-sign-panel"));

  // A tap on its card arms the saved signature; a click on the page places it.
  clickItem(w.window, w.item("sign-card-0"), QPointF(w.item("sign-card-0")->width() / 2, 30));
  ASSERT_TRUE(spinUntil([&] { return session->property("isArmed").toBool(); }, 30000)) << "the card armed nothing";
  QTest::mouseMove(w.window, pagePoint(w.item("pageImage-0"), 0.5, 0.45));
  QTest::qWait(50);
  QTest::mouseClick(w.window, Qt::LeftButton, Qt::NoModifier, pagePoint(w.item("pageImage-0"), 0.5, 0.5));
  ASSERT_TRUE(spinUntil([&] { return session->property("pendingCount").toInt() == 1; }, 5000)) << "nothing placed";
  EXPECT_FALSE(session->property("isArmed").toBool());
  QObject* layer = objectNamed(w.window->contentItem(), QStringLiteral("placementLayerModel-0"));
  ASSERT_NE(layer, nullptr);
  const QStringList ids = layer->property("ids").toStringList();
  ASSERT_EQ(ids.size(), 1);
  QVariantMap placed;
  QMetaObject::invokeMethod(layer, "describe", Q_RETURN_ARG(QVariantMap, placed), Q_ARG(QString, ids.first()));
  EXPECT_EQ(placed.value("kind").toString(), "ink");
  const QRectF rect = placed.value("rect").toRectF();
  EXPECT_NEAR(rect.center().x(), 0.5, 0.02);
  EXPECT_NEAR(rect.center().y(), 0.5, 0.02);

  // The viewer's keys keep working while the panel is open: a digit with no
  // saved signature at its number arms nothing, key 1 arms the first one and
  // a click places it.
  const auto armed = [&] { return session->property("isArmed").toBool(); };
  QTest::keyClick(w.window, Qt::Key_2);
  QTest::qWait(600);
  EXPECT_FALSE(armed()) << "key 2 armed a signature that is not there";
  EXPECT_EQ(state->property("tool").toString(), "sign");
  QTest::keyClick(w.window, Qt::Key_1);
  ASSERT_TRUE(spinUntil(armed, 10000)) << "key 1 armed nothing while the panel is open";
  QTest::mouseMove(w.window, pagePoint(w.item("pageImage-0"), 0.5, 0.2));
  QTest::qWait(50);
  QTest::mouseClick(w.window, Qt::LeftButton, Qt::NoModifier, pagePoint(w.item("pageImage-0"), 0.5, 0.25));
  ASSERT_TRUE(spinUntil([&] { return session->property("pendingCount").toInt() == 2; }, 5000)) << "key 1's not placed";
  EXPECT_FALSE(armed());
  const QStringList both = layer->property("ids").toStringList();
  ASSERT_EQ(both.size(), 2);
  for (const QString& id : both) {
    if (id == ids.first()) continue;
    QMetaObject::invokeMethod(layer, "describe", Q_RETURN_ARG(QVariantMap, placed), Q_ARG(QString, id));
    EXPECT_EQ(placed.value("kind").toString(), "ink");
    EXPECT_NEAR(placed.value("rect").toRectF().center().y(), 0.25, 0.02);
  }

  // A real text field keeps its plain keys: with the search field focused a
  // digit is typed, not armed. Once the search is closed the keys return.
  QTest::keyClick(w.window, Qt::Key_F, Qt::ControlModifier);
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (field = w.item("search-field")) && field->hasActiveFocus(); }, 5000));
  QTest::keyClick(w.window, Qt::Key_1);
  QTest::qWait(300);
  EXPECT_EQ(field->property("text").toString(), "1");
  EXPECT_FALSE(armed()) << "a digit typed into the search field armed a signature";
  QTest::keyClick(w.window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return w.item("search-field") == nullptr; }, 5000)) << "the search stayed open";
  EXPECT_EQ(state->property("tool").toString(), "sign");

  // Key S in the sign tool goes back to reading and the panel goes; again,
  // it comes back with the library still open.
  QTest::keyClick(w.window, Qt::Key_S);
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "read"; }, 5000)) << "S left the tool on";
  EXPECT_TRUE(spinUntil([&] { return w.item("signPanelSlot") == nullptr; }, 3000));
  QTest::keyClick(w.window, Qt::Key_S);
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "sign"; }, 5000));
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-card-0") != nullptr; }, 10000));

  // The panel's close button leaves the tool and the panel goes.
  clickItem(w.window, w.item("sign-panel-close"));
  ASSERT_TRUE(spinUntil([&] { return state->property("tool").toString() == "read"; }, 5000));
  EXPECT_TRUE(spinUntil([&] { return w.item("signPanelSlot") == nullptr; }, 3000));

  // Narrow: the sign tool opens the library as a bottom sheet instead.
  w.window->setWidth(700);
  ASSERT_TRUE(spinUntil([&] { return !viewer->property("wide").toBool(); }, 5000));
  QObject* sheet = viewer->findChild<QObject*>(QStringLiteral("signSheet"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->property("visible").toBool());
  QTest::keyClick(w.window, Qt::Key_S);
  ASSERT_TRUE(spinUntil([&] { return sheet->property("opened").toBool(); }, 5000)) << "no sheet";
  EXPECT_EQ(w.item("signPanelSlot"), nullptr);
  QQuickItem* card = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (card = w.item("sign-card-0")) != nullptr; }, 30000));
  EXPECT_FALSE(slot && slot->isVisible());
  shoot(w.window, QStringLiteral("viewer-sign-sheet"));
  // A tap on the card arms it and the sheet makes way for the page.
  clickItem(w.window, card, QPointF(card->width() / 2, 30));
  ASSERT_TRUE(spinUntil([&] { return session->property("isArmed").toBool(); }, 30000));
  EXPECT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); }, 5000));

  // Narrow, key 1 arms the first signature as well, without the sheet and
  // without a change of tool; key 2 still arms nothing.
  QMetaObject::invokeMethod(session, "disarm");
  ASSERT_FALSE(armed());
  QTest::keyClick(w.window, Qt::Key_2);
  QTest::qWait(600);
  EXPECT_FALSE(armed());
  QTest::keyClick(w.window, Qt::Key_1);
  ASSERT_TRUE(spinUntil(armed, 10000)) << "key 1 armed nothing in the narrow window";
  EXPECT_FALSE(sheet->property("visible").toBool());
  EXPECT_EQ(state->property("tool").toString(), "read");
}

}  // namespace
}  // namespace folvane::app::test
