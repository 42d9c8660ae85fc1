// A document whose form the core leaves out (its field tree has too many
// paths to load) opens with its pages drawn without the fields; the viewer
// says so in the banner under its toolbar for as long as the document is
// open, not in a notice that goes. A sound form and a document without one
// open without a word.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"
#include "engine/nested_form.h"
#include "engine/pdf_builder.h"
#include "support/real_core.h"
#include "support/real_core_document.h"

namespace folvane::test {
namespace {

QByteArray bytesOf(const std::vector<std::uint8_t>& pdf) {
  return QByteArray(reinterpret_cast<const char*>(pdf.data()), static_cast<qsizetype>(pdf.size()));
}

std::vector<std::uint8_t> withoutForm() {
  PdfBuilder b;
  b.page({"BT /F1 12 Tf 72 720 Td (Geen formulier) Tj ET"});
  return b.build();
}

TEST(FormNotice, OnlyADocumentWhoseFormWasLeftOutSaysSo) {
  startEngine();
  if (HasFatalFailure() || IsSkipped()) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pdf;
    QString banner;
  };
  const Case cases[] = {
      {"dubbele-velden.pdf", nested_form(24, 2),
       QStringLiteral("De formuliervelden van dit document worden niet getoond: de veldenboom is te groot of "
                      "verwijst naar zichzelf.")},
      {"formulier.pdf", nested_form(3, 1), QString()},
      {"brief.pdf", withoutForm(), QString()},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<app::PdfDocument> doc = openWritten(dir, QString::fromLatin1(c.name), bytesOf(c.pdf));
    ASSERT_NE(doc, nullptr) << c.name;
    EXPECT_EQ(doc->formLeftOut(), !c.banner.isEmpty()) << c.name;
    app::ViewerState viewer;
    QSignalSpy notices(&viewer, &app::ViewerState::notice);
    app::ViewerDocumentLink link;
    link.pages = app::pageSizesFrom(doc->pageSizes());
    link.name = doc->name();
    viewer.setDocument(std::move(link), false, doc.get());
    viewer.firstFrameShown();
    for (bool narrow : {false, true}) {
      const QVariantMap banner = viewer.flows()->banner(narrow);
      EXPECT_EQ(banner.value(QStringLiteral("kind")).toString(),
                c.banner.isEmpty() ? QString() : QStringLiteral("form"))
          << c.name;
      EXPECT_EQ(banner.value(QStringLiteral("text")).toString(), c.banner) << c.name;
    }
    EXPECT_EQ(notices.count(), 0) << c.name << ": the banner says it, no notice";
    viewer.dispose();
    settle();
  }
}

}  // namespace
}  // namespace folvane::test
