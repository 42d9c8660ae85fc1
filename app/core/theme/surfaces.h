#pragma once
// The five surface colours of the theme, one constant set per brightness.
#include <QColor>
#include <QObject>
#include <optional>

namespace folvane::app {

struct Surfaces {
  Q_GADGET
  Q_PROPERTY(QColor background MEMBER background)
  Q_PROPERTY(QColor panel MEMBER panel)
  Q_PROPERTY(QColor border MEMBER border)
  Q_PROPERTY(QColor muted MEMBER muted)
  Q_PROPERTY(QColor shadow MEMBER shadow)

 public:
  QColor background;  // behind everything, page badges, drop-zone fill
  QColor panel;       // raised surfaces: dialogs, menus, toolbars, cards
  QColor border;      // hairlines
  QColor muted;       // secondary text
  QColor shadow;      // drop shadows under pages and thumbnails

  static Surfaces light();
  static Surfaces dark();

  // This set when `other` is absent; else each colour interpolated toward
  // `other` at t.
  Surfaces lerp(const std::optional<Surfaces>& other, double t) const;

  bool operator==(const Surfaces&) const = default;
};

// Linear interpolation of each 8-bit channel, truncated toward zero.
QColor lerpColor(const QColor& a, const QColor& b, double t);

}  // namespace folvane::app
