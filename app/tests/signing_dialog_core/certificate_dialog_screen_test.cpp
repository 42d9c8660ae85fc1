// The certificate dialog of the program's QML module, offscreen in the
// running application with the real core and the user's NSS database in a
// temporary HOME: the empty store, the tiles and their texts, choosing a
// tile by a click, "Vernieuwen" keeping the choice, and a .pfx opened through
// the file dialog and the password dialog (Enter answers, "Annuleren" does
// not), with the buttons disabled while the import runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "signing_core/nss_home.h"
#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

void eachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
  visit(item);
  for (QQuickItem* child : item->childItems()) eachItem(child, visit);
}

QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> found;
  eachItem(root, [&](QQuickItem* item) {
    if (item->objectName() == name && item->isVisible()) found.append(item);
  });
  return found;
}

class CertificateDialogScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nss.valid());
    ASSERT_TRUE(settings.isValid());
  }
  void TearDown() override {
    dialog.reset();
    window.reset();
    engine.reset();
    settle();
  }

  // The program's window, and the dialog in it.
  void open() {
    engine = std::make_unique<QQmlEngine>();
    QString error;
    window.reset(openProgramWindow(*engine, settings, {}, 1200, error));
    ASSERT_TRUE(window) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return window->property("visible").toBool(); }));
    // The application has loaded the core when its start-up is ready.
    ASSERT_TRUE(spinUntil(
        [&] {
          for (QObject* o : window->findChildren<QObject*>()) {
            if (QByteArray(o->metaObject()->className()).contains("AppStartup") && o->property("ready").toBool()) {
              return true;
            }
          }
          return false;
        },
        kCoreTimeoutMs));
    QQmlComponent component(engine.get());
    component.setData("import Folvane\nCertificateSignDialog {}\n", QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QObject* made = component.beginCreate(engine->rootContext());
    ASSERT_NE(made, nullptr);
    made->setProperty("parent", QVariant::fromValue(window->contentItem()));
    component.completeCreate();
    dialog.reset(made);
    model = qvariant_cast<QObject*>(dialog->property("model"));
    ASSERT_NE(model, nullptr);
  }

  // Shows the dialog and waits for the list (or a failure).
  void show() {
    QMetaObject::invokeMethod(dialog.get(), "show");
    ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
    ASSERT_TRUE(spinUntil([&] { return !model->property("loading").toBool(); }, kCoreTimeoutMs))
        << model->property("errorText").toString().toStdString();
  }

  QQuickItem* overlay() const { return window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(); }
  QQuickItem* item(const QString& name) const {
    const auto found = itemsNamed(overlay(), name);
    return found.isEmpty() ? nullptr : found.first();
  }
  QStringList texts(const QString& name) const {
    QStringList out;
    for (QQuickItem* i : itemsNamed(overlay(), name)) out << i->property("text").toString();
    return out;
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  }
  QObject* fileDialog() const {
    QObject* chooser = dialog->findChild<QObject*>(QStringLiteral("certificateFileDialog"));
    return chooser && chooser->property("title").toString() == QLatin1String("Certificaatbestand kiezen") ? chooser
                                                                                                         : nullptr;
  }
  QObject* passwordDialog() const { return dialog->findChild<QObject*>(QStringLiteral("certificatePasswordDialog")); }
  void typeText(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window.get(), *c);
  }
  int tileCount() const { return model->property("tiles").toList().size(); }
  // Opens the .pfx file through the file chooser: its path typed into the
  // name field and accepted.
  void chooseFile(const QString& path) {
    click(item("pfxButton"));
    QObject* files = fileDialog();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(spinUntil([&] { return files->property("shown").toBool(); }));
    QQuickItem* field = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (field = item("fileNameTextField")) && field->isVisible(); }));
    field->setProperty("text", path);
    QMetaObject::invokeMethod(files, "accept");
    ASSERT_TRUE(spinUntil([&] { return passwordDialog()->property("opened").toBool(); }));
  }

  NssHome nss;
  QTemporaryDir settings;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  std::unique_ptr<QObject> dialog;
  QObject* model = nullptr;
};

