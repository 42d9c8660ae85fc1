// The page navigator's field: shows the viewer's current page (counted from
// 1) and moves the viewer to a typed page. The number follows scrolling
// except while the user is typing in the field.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace folvane::app {

class PageNavigatorModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
  Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY pageCountChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY currentPageChanged)
  Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY currentPageChanged)
  // The field: a press anywhere else in its window (the page, a thumbnail)
  // ends an entry in it, as leaving it does.
  Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)

 public:
  explicit PageNavigatorModel(QObject* parent = nullptr);

  int currentPage() const { return currentPage_; }
  void setCurrentPage(int page);
  int pageCount() const { return pageCount_; }
  void setPageCount(int count);
  QString text() const { return text_; }
  bool editing() const { return editing_; }
  // The field gained or lost the focus; losing it puts the current page back.
  void setEditing(bool editing);
  QQuickItem* field() const { return field_; }
  void setField(QQuickItem* field);
  bool canGoBack() const { return currentPage_ >= 1; }
  bool canGoForward() const { return currentPage_ < pageCount_ - 1; }

  // The field's text after input: every character but a digit is dropped.
  Q_INVOKABLE static QString digitsOnly(const QString& typed);
  // What the user types; kept as it is while the field has the focus.
  Q_INVOKABLE void setTyped(const QString& typed);
  // Enter: a whole number n moves the viewer to page n (the viewer clamps
  // it); in every case the field lets go of the focus.
  Q_INVOKABLE void submit(const QString& typed);
  Q_INVOKABLE void goBack();
  Q_INVOKABLE void goForward();

 signals:
  void currentPageChanged();
  void pageCountChanged();
  void textChanged();
  void editingChanged();
  // page counted from 0, not clamped; always animated.
  void goToPageRequested(int page);
  void focusReleaseRequested();
  void fieldChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow(QQuickWindow* window);
  void sync();
  void setText(const QString& text);

  int currentPage_ = 0;
  int pageCount_ = 0;
  bool editing_ = false;
  QString text_;
  QPointer<QQuickItem> field_;
  QPointer<QQuickWindow> window_;
};

}  // namespace folvane::app
