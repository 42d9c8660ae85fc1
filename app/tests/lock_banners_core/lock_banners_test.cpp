// The lock banner, the signature chip and the signature dialog of the
// program's QML module, offscreen, on files the test makes: a signed file,
// a Ghostscript PDF/A-2 file and files qpdf encrypted to allow form filling
// only (locked for signing) or nothing at all (sealed). Each in a window
// 599 and 600 pixels wide.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "core/viewer/viewer_state.h"
#include "engine/nested_form.h"
#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "support/qt_app.h"
#include "support/real_core.h"
#include "support/real_core_document.h"

namespace folvane::test {
namespace {

using app::PdfDocument;
using app::ViewerState;

// The quotes keep a path with spaces one word for the shell. The path may not hold a single quote
// itself, since that would end the quoting.
QString shellQuoted(const QString& path) { return u'\'' + path + u'\''; }

// Searches depth first through the visual tree, the item itself included, and gives the first
// match or null. The item passed in must not be null.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

// Follows QObject parents instead of childItems, so it also reaches objects that are not items.
// findChild looks only below the root, hence the separate test of the root's own name.
QObject* findObject(QObject* root, const QString& name) {
  if (root->objectName() == name) return root;
  return root->findChild<QObject*>(name);
}

// Each test makes its file once and calls show() for each width. Between two calls it deletes
// window_ and resets viewer_, because show() overwrites both pointers and replaces doc_.
class LockBanners : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    // A fatal failure or skip inside startEngine() returns only from that function, so it is
    // tested here before setup goes on.
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    // On Linux, Qt takes its config and data locations from these variables, so both lie in the
    // temporary directory and not in the user's home.
    qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
    // Makes "import Folvane" in the QML of show() resolvable.
    engine_.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  }
  void TearDown() override {
    // The window holds the flows pointer obtained from viewer_, so it goes first. After a test
    // that returned early this removes what was left; deleting null does nothing.
    delete window_;
    viewer_.reset();
  }

  QString writtenPdf(const QString& name, const bridge::Bytes& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The file is
    // closed on return, so the caller can read it or give it to a tool.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return path;
  }
  QString plainPdf(const QString& name) { return writtenPdf(name, make_pdf(PdfRecipe{})); }

  // Opens the file, builds a viewer state on it and shows a window of the given width. Its ASSERTs
  // leave only this function, so callers test HasFatalFailure() before they touch window_.
  void show(const QString& path, int width) {
    auto opened = PdfDocument::openFile(path);
    ASSERT_TRUE(waitFor(opened, kEngineTimeoutMs));
    // A finished future can still be without a result, and result() needs one.
    ASSERT_EQ(opened.resultCount(), 1);
    doc_ = opened.result();
    viewer_ = std::make_unique<ViewerState>();
    app::ViewerDocumentLink link;
    link.pages = app::pageSizesFrom(doc_->pageSizes());
    link.name = doc_->name();
    // The state gets a plain pointer, while doc_ keeps the document alive. So viewer_ has to be
    // gone before doc_ is replaced.
    viewer_->setDocument(std::move(link), false, doc_.get());
    QQmlComponent component(&engine_);
    // The window has the id win so that "flows: win.flows" reads the window's property; "flows:
    // flows" would bind each property to itself.
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
        "ApplicationWindow { id: win; height: 500; visible: true\n"
        "  property var flows\n"
        "  Column { width: parent.width\n"
        "    SignatureLockChip { flows: win.flows }\n"
        "    LockBannerSlot { width: parent.width; flows: win.flows } }\n"
        "  ViewerFlowDialogHost { anchors.fill: parent; flows: win.flows } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Initial properties are set before creation completes, so the banner starts with its flows
    // and final width. The caller owns the object created here.
    window_ = qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("flows"), QVariant::fromValue(static_cast<QObject*>(viewer_->flows()))},
         {QStringLiteral("width"), width}}));
    ASSERT_NE(window_, nullptr) << component.errorString().toStdString();
    settle();
  }

  QQuickItem* item(const char* name) { return findIn(window_->contentItem(), QString::fromLatin1(name)); }
  // A missing text item gives an empty string, so the comparison fails with a message instead of
  // crashing.
  QString bannerText() {
    QQuickItem* text = item("bannerText");
    return text ? text->property("text").toString() : QString();
  }
  // A hidden button counts as absent: "" means that it does not exist, is invisible or has no
  // text.
  QString buttonText(const char* name) {
    QQuickItem* button = item(name);
    return button && button->isVisible() ? button->property("text").toString() : QString();
  }

  QTemporaryDir dir_;
  QQmlEngine engine_;
  std::shared_ptr<PdfDocument> doc_;
  std::unique_ptr<ViewerState> viewer_;
  // Owned by the fixture. Whoever deletes it before TearDown() must set it to null, or it is
  // deleted twice.
  QQuickWindow* window_ = nullptr;
};