// One program window for the whole run: the application loads its core once.
TEST_F(CertificateDialogScreen, EmptyStoreTilesSelectionRefreshAndPfxImport) {
  ASSERT_EQ(nss.makeDatabase(), "");
  ASSERT_NO_FATAL_FAILURE(open());

  // An empty store says so; nothing can be signed.
  ASSERT_NO_FATAL_FAILURE(show());
  ASSERT_NE(item("emptyStoreText"), nullptr);
  EXPECT_EQ(item("emptyStoreText")->property("text").toString(),
            "Er staan geen persoonlijke certificaten met sleutel op deze computer. Steek je smartcard in, of kies "
            "een certificaatbestand.");
  EXPECT_FALSE(item("signButton")->property("enabled").toBool());
  click(item("cancelButton"));
  ASSERT_TRUE(spinUntil([&] { return !dialog->property("visible").toBool(); }));

  const signing::Pki rsa = signing::make_pki("RSA");
  const signing::Pki ec = signing::make_pki("P-384");
  ASSERT_EQ(nss.importIntoDatabase("rsa", rsa), "");
  ASSERT_EQ(nss.importIntoDatabase("ec", ec), "");
  ASSERT_NO_FATAL_FAILURE(show());

  EXPECT_EQ(texts("tileName"), QStringList({"Jan de Tester P-384", "Jan de Tester RSA"}))
      << tileCount() << " tiles; error " << model->property("errorText").toString().toStdString();
  for (const QString& detail : texts("tileDetail")) {
    EXPECT_TRUE(detail.startsWith("Uitgegeven door CN=Folvane Test Intermediate") ||
                detail.startsWith("Uitgegeven door Folvane Test Intermediate"))
        << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(" · geldig tot 01-01-2034")) << detail.toStdString();
  }
  EXPECT_EQ(itemsNamed(overlay(), "tileCheck").size(), 1);
  EXPECT_FALSE(item("emptyStoreText"));
  EXPECT_TRUE(item("signButton")->property("enabled").toBool());

  // A click on the second tile chooses it; "Vernieuwen" keeps it.
  const auto names = itemsNamed(overlay(), "tileName");
  click(names.at(1));
  ASSERT_TRUE(spinUntil([&] { return model->property("tiles").toList().at(1).toMap().value("selected").toBool(); }));
  click(item("refreshButton"));
  ASSERT_TRUE(spinUntil([&] { return !model->property("loading").toBool() && tileCount() == 2; }, kCoreTimeoutMs));
  EXPECT_TRUE(model->property("tiles").toList().at(1).toMap().value("selected").toBool());

  // A .pfx through the file and password dialogs; "Annuleren" adds nothing.
  const signing::Pki other = signing::make_pki("P-256", [](pki::CertRecipe& c) {
    c.subject = {pki::cn("Anna Bestand"), pki::org("Folvane Test")};
  });
  const QByteArray pfx = nss.makePfx("anna", other, "pfx-geheim");
  ASSERT_FALSE(pfx.isEmpty());
  const QString pfxPath = nss.path("p12-anna/file.p12");
  QObject* files = nullptr;
  ASSERT_NO_FATAL_FAILURE(chooseFile(pfxPath));
  files = fileDialog();
  EXPECT_TRUE(files->property("nameFilters").toStringList().join(' ').contains("*.pfx *.p12"));
  EXPECT_EQ(item("passwordLabel")->property("text").toString(), "Wachtwoord voor file.p12");
  click(item("certificatePasswordCancel"));
  ASSERT_TRUE(spinUntil([&] { return !passwordDialog()->property("visible").toBool(); }));
  settle();
  EXPECT_EQ(tileCount(), 2);
  EXPECT_EQ(model->property("errorText").toString(), "");

  ASSERT_NO_FATAL_FAILURE(chooseFile(pfxPath));
  typeText("pfx-geheim");
  QTest::keyClick(window.get(), Qt::Key_Return);
  // While the import runs every button and field is disabled.
  if (model->property("busy").toBool()) {
    for (const char* name : {"pfxButton", "refreshButton", "cancelButton", "signButton", "reasonField"}) {
      EXPECT_FALSE(item(name)->property("enabled").toBool()) << name;
    }
  }
  ASSERT_TRUE(spinUntil([&] { return tileCount() == 3 && !model->property("busy").toBool(); }, kCoreTimeoutMs))
      << model->property("errorText").toString().toStdString();
  EXPECT_EQ(texts("tileName").first(), "Anna Bestand");
  EXPECT_TRUE(model->property("tiles").toList().at(0).toMap().value("selected").toBool());
  EXPECT_TRUE(item("pfxButton")->property("enabled").toBool());
  QDir().mkpath(QStringLiteral(FOLVANE_DIST_DIR "/../screenshots"));
  window->grabWindow().save(QStringLiteral(FOLVANE_DIST_DIR "/../screenshots/certificate_dialog.png"));
}

}  // namespace
}  // namespace folvane::test
