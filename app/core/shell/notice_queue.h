#pragma once
// Floating notices: each shows for 4 seconds; a new one waits behind the one
// already shown.
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace folvane::app {

class NoticeQueue : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString current READ current NOTIFY currentChanged)
  Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)

 public:
  static constexpr int kShowMs = 4000;

  explicit NoticeQueue(QObject* parent = nullptr);
  QString current() const { return _current; }
  bool showing() const { return !_current.isEmpty(); }
  QStringList waiting() const { return _waiting; }

  Q_INVOKABLE void show(const QString& text);
  // Ends the current notice early (a click on it); the next one follows.
  Q_INVOKABLE void dismiss();

 signals:
  void currentChanged();

 private:
  void next();

  QString _current;
  QStringList _waiting;
  QTimer _timer;
};

}  // namespace folvane::app
