#pragma once
// The main window: it hosts the application module's root item, shows itself
// once the application is ready for its first frame, and gives up with the
// start-error window when the application cannot run.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <memory>

#include "appearance_channel.h"
#include "developer_options.h"

namespace folvane::runner {

class HostWindow : public QObject {
  Q_OBJECT
 public:
  HostWindow(QString dataFolder, DeveloperOptions options);
  ~HostWindow() override;

  // Creates the window and starts the application with `arguments`; false
  // when the application module could not be loaded.
  bool open(const QStringList& arguments);
  // Whether start-up failed; the program then ends with 1.
  bool failed() const { return _failed; }

 private slots:
  void rootChanged();
  void screenChanged();

 private:
  void reveal();
  void fail(const QString& reason);
  void afterFrame(const QString& screen);

  QString _dataFolder;
  DeveloperOptions _options;
  QQmlEngine _engine;
  std::unique_ptr<QQuickWindow> _window;
  std::unique_ptr<AppearanceChannel> _appearance;
  QQuickItem* _root = nullptr;
  bool _failed = false;
};

}  // namespace folvane::runner
