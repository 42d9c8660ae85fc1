// The question before marks are blacked out names the loss of form fields
// only for a document that has a form: a letter without one is not told
// its fields will be lost, a document with a text field is.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>

#include "core/edit_session/edit_session.h"
#include "support/each_case_alone.h"
#include "support/viewer_window.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

// The page QPdfWriter made at `path`, given a form with one text field.
void addTextField(const QString& path) {
  QPDF pdf;
  pdf.processFile(path.toLocal8Bit().constData());
  QPDFObjectHandle page = pdf.getAllPages().front();
  QPDFObjectHandle field = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (naam) /V (Jan) /Rect [60 600 260 630] /F 4 "
      "/DA (/Helv 12 Tf 0 g) >>"));
  field.replaceKey("/P", page);
  page.replaceKey("/Annots", QPDFObjectHandle::newArray({field}));
  QPDFObjectHandle form = QPDFObjectHandle::parse(
      "<< /DA (/Helv 12 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
  form.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
  pdf.getRoot().replaceKey("/AcroForm", form);
  const std::string out = (path + QStringLiteral(".formulier")).toStdString();
  QPDFWriter writer(pdf, out.c_str());
  writer.write();
  QFile::remove(path);
  QFile::rename(QString::fromStdString(out), path);
}

class RedactionWarningWindow : public ::testing::TestWithParam<bool> {};

TEST_P(RedactionWarningWindow, TheFormsLossIsNamedOnlyForADocumentWithAForm) {
  const bool withForm = GetParam();
  ViewerWindow v;
  ASSERT_TRUE(v.home.isValid());
  v.pdfPath = v.home.filePath(QStringLiteral("brief.pdf"));
  writePdf(v.pdfPath);
  if (withForm) addTextField(v.pdfPath);
  openViewer(v);
  if (HasFatalFailure()) return;
  // The session is the program module's own (openViewer checked its class):
  // the same class, built twice, so qobject_cast does not take it.
  auto* session = static_cast<app::EditSession*>(v.session);
  ASSERT_TRUE(session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.05)).has_value());

  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  QQuickItem* text = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (text = shownItem(v.window, QStringLiteral("redactSaveText"))) != nullptr; }, 10000))
      << "no redaction question";
  const QString shown = text->property("text").toString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("De tekst, afbeeldingen en opmerkingen onder de zwarte vlakken")))
      << shown.toStdString();
  EXPECT_EQ(shown.contains(QStringLiteral("Invulvelden")), withForm) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Bewaar het origineel als je het nog nodig hebt."))) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Documents, RedactionWarningWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("MetFormulier") : std::string("ZonderFormulier");
                         });

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
