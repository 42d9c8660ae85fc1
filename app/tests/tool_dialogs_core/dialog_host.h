// A window of the program's QML module, offscreen, that hosts the document
// tool dialogs as the viewer opens them, and clicks and keys as a user
// gives them.
#pragma once

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "support/qt_app.h"

namespace folvane::test {

inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (item == nullptr) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

class DialogHost {
 public:
  DialogHost() {
    // The program's style, set once before the first window of the process.
    static const bool styled = [] {
      QQuickStyle::setStyle(QStringLiteral("Material"));
      return true;
    }();
    (void)styled;
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(engine_.get());
    component.setData(R"(
import QtQuick
import Folvane
Window {
    width: 1000; height: 760; visible: true
    color: Theme.surfaces.background
    Item { objectName: "host"; anchors.fill: parent }
})", QUrl());
    window_.reset(qobject_cast<QQuickWindow*>(component.create()));
    EXPECT_NE(window_, nullptr) << component.errorString().toStdString();
    if (!window_) return;
    window_->requestActivate();
    spinUntil([&] { return window_->isExposed(); });
    settle();
  }
  ~DialogHost() {
    window_.reset();
    engine_.reset();
    settle();
  }

  QQuickWindow* window() const { return window_.get(); }
  QQuickItem* host() const { return findItem(window_->contentItem(), QStringLiteral("host")); }
  QQuickItem* item(const QString& name) const { return findItem(window_->contentItem(), name); }

  // Waits until the dialog (a popup that belongs to the window) is open.
  QObject* dialog(const QString& name, int timeoutMs = 10000) const {
    QObject* found = nullptr;
    spinUntil(
        [&] {
          found = window_->contentItem()->findChild<QObject*>(name);
          return found != nullptr && found->property("opened").toBool();
        },
        timeoutMs);
    pause(150);
    return found;
  }
  // Whether the named dialog is still open.
  bool isOpen(const QString& name) const {
    QObject* found = window_->contentItem()->findChild<QObject*>(name);
    return found != nullptr && found->property("visible").toBool();
  }

  // Waits until the item is shown and the opening transition is over.
  QQuickItem* shown(const QString& name, int timeoutMs = 10000) const {
    QQuickItem* found = nullptr;
    spinUntil(
        [&] {
          found = item(name);
          return found != nullptr && found->isVisible() && found->width() > 0;
        },
        timeoutMs);
    pause(350);
    return found;
  }
  static void pause(int ms) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  void click(QQuickItem* item) const {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
  }
  void clickNamed(const QString& name) const { click(shown(name)); }
  // A click on the window far from any dialog.
  void clickOutside() const {
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    settle();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(window_.get(), key, modifiers);
    settle();
  }
  QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QStringLiteral("<geen %1>").arg(name);
  }
  bool enabled(const QString& name) const {
    QQuickItem* found = item(name);
    return found != nullptr && found->isEnabled();
  }

 private:
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
};

}  // namespace folvane::test
