/*
 * Gives placements their identity and makes copies of them. A copy is first made whole by the copy
 * constructor, so its picture, check state or signature comes along, and is then renewed with an
 * id, creation time, page and rectangle of its own. The source stays unchanged.
 */
#include "core/edit_session/placement.h"

#include <atomic>

namespace folvane::app {

QString nextPlacementId() {
  static std::atomic<quint64> counter{0};
  // The atomic increment comes before the use, so the first id is "p1" and two threads cannot draw
  // the same number.
  return QStringLiteral("p") + QString::number(++counter);
}

Placement::Placement(int page_, const QRectF& rect_)
    : id(nextPlacementId()), createdAt(QDateTime::currentDateTime()), page(page_), rect(rect_) {}

// Needed after each copy construction, which takes over the source's id; without it two placements
// would answer to one id.
void Placement::renew(int page_, const QRectF& rect_) {
  id = nextPlacementId();
  createdAt = QDateTime::currentDateTime();
  page = page_;
  rect = rect_;
}

ImagePlacement::ImagePlacement(int page_, const QRectF& rect_, PickedImage image_,
                               std::optional<QString> signatureName_)
    : Placement(page_, rect_), image(std::move(image_)), signatureName(std::move(signatureName_)) {}

PlacementPtr ImagePlacement::copyTo(int page_, const QRectF& rect_) const {
  auto copy = std::make_shared<ImagePlacement>(*this);
  copy->renew(page_, rect_);
  return copy;
}

PlacementPtr TextFieldPlacement::copyTo(int page_, const QRectF& rect_) const {
  auto copy = std::make_shared<TextFieldPlacement>(*this);
  copy->renew(page_, rect_);
  return copy;
}

PlacementPtr CheckboxPlacement::copyTo(int page_, const QRectF& rect_) const {
  auto copy = std::make_shared<CheckboxPlacement>(*this);
  copy->renew(page_, rect_);
  return copy;
}

InkPlacement::InkPlacement(int page_, const QRectF& rect_, Signature signature_)
    : Placement(page_, rect_), signature(std::move(signature_)) {}

PlacementPtr InkPlacement::copyTo(int page_, const QRectF& rect_) const {
  auto copy = std::make_shared<InkPlacement>(*this);
  copy->renew(page_, rect_);
  return copy;
}

}  // namespace folvane::app
