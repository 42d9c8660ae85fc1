#pragma once
// The application's light and dark theme: brightness following the system,
// the animated surface colours and the colours of the Material scheme.
#include <QColor>
#include <QObject>
#include <QVariantAnimation>

#include "core/theme/surfaces.h"
#include "core/theme/theme_font.h"

namespace folvane::app {

class Theme : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  Q_PROPERTY(folvane::app::Surfaces surfaces READ surfaces NOTIFY surfacesChanged)
  // Brand colours, the same in both brightnesses.
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor deepAccent READ deepAccent CONSTANT)
  Q_PROPERTY(QColor nearBlack READ nearBlack CONSTANT)
  Q_PROPERTY(QColor logoRed READ logoRed CONSTANT)
  // The Material scheme of the current brightness.
  Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
  Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY darkChanged)
  Q_PROPERTY(QColor secondary READ secondary NOTIFY darkChanged)
  Q_PROPERTY(QColor onSurface READ onSurface NOTIFY darkChanged)
  // Error texts.
  Q_PROPERTY(QColor error READ error NOTIFY darkChanged)
  Q_PROPERTY(QColor inputFill READ inputFill NOTIFY darkChanged)
  Q_PROPERTY(QColor tooltipBackground READ tooltipBackground NOTIFY darkChanged)
  Q_PROPERTY(QColor tooltipText READ tooltipText NOTIFY darkChanged)
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

 public:
  explicit Theme(QObject* parent = nullptr);
  static Theme& instance();

  bool dark() const { return _dark; }
  // Follows the system unless FOLVANE_THEME says "light" or "dark".
  void setDark(bool dark);
  Surfaces surfaces() const { return _surfaces; }

  static QColor accent() { return QColor::fromRgba(0xFF6BE4BF); }
  static QColor deepAccent() { return QColor::fromRgba(0xFF1F9E7A); }
  static QColor nearBlack() { return QColor::fromRgba(0xFF0B0B0C); }
  static QColor logoRed() { return QColor::fromRgba(0xFFC8102E); }
  QColor primary() const { return _dark ? accent() : nearBlack(); }
  QColor onPrimary() const { return _dark ? nearBlack() : QColor(Qt::white); }
  QColor secondary() const { return _dark ? accent() : deepAccent(); }
  QColor onSurface() const { return QColor::fromRgba(_dark ? 0xFFE8EAEF : 0xFF16181D); }
  QColor error() const { return QColor::fromRgba(_dark ? 0xFFF2B8B5 : 0xFFB3261E); }
  QColor inputFill() const { return _dark ? QColor::fromRgba(0xFF1C2027) : QColor(Qt::white); }
  QColor tooltipBackground() const { return QColor::fromRgba(_dark ? 0xFFE8EAEF : 0xFF16181D); }
  QColor tooltipText() const { return _dark ? QColor(Qt::black) : QColor(Qt::white); }
  static QString fontFamily() { return themeFontFamily(); }

  // `color` with its alpha set to `alpha` (0 to 1).
  Q_INVOKABLE static QColor withAlpha(const QColor& color, double alpha) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
  }

  // Whether the system asks for a dark theme.
  static bool systemPrefersDark();

 signals:
  void darkChanged();
  void surfacesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _dark = false;
  Surfaces _surfaces;
  QVariantAnimation _change;  // 200 ms, linear, between the two surface sets
};

}  // namespace folvane::app
