// The viewer's editing tools on the program's real screen: the program's QML
// module and core load a PDF the test writes, and the test clicks, drags and
// types on the pages as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/viewer_window.h"

namespace folvane::test {

// The lines of text on the first page, at 72 dpi: left 60, baselines 160 + 40 i.
inline const QStringList& pageLines() {
  static const QStringList lines{QStringLiteral("Eerste regel met woorden"), QStringLiteral("Tweede regel tekst hier"),
                                 QStringLiteral("Derde regel onderaan")};
  return lines;
}

inline void writeTextPdf(const QString& path, int pages) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  p.setFont(font);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) pdf.newPage();
    for (int i = 0; i < pageLines().size(); ++i) p.drawText(QPointF(60, 160 + 40 * i), pageLines()[i]);
  }
}

// An object that belongs to an item of the scene (an item's own QObject
// child), by name.
inline QObject* findObjectNamed(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (QObject* own = item->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return own;
  for (QQuickItem* child : item->childItems()) {
    if (QObject* found = findObjectNamed(child, name)) return found;
  }
  return nullptr;
}

class EditingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    pdfPath_ = home_.filePath("document.pdf");
    writeTextPdf(pdfPath_, 2);
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {pdfPath_}, windowWidth(), error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return page() && page()->property("hasImage").toBool(); }, 30000))
        << "the first page was not drawn";
    viewer_ = item("viewer");
    ASSERT_NE(viewer_, nullptr);
    state_ = viewer_->property("viewerState").value<QObject*>();
    session_ = state_->property("session").value<QObject*>();
    ASSERT_NE(session_, nullptr);
    wait(350);  // the viewer's fade-in
  }

  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  virtual int windowWidth() const { return 1360; }

  QQuickItem* item(const QString& name) const {
    return window_ ? findIn(window_->contentItem(), name) : nullptr;
  }
  QQuickItem* page() const { return item(QStringLiteral("pageImage-0")); }
  QObject* layerModel() const {
    return findObjectNamed(window_->contentItem(), QStringLiteral("placementLayerModel-0"));
  }
  void wait(int ms) {
    spinUntil([] { return false; }, ms);
  }
  // A point of the first page (fractions of its drawn size) in the window.
  QPoint at(double fx, double fy) const {
    return page()->mapToScene(QPointF(fx * page()->width(), fy * page()->height())).toPoint();
  }
  QPoint centreOf(QQuickItem* it) const {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window_, k, mods); }
  void type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window_, *c);
  }
  void click(QPoint p) {
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, p);
    wait(30);
  }
  // A drag with the left button in small steps.
  void drag(QPoint from, QPoint to, int steps = 12) {
    QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(window_, from + (to - from) * i / steps);
      wait(8);
    }
    QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, to);
    wait(30);
  }
  QString tool() const { return state_->property("tool").toString(); }
  int pending() const { return session_->property("pendingCount").toInt(); }
  QString selectedId() const { return session_->property("selectedId").toString(); }
  QVariantMap describe(const QString& id) const {
    QVariantMap map;
    QMetaObject::invokeMethod(layerModel(), "describe", Q_RETURN_ARG(QVariantMap, map), Q_ARG(QString, id));
    return map;
  }
  QStringList ids() const { return layerModel()->property("ids").toStringList(); }
  QString toast() const {
    QQuickItem* notice = item(QStringLiteral("viewerNotice"));
    return notice ? notice->property("text").toString() : QString();
  }

  QTemporaryDir home_;
  QString pdfPath_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QQuickItem* viewer_ = nullptr;
  QObject* state_ = nullptr;
  QObject* session_ = nullptr;
};

}  // namespace folvane::test
