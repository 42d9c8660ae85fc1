// Pending placements of an editing session: what waits in the session until
// the document is saved, printed, merged or compared. Each has an id from
// one process-wide counter ("p1", "p2", ...), a creation time, a page and a
// rectangle in page fractions (origin top-left).
#pragma once

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "core/edit_session/picked_image.h"
#include "core/edit_session/signature.h"

namespace folvane::app {

enum class PlacementKind { text, image, textField, checkbox, ink };

class Placement {
 public:
  virtual ~Placement() = default;

  virtual PlacementKind kind() const = 0;
  // A new object of the same kind with a new id and creation time, on the
  // given page and rectangle.
  virtual std::shared_ptr<Placement> copyTo(int page, const QRectF& rect) const = 0;
  // An ink drawing of a signature that is no built-in mark, or an image
  // that came from a saved signature.
  virtual bool isSignature() const { return false; }

  QString id;
  QDateTime createdAt;
  int page = 0;
  QRectF rect;

 protected:
  Placement(int page, const QRectF& rect);
  Placement(const Placement&) = default;
  // A copy's own identity and position.
  void renew(int page, const QRectF& rect);
};

using PlacementPtr = std::shared_ptr<Placement>;

// The next placement id of the process: "p" and a number from 1.
QString nextPlacementId();

class ImagePlacement : public Placement {
 public:
  ImagePlacement(int page, const QRectF& rect, PickedImage image, std::optional<QString> signatureName = {});
  PlacementKind kind() const override { return PlacementKind::image; }
  PlacementPtr copyTo(int page, const QRectF& rect) const override;
  bool isSignature() const override { return signatureName.has_value(); }

  PickedImage image;
  std::optional<QString> signatureName;
};

class TextFieldPlacement : public Placement {
 public:
  TextFieldPlacement(int page, const QRectF& rect) : Placement(page, rect) {}
  PlacementKind kind() const override { return PlacementKind::textField; }
  PlacementPtr copyTo(int page, const QRectF& rect) const override;
};

class CheckboxPlacement : public Placement {
 public:
  CheckboxPlacement(int page, const QRectF& rect) : Placement(page, rect) {}
  PlacementKind kind() const override { return PlacementKind::checkbox; }
  PlacementPtr copyTo(int page, const QRectF& rect) const override;
  // The mark drawn for it: the checked box or the empty one.
  const Signature& signature() const { return checked ? builtinBoxChecked() : builtinBox(); }

  bool checked = false;
};

class InkPlacement : public Placement {
 public:
  InkPlacement(int page, const QRectF& rect, Signature signature);
  PlacementKind kind() const override { return PlacementKind::ink; }
  PlacementPtr copyTo(int page, const QRectF& rect) const override;
  bool isSignature() const override { return !isBuiltinMarkId(signature.id); }

  Signature signature;
};

}  // namespace folvane::app
