#pragma once
// What the program has to say once of its own folders: what it set aside
// there (private_folder), a settings file it may not write (SettingsStore).
// Each text is handed out once, to the window's notices.
#include <QMutex>
#include <QObject>
#include <QStringList>

namespace folvane::app {

class SetAsideNotices : public QObject {
  Q_OBJECT

 public:
  static SetAsideNotices& instance();

  // Keeps `text` until it is taken; any thread.
  void add(const QString& text);
  // The texts not yet taken, in the order they came.
  Q_INVOKABLE QStringList take();

 signals:
  void added();

 private:
  SetAsideNotices() = default;
  QMutex mutex_;
  QStringList texts_;
};

}  // namespace folvane::app
