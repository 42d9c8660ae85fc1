#pragma once
// The appearance channel "nl.kestrow.folvane/appearance": the application asks
// for one of the program's icons ("setIcon" with "black", "white" or "a4");
// the window takes it, and so do the program's desktop entries.
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWindow>
#include <functional>

namespace folvane::runner {

class AppearanceChannel : public QObject {
  Q_OBJECT
 public:
  static inline const QString kName = QStringLiteral("nl.kestrow.folvane/appearance");

  struct Places {
    QString iconFolder;          // holds folvane-<variant>.png
    QString program;             // this program's path, as entries name it
    QStringList entryFiles;      // desktop entries that may point at it
    std::function<void(const QStringList&)> announce;  // entries changed
  };

  // Registers the channel under the application object, for `window`.
  AppearanceChannel(QWindow* window, Places places);

  // The icon file of a variant name.
  QString iconFile(const QString& variant) const;
  // The icon a variant shows; false when it cannot be loaded.
  bool applyIcon(const QString& variant);

  Q_INVOKABLE QVariantMap handleMethodCall(const QString& method, const QVariant& arguments);

  // The places of the running program.
  static Places programPlaces();

 private:
  QPointer<QWindow> _window;
  Places _places;
};

}  // namespace folvane::runner
