/*
 * Builds four marks from straight strokes in a unit box. Each accessor keeps its mark in a
 * function-local static, so callers share one object by reference, and isBuiltinMarkId compares
 * with the ids of those same objects, so an id is spelled in one place.
 */
#include "core/edit_session/signature.h"

namespace folvane::app {

namespace {

const QColor kMarkColor = QColor::fromRgba(0xFF111111);

Signature mark(const char* id, const char* name, double strokeWidth, QList<QList<QPointF>> strokes) {
  Signature s;
  s.id = QString::fromLatin1(id);
  s.name = QString::fromLatin1(name);
  s.strokes = std::move(strokes);
  s.aspect = 1;
  s.color = kMarkColor;
  s.strokeWidth = strokeWidth;
  return s;
}

QList<QList<QPointF>> square() {
  // The last side ends at a, where the first begins, so the outline closes although each side is a
  // stroke of its own.
  const QPointF a(0.06, 0.06), b(0.94, 0.06), c(0.94, 0.94), d(0.06, 0.94);
  return {{a, b}, {b, c}, {c, d}, {d, a}};
}

}  // namespace

const Signature& builtinCheck() {
  static const Signature s = mark("builtin-check", "Vinkje", 0.13,
                                  {{QPointF(0.1, 0.55), QPointF(0.38, 0.84)}, {QPointF(0.38, 0.84), QPointF(0.9, 0.14)}});
  return s;
}

const Signature& builtinCross() {
  static const Signature s = mark("builtin-cross", "Kruis", 0.13,
                                  {{QPointF(0.16, 0.16), QPointF(0.84, 0.84)}, {QPointF(0.84, 0.16), QPointF(0.16, 0.84)}});
  return s;
}

const Signature& builtinBox() {
  static const Signature s = mark("builtin-box", "Vakje", 0.07, square());
  return s;
}

const Signature& builtinBoxChecked() {
  static const Signature s = [] {
    QList<QList<QPointF>> strokes = square();
    strokes.append({QPointF(0.24, 0.52), QPointF(0.42, 0.72)});
    strokes.append({QPointF(0.42, 0.72), QPointF(0.78, 0.26)});
    // The plain box has the same name, so a lookup must go by id.
    return mark("builtin-box-checked", "Vakje", 0.07, std::move(strokes));
  }();
  return s;
}

bool isBuiltinMarkId(const QString& id) {
  return id == builtinCheck().id || id == builtinCross().id || id == builtinBox().id || id == builtinBoxChecked().id;
}

}  // namespace folvane::app
