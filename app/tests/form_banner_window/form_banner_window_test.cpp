// The running program on a real window opens a file whose form fields name
// their kids twice on every level: the core leaves the form out, and the
// banner under the toolbar says so, still after the time a notice shows.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// One page with one text field 24 levels below the top of the form, each
// level naming its child twice.
void writeDoubledKids(const QString& path) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  constexpr int kLevels = 24;
  std::vector<QPDFObjectHandle> chain;
  for (int i = 0; i <= kLevels; ++i) {
    chain.push_back(pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /T (n" + std::to_string(i) + ") >>")));
  }
  for (int i = 0; i <= kLevels; ++i) {
    if (i > 0) chain[i].replaceKey("/Parent", chain[i - 1]);
    if (i < kLevels) {
      QPDFObjectHandle kids = QPDFObjectHandle::newArray();
      kids.appendItem(chain[i + 1]);
      kids.appendItem(chain[i + 1]);
      chain[i].replaceKey("/Kids", kids);
    }
  }
  QPDFObjectHandle field = chain.back();
  for (const char* entry : {"/FT /Tx", "/V (x)", "/Type /Annot", "/Subtype /Widget", "/F 4", "/Rect [100 600 300 650]"}) {
    QPDFObjectHandle pair = QPDFObjectHandle::parse(std::string("<< ") + entry + " >>");
    for (const std::string& key : pair.getKeys()) field.replaceKey(key, pair.getKey(key));
  }
  field.replaceKey("/P", page);
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  annots.appendItem(field);
  page.replaceKey("/Annots", annots);
  QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] /DA (/Helv 0 Tf 0 g) >>");
  form.getKey("/Fields").appendItem(chain.front());
  pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
  QPDFWriter writer(pdf, path.toLocal8Bit().constData());
  writer.write();
}

TEST(FormBannerWindow, AFormLeftOutIsSaidAndStaysSaid) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString path = home.filePath(QStringLiteral("dubbele-velden.pdf"));
  writeDoubledKids(path);
  QQmlEngine engine;
  QString error;
  std::unique_ptr<QQuickWindow> window(openProgramWindow(engine, home, {path}, 1280, error));
  ASSERT_NE(window, nullptr) << error.toStdString();
  QQuickItem* banner = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (banner = shownItem(window.get(), QStringLiteral("formBanner"))); },
                        kCoreTimeoutMs))
      << "no banner for the form that was left out";
  const QString said = QStringLiteral(
      "De formuliervelden van dit document worden niet getoond: de veldenboom is te groot of verwijst naar zichzelf.");
  EXPECT_EQ(banner->property("text").toString(), said);
  // A notice would be gone after a few seconds; the banner stays.
  QTest::qWait(6000);
  EXPECT_NE(shownItem(window.get(), QStringLiteral("formBanner")), nullptr) << "the banner went";
}

}  // namespace
}  // namespace folvane::test
