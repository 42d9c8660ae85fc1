// The state of the settings dialog: switching the program icon through
// AppIconSettings, with a busy flag (the dialog cannot close meanwhile) and
// the error text of a failed switch. Work that ends after the dialog has
// closed never touches it.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <memory>

#include "core/shell/app_icon_settings.h"

namespace folvane::app {

class SettingsDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::AppIconSettings* settings READ settings WRITE setSettings NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  explicit SettingsDialogState(QObject* parent = nullptr);

  // AppIconSettings.instance unless set otherwise.
  AppIconSettings* settings() const { return settings_; }
  void setSettings(AppIconSettings* settings);
  bool busy() const { return busy_; }
  QString errorText() const { return error_; }

  // A click on a variant's row (also the current one, which changes nothing).
  Q_INVOKABLE void select(folvane::app::AppIconVariant variant) { selectAttempt(variant); }
  QFuture<void> selectAttempt(AppIconVariant variant);
  // The dialog is gone.
  Q_INVOKABLE void close();

 signals:
  void changed();

 private:
  QPointer<AppIconSettings> settings_;
  bool busy_ = false;
  QString error_;
  std::shared_ptr<bool> gone_ = std::make_shared<bool>(false);
};

}  // namespace folvane::app
