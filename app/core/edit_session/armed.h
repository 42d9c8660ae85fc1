// What the next click on a page places: a mark of the check tool, a picked
// image or a saved signature.
#pragma once

#include <QString>
#include <variant>

#include "core/edit_session/picked_image.h"
#include "core/edit_session/signature.h"

namespace folvane::app {

// The check tool's kinds, in this order.
enum class MarkKind { check, cross, box, field };

// The built-in mark a kind draws: box and field both draw the box.
const Signature& markSignature(MarkKind kind);
// The picker's name of a kind ("Vinkje") and the same in running text
// ("vinkje").
QString markKindLabel(MarkKind kind);
QString markKindNoun(MarkKind kind);

struct ArmedMark {
  MarkKind kind = MarkKind::check;
  Signature signature;
  explicit ArmedMark(MarkKind k) : kind(k), signature(markSignature(k)) {}
  // True for the check and cross marks (by id).
  static bool isBuiltin(const Signature& signature);
};

struct ArmedImage {
  PickedImage image;
};

struct ArmedSignature {
  Signature signature;
};

using Armed = std::variant<ArmedMark, ArmedImage, ArmedSignature>;

}  // namespace folvane::app
