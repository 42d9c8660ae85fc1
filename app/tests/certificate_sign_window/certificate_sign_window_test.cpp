// The running program on a real window signs the open document with a
// certificate: "Ondertekenen met certificaat…" from the tools menu, the
// certificate from the user's NSS database (made by the test in a temporary
// HOME with certutil, openssl and pk12util), a reason, "Ondertekenen", and the
// save dialog. The written file is checked with pdfsig and qpdf; the dialog is
// photographed (FOLVANE_SCREENSHOT_DIR, else ./screenshots/certificate). On a
// home without a database the dialog says so and makes none. Each case runs
// in a process of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

#include "support/each_case_alone.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;
const char* const kSigner = "Jan de Tester";
const char* const kReason = "Akkoord met de voorwaarden";

QObject* shownObject(QQuickWindow* window, const QString& name) {
  for (QObject* o : window->findChildren<QObject*>()) {
    if (o->objectName() == name && o->property("visible").toBool()) return o;
  }
  for (QObject* o : window->contentItem()->findChildren<QObject*>()) {
    if (o->objectName() == name && o->property("visible").toBool()) return o;
  }
  return nullptr;
}

void click(QQuickWindow* window, QQuickItem* target) {
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// A temporary HOME whose NSS database holds one certificate with its key.
class SignerHome {
 public:
  SignerHome() : oldHome_(qgetenv("HOME")) {}
  ~SignerHome() { qputenv("HOME", oldHome_); }

  // Empty when made, else what failed.
  QString make() {
    if (!dir_.isValid()) return QStringLiteral("no folder");
    const QString db = dir_.filePath(QStringLiteral("home/.pki/nssdb"));
    QDir().mkpath(db);
    const QString work = dir_.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QList<std::pair<QString, QStringList>> steps = {
        {QStringLiteral("certutil"), {"-N", "-d", "sql:" + db, "--empty-password"}},
        {QStringLiteral("openssl"),
         {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "3",
          "-subj", QStringLiteral("/CN=") + kSigner, "-addext", "keyUsage=critical,digitalSignature,nonRepudiation"}},
        {QStringLiteral("openssl"),
         {"pkcs12", "-export", "-out", "signer.p12", "-in", "cert.pem", "-inkey", "key.pem", "-passout",
          "pass:import", "-name", kSigner}},
        {QStringLiteral("pk12util"), {"-i", "signer.p12", "-d", "sql:" + db, "-W", "import"}},
    };
    for (const auto& [program, arguments] : steps) {
      const ToolRun r = runTool(program, arguments, work);
      if (r.status != 0) return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") + r.output;
    }
    qputenv("HOME", dir_.filePath(QStringLiteral("home")).toUtf8());
    return {};
  }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
};

// A one-page PDF to sign at `path`.
void writeContract(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.drawText(QPointF(60, 160), QStringLiteral("Een overeenkomst om te ondertekenen"));
}

// The program's window on `pdfPath`, with "Ondertekenen met certificaat…"
// chosen from the tools menu once the page is drawn: the dialog's model once
// it has read the user's store.
void openCertificateDialog(QQmlEngine& engine, const QTemporaryDir& home, const QString& pdfPath,
                           std::unique_ptr<QQuickWindow>& owned, QObject*& model) {
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, home, {pdfPath}, 1360, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  owned.reset(window.data());
  ASSERT_TRUE(spinUntil(
      [&] {
        QQuickItem* page = shownItem(window, QStringLiteral("pageImage-0"));
        return page && page->property("hasImage").toBool();
      },
      kCoreTimeoutMs))
      << "the first page was not drawn";
  QTest::qWait(350);  // the viewer's fade-in

  // The tools menu, then its certificate entry.
  QQuickItem* menuButton = shownItem(window, QStringLiteral("toolsMenuButton"));
  ASSERT_NE(menuButton, nullptr);
  // On a busy machine the toolbar can still be settling when the first
  // click lands; a second click is what a user would do then.
  QQuickItem* entry = nullptr;
  const auto entryShown = [&] { return (entry = shownItem(window, QStringLiteral("menu-signWithCertificate"))) != nullptr; };
  for (int attempt = 0; attempt < 3 && !entry; ++attempt) {
    click(window, menuButton);
    spinUntil(entryShown, 3000);
  }
  ASSERT_NE(entry, nullptr) << "the tools menu did not open";
  ASSERT_TRUE(entry->isEnabled()) << "certificate signing is not offered";
  QTest::qWait(200);  // the menu's opening transition
  click(window, entry);

  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = shownObject(window, QStringLiteral("certificateSignDialog"))) != nullptr; },
                        10000))
      << "the certificate dialog did not open";
  model = qvariant_cast<QObject*>(dialog->property("model"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(spinUntil([&] { return !model->property("loading").toBool(); }, kCoreTimeoutMs))
      << "the store was not read";
}

TEST(CertificateSignWindow, SignsTheOpenDocumentFromTheToolsMenu) {
  SignerHome signer;
  const QString made = signer.make();
  ASSERT_TRUE(made.isEmpty()) << made.toStdString();

  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString pdfPath = home.filePath(QStringLiteral("contract.pdf"));
  writeContract(pdfPath);

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> owned;
  QObject* model = nullptr;
  ASSERT_NO_FATAL_FAILURE(openCertificateDialog(engine, home, pdfPath, owned, model));
  QQuickWindow* window = owned.get();
  // The dialog lists the certificate, chosen; sign with it.
  ASSERT_FALSE(model->property("tiles").toList().isEmpty())
      << "no certificate listed: " << model->property("errorText").toString().toStdString();
  QTest::qWait(200);  // the dialog's opening transition
  QQuickItem* reason = shownItem(window, QStringLiteral("reasonField"));
  ASSERT_NE(reason, nullptr);
  click(window, reason);
  for (const char* c = kReason; *c; ++c) QTest::keyClick(window, *c);
  EXPECT_EQ(model->property("reason").toString(), QString::fromUtf8(kReason));
  {
    QString dir = qEnvironmentVariable("FOLVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("screenshots/certificate"));
    QDir().mkpath(dir);
    const QImage shot = window->grabWindow();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("certificate-dialog.png"))));
  }
  QQuickItem* sign = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    sign = shownItem(window, QStringLiteral("signButton"));
    return sign && sign->isEnabled();
  })) << "the sign button stays disabled";
  click(window, sign);

  // The save dialog proposes the signed name; choose a file.
  QObject* save = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (save = shownObject(window, QStringLiteral("flowSaveDialog"))) != nullptr; },
                        kCoreTimeoutMs))
      << "no save dialog after signing";
  EXPECT_TRUE(save->property("selectedFile").toUrl().toLocalFile().endsWith("/contract (ondertekend).pdf"))
      << save->property("selectedFile").toUrl().toString().toStdString();
  const QString target = home.filePath(QStringLiteral("contract (ondertekend).pdf"));
  QMetaObject::invokeMethod(save, "accept");

  const QString expected =
      QStringLiteral("Ondertekend als ") + kSigner + QStringLiteral(" en opgeslagen als contract (ondertekend).pdf");
  QString notice;
  EXPECT_TRUE(spinUntil(
      [&] {
        QQuickItem* bar = shownItem(window, QStringLiteral("viewerNotice"));
        notice = bar ? bar->property("text").toString() : QString();
        return notice == expected;
      },
      kCoreTimeoutMs))
      << notice.toStdString();
  ASSERT_TRUE(QFile::exists(target));
  const ToolRun pdfsig = runTool(QStringLiteral("pdfsig"), {target});
  EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signature #1"))) << pdfsig.output.toStdString();
  EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signer Certificate Common Name: ") + kSigner))
      << pdfsig.output.toStdString();
  EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signature Validation: Signature is Valid.")))
      << pdfsig.output.toStdString();
  EXPECT_EQ(runTool(QStringLiteral("qpdf"), {"--check", target}).status, 0);
  // The typed reason is the signature's /Reason.
  const QString json = runTool(QStringLiteral("qpdf"), {"--json", target}).output;
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\"/Reason\": \"(u:)?") + QString::fromUtf8(kReason) + u'"')
                  .match(json)
                  .hasMatch())
      << "no /Reason with the typed text";
  // The original is left as it was: unsigned.
  EXPECT_FALSE(runTool(QStringLiteral("pdfsig"), {pdfPath}).output.contains(QStringLiteral("Signature #1")));
}

// Looking at the list writes nothing: on a home without a certificate
// database the dialog says there are no certificates, and no .pki is made.
TEST(CertificateSignWindow, AnEmptyHomeListsNothingAndGetsNoDatabase) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString pdfPath = home.filePath(QStringLiteral("contract.pdf"));
  writeContract(pdfPath);

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> owned;
  QObject* model = nullptr;
  openCertificateDialog(engine, home, pdfPath, owned, model);
  if (model) {
    EXPECT_TRUE(model->property("emptyStore").toBool()) << model->property("errorText").toString().toStdString();
    EXPECT_NE(shownItem(owned.get(), QStringLiteral("emptyStoreText")), nullptr);
  }
  owned.reset();
  qputenv("HOME", oldHome);
  EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".pki")))) << "the look at the list made a database";
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
