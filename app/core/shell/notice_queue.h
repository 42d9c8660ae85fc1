#pragma once
// Floating notices: each shows for 4 seconds of being in view; a new one
// waits behind the one already shown. While the notices are out of view (the
// window not drawn yet, hidden or minimised) the shown one's time stands
// still, and a change of screen gives it its full time again: what the
// program says once is not gone before it was seen.
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace folvane::app {

class NoticeQueue : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString current READ current NOTIFY currentChanged)
  Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
  Q_PROPERTY(bool inView READ inView WRITE setInView NOTIFY inViewChanged)

 public:
  static constexpr int kShowMs = 4000;

  explicit NoticeQueue(QObject* parent = nullptr);
  QString current() const { return _current; }
  bool showing() const { return !_current.isEmpty(); }
  QStringList waiting() const { return _waiting; }
  bool inView() const { return _inView; }
  void setInView(bool inView);

  Q_INVOKABLE void show(const QString& text);
  // Ends the current notice early (a click on it); the next one follows.
  Q_INVOKABLE void dismiss();
  // The shown notice gets its full time again (another screen came).
  Q_INVOKABLE void restartShown();

 signals:
  void currentChanged();
  void inViewChanged();

 private:
  void next();
  // Runs the shown notice's remaining time while it is in view.
  void run();

  QString _current;
  QStringList _waiting;
  QTimer _timer;
  bool _inView = true;
  int _remainingMs = kShowMs;
  QElapsedTimer _since;
};

}  // namespace folvane::app
