// Text from a file is shown as the characters it holds. A PDF whose title is
// HTML with an image on 127.0.0.1, and whose file and folder names are HTML
// too, is opened in the running application (the program's QML module and
// core), shown in the viewer and then listed under "Recent" on the home
// screen; nothing connects to the address, and every text item that shows
// the title or a name shows it as plain text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

void writePdf(const QString& path, const QString& title) {
  QPdfWriter pdf(path);
  pdf.setTitle(title);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.drawText(QPointF(60, 160), QStringLiteral("Pagina 1"));
}

void eachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
  visit(item);
  for (QQuickItem* child : item->childItems()) eachItem(child, visit);
}

QQuickItem* findIn(QQuickItem* root, const QString& name) {
  QQuickItem* found = nullptr;
  eachItem(root, [&](QQuickItem* item) {
    if (!found && item->objectName() == name) found = item;
  });
  return found;
}

// The text items (Text, Label, text fields) that show `part`.
QList<QQuickItem*> textsShowing(QQuickWindow* window, const QString& part) {
  QList<QQuickItem*> items;
  auto visit = [&](QQuickItem* item) {
    if (item->metaObject()->indexOfProperty("text") < 0) return;
    if (item->property("text").toString().contains(part)) items.append(item);
  };
  eachItem(window->contentItem(), visit);
  return items;
}

class OutsideText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(listener_.listen(QHostAddress::LocalHost));
    QObject::connect(&listener_, &QTcpServer::newConnection, [this] { ++connections_; });
    const QString address = QStringLiteral("127.0.0.1:%1").arg(listener_.serverPort());
    title_ = QStringLiteral("<img src='http://%1/title.png'>Titel").arg(address);
    // A file name holds no "/", so no web address: markup that rich text
    // would turn into an image and bold type.
    name_ = QStringLiteral("<img src='naam.png'><b>Naam.pdf");
    folder_ = home_.filePath(QStringLiteral("<img src='map.png'><i>Map"));
    ASSERT_TRUE(QDir().mkpath(folder_));
    path_ = QDir(folder_).filePath(name_);
    writePdf(path_, title_);

    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {path_}, 1360, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  QQuickItem* item(const char* name) const { return findIn(window_->contentItem(), QString::fromLatin1(name)); }

  // Gives image requests time to reach the listener; true when none did.
  bool noConnectionFor(int ms) {
    spinUntil([&] { return connections_ > 0; }, ms);
    return connections_ == 0;
  }

  // Every text item that shows `part` shows it as plain text.
  void expectPlain(const QString& part, const char* where) {
    const QList<QQuickItem*> items = textsShowing(window_, part);
    EXPECT_FALSE(items.isEmpty()) << where << ": nothing shows " << part.toStdString();
    for (QQuickItem* shown : items) {
      const QVariant format = shown->property("textFormat");
      // Text inputs have no format: they never read markup.
      if (format.isValid()) EXPECT_EQ(format.toInt(), Qt::PlainText) << where << ": " << shown->metaObject()->className();
    }
  }

  QTemporaryDir home_;
  QTcpServer listener_;
  int connections_ = 0;
  QString title_, name_, folder_, path_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
};

TEST_F(OutsideText, TitleNameAndFolderStayTextInTheViewerAndUnderRecent) {
  ASSERT_TRUE(spinUntil([&] { return item("pageImage-0") && item("pageImage-0")->property("hasImage").toBool(); },
                        30000))
      << "the document was not shown";
  QQuickItem* title = item("documentTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), title_);
  expectPlain(QStringLiteral("Titel"), "viewer");
  EXPECT_TRUE(noConnectionFor(1500)) << "the viewer requested the image";

  QTest::keyClick(window_, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return item("viewer") == nullptr && item("home") != nullptr; }, 5000));
  ASSERT_TRUE(spinUntil([&] { return !textsShowing(window_, QStringLiteral("<b>Naam.pdf")).isEmpty(); }, 5000))
      << "the file is not listed under Recent";
  expectPlain(QStringLiteral("<b>Naam.pdf"), "recent name");
  expectPlain(QStringLiteral("<i>Map"), "recent folder");
  const QList<QQuickItem*> names = textsShowing(window_, QStringLiteral("<b>Naam.pdf"));
  EXPECT_EQ(names.first()->property("text").toString(), name_);
  EXPECT_TRUE(noConnectionFor(1500)) << "the home screen requested the image";
}

}  // namespace
}  // namespace folvane::test
