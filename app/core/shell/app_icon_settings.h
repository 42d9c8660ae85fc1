#pragma once
// The chosen program icon: applied through the desktop program's appearance
// channel and stored under "appearance.appIcon".
#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <functional>

#include "core/shell/app_icon_variant.h"

namespace folvane::app {

class AppIconSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::AppIconVariant variant READ variant NOTIFY variantChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QVariantList variants READ variants CONSTANT)

 public:
  static inline const QString kKey = QStringLiteral("appearance.appIcon");
  static inline const QString kChannel = QStringLiteral("nl.kestrow.folvane/appearance");

  using ApplyIcon = std::function<QFuture<void>(AppIconVariant)>;

  // By default the icon is applied through the appearance channel.
  explicit AppIconSettings(ApplyIcon apply = applyPlatformIcon, QObject* parent = nullptr);
  static AppIconSettings& instance();

  AppIconVariant variant() const { return _variant; }
  bool busy() const { return _busy; }
  // For the settings screen: name, label, description and picture of each variant.
  QVariantList variants() const;

  // Applies and adopts the stored variant (black when none is stored or the
  // text names none). Never fails: a failure goes to the debug output.
  QFuture<void> load();
  // Switches to `variant`: applies it, stores it, adopts it. Does nothing
  // while a switch runs or when it is already current. On a failure the
  // previous icon is applied again and the failure is passed on.
  QFuture<void> select(AppIconVariant variant);
  // select() for screens: a failure arrives as selectFailed with its text.
  Q_INVOKABLE void choose(folvane::app::AppIconVariant variant);

  // Calls "setIcon" with the variant's name on the appearance channel.
  static QFuture<void> applyPlatformIcon(AppIconVariant variant);

 signals:
  void variantChanged();
  void busyChanged();
  void selectFailed(const QString& message);

 private:
  void setVariant(AppIconVariant variant);
  void setBusy(bool busy);

  ApplyIcon _apply;
  AppIconVariant _variant = AppIconVariant::Black;
  bool _busy = false;
};

}  // namespace folvane::app