TEST_F(LockBanners, SignedFileAtBothWidths) {
  PdfRecipe recipe;
  recipe.signature = SignatureField::merged;
  const QString path = writtenPdf(QStringLiteral("ondertekend.pdf"), make_pdf(recipe));
  // The two sides of the border: 599 is below 600 and gets the short button labels, 600 gets the
  // long ones.
  for (int width : {599, 600}) {
    show(path, width);
    if (HasFatalFailure()) return;
    ASSERT_NE(item("signatureBanner"), nullptr) << width;
    EXPECT_TRUE(bannerText().endsWith("Om te bewerken moet de handtekening eraf.")) << bannerText().toStdString();
    EXPECT_EQ(buttonText("unlockButton"), width < 600 ? "Bewerken" : "Ontgrendelen en bewerken");
    EXPECT_EQ(buttonText("restoreButton"), "");
    QQuickItem* chip = item("signatureLockChip");
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(item("chipLabel")->property("text").toString(), "Ondertekend");

    // The chip opens the dialog in its information form; unlocking turns the
    // banner orange with the restore button.
    QMetaObject::invokeMethod(chip, "clicked");
    QObject* dialog = nullptr;
    // The lambda stores what it finds, so dialog is set as soon as the wait succeeds.
    ASSERT_TRUE(spinUntil([&] { return (dialog = findObject(window_, "signatureDialog")) != nullptr; }, 5000));
    EXPECT_EQ(dialog->property("title").toString(), "Digitaal ondertekend");
    const QVariantMap texts = dialog->property("texts").toMap();
    EXPECT_EQ(texts["dismissLabel"], "Sluiten") << "information form: Sluiten, not Annuleren";
    EXPECT_EQ(texts["actionLabel"], "Handtekening eraf en bewerken");
    // A QML function with untyped parameters takes them as QVariant, so the string has to be
    // wrapped for the call to match.
    QMetaObject::invokeMethod(dialog, "answer", Q_ARG(QVariant, QVariant(QStringLiteral("unlock"))));
    settle();
    EXPECT_EQ(bannerText(), "Handtekening eraf gehaald: je kunt nu bewerken. Bij opslaan is het document niet meer "
                            "ondertekend.");
    EXPECT_EQ(buttonText("restoreButton"), width < 600 ? "Terugzetten" : "Handtekening terugzetten");
    EXPECT_EQ(item("chipLabel")->property("text").toString(), "Handtekening eraf");
    delete window_;
    window_ = nullptr;
    viewer_.reset();
  }
}

// A file whose form fields repeat their kids is opened without its form:
// the banner says so for as long as it is open.
TEST_F(LockBanners, AFormLeftOutIsSaidUnderTheToolbar) {
  const QString path = writtenPdf(QStringLiteral("dubbele-velden.pdf"), nested_form(24, 2));
  for (int width : {599, 600}) {
    show(path, width);
    if (HasFatalFailure()) return;
    ASSERT_NE(item("formBanner"), nullptr) << width;
    EXPECT_TRUE(item("lockBannerSlot")->isVisible());
    EXPECT_EQ(bannerText(), "De formuliervelden van dit document worden niet getoond: de veldenboom is te groot of "
                            "verwijst naar zichzelf.");
    viewer_->firstFrameShown();
    settle();
    // Looked up again, because the banner could have been removed since the first check.
    EXPECT_NE(item("formBanner"), nullptr) << "the banner stays after the first frame";
    delete window_;
    window_ = nullptr;
    viewer_.reset();
  }
}

TEST_F(LockBanners, PdfaFileAtBothWidths) {
  const QString source = plainPdf("bron.pdf");
  const QString path = dir_.filePath("archief.pdf");
  const auto gs = run_tool(("gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFA=2 -dPDFACompatibilityPolicy=1 "
                            "-sColorConversionStrategy=RGB -sDEVICE=pdfwrite -sOutputFile=" +
                            shellQuoted(path) + u' ' + shellQuoted(source))
                               .toStdString());
  ASSERT_EQ(gs.status, 0) << gs.output;
  for (int width : {599, 600}) {
    show(path, width);
    if (HasFatalFailure()) return;
    ASSERT_NE(item("pdfaBanner"), nullptr) << "no PDF/A banner at " << width;
    if (width < 600) {
      EXPECT_EQ(bannerText(), "PDF/A-bestand: geopend als alleen-lezen.");
      EXPECT_EQ(buttonText("enableButton"), "Bewerken");
    } else {
      // Compared only up to the level, the 2 asked for with -dPDFA=2.
      EXPECT_TRUE(bannerText().startsWith("Dit is een PDF/A-2")) << bannerText().toStdString();
      EXPECT_EQ(buttonText("enableButton"), "Bewerken inschakelen");
    }
    EXPECT_FALSE(item("signatureLockChip")->isVisible());
    QMetaObject::invokeMethod(item("enableButton"), "clicked");
    settle();
    // The slot stays in the tree and is only hidden, so visibility is tested and not null.
    EXPECT_EQ(item("lockBannerSlot")->isVisible(), false) << "editing enabled: no banner";
    delete window_;
    window_ = nullptr;
    viewer_.reset();
  }
}

TEST_F(LockBanners, EncryptedFilesAreLocked) {
  const QString source = plainPdf("bron.pdf");
  struct Case {
    const char* modify;
    const char* icon;
    const char* text;
  };
  const Case cases[] = {
      {"form", "draw", "Vergrendeld: je kunt alleen een handtekening zetten. Bewerken en opmerkingen kunnen niet."},
      {"none", "lock", "Ondertekend en vergrendeld: dit document kan niet meer worden gewijzigd."},
  };
  for (const Case& c : cases) {
    // Named after the permission, slot-form.pdf and slot-none.pdf, so the cases do not share a
    // file.
    const QString path = dir_.filePath(QStringLiteral("slot-%1.pdf").arg(QString::fromLatin1(c.modify)));
    const auto qpdf = run_tool(("qpdf --encrypt '' eigenaar 256 --modify=" + QString::fromLatin1(c.modify) + " -- " +
                                shellQuoted(source) + u' ' + shellQuoted(path))
                                   .toStdString());
    // qpdf ends with 3 when it only has warnings, so these fail the test too.
    ASSERT_EQ(qpdf.status, 0) << qpdf.output;
    for (int width : {599, 600}) {
      show(path, width);
      if (HasFatalFailure()) return;
      ASSERT_NE(item("lockBanner"), nullptr) << c.modify;
      EXPECT_EQ(bannerText(), QString::fromUtf8(c.text)) << c.modify;
      // Read from the flows and not from the window, so the same value is expected at both widths.
      EXPECT_EQ(viewer_->flows()->wideBanner()["icon"], c.icon);
      // The chip stays hidden in both cases, even where the banner text says "Ondertekend".
      EXPECT_FALSE(item("signatureLockChip")->isVisible());
      delete window_;
      window_ = nullptr;
      viewer_.reset();
    }
  }
}

}  // namespace
}  // namespace folvane::test
