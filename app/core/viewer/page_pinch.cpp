/*
 * Follows finger positions or trackpad scales and reports a scale with its focal point, then a
 * commit when the gesture ends. Both inputs share start_, scale_ and focal_; start_ holding a
 * value is what marks a pinch as running. Fingers stay listed until pointerUp, even after the
 * pinch has ended, so one remaining finger plus a new one starts the next pinch.
 */
#include "core/viewer/page_pinch.h"

#include <algorithm>
#include <cmath>

namespace folvane::app {

namespace {

double distance(AreaPoint a, AreaPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

AreaPoint middle(AreaPoint a, AreaPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

double PagePinch::clampScale(double scale, double zoom) {
  if (!std::isfinite(scale)) scale = 1;
  // Bounds the product of scale and zoom, not the scale alone; zoom must be above zero.
  return std::clamp(scale, kMinZoom / zoom, kMaxZoom / zoom);
}

bool PagePinch::pointerDown(int id, AreaPoint at, bool touch) {
  if (!touch) return false;
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t.first == id; });
  if (it != touches_.end()) {
    it->second = at;
  } else {
    touches_.emplace_back(id, at);
  }
  if (touches_.size() != 2) return false;
  start();
  return true;
}

void PagePinch::start() {
  const AreaPoint a = touches_[0].second;
  const AreaPoint b = touches_[1].second;
  // At least 1 pixel, because pointerMove divides by it.
  start_ = std::max(distance(a, b), 1.0);
  scale_ = 1;
  focal_ = middle(a, b);
}

bool PagePinch::pointerMove(int id, AreaPoint at, double zoom) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t.first == id; });
  if (it == touches_.end()) return false;
  // Stored even without a pinch, so that a later start measures from where the finger is now.
  it->second = at;
  if (!running() || touches_.size() < 2) return false;
  const AreaPoint a = touches_[0].second;
  const AreaPoint b = touches_[1].second;
  // Always measured against the start: fingers 100 pixels apart that spread to 150 give 1.5.
  scale_ = clampScale(distance(a, b) / *start_, zoom);
  focal_ = middle(a, b);
  return true;
}

PinchEnd PagePinch::pointerUp(int id) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t.first == id; });
  if (it == touches_.end()) return {};
  touches_.erase(it);
  if (!running() || touches_.size() >= 2) return {};
  return end();
}

bool PagePinch::trackpadUpdate(double scale, AreaPoint at, double zoom) {
  // Written as a negation so that NaN is rejected too.
  if (!(std::abs(scale - 1) >= 0.001)) return false;
  // Only marks the pinch as running; the trackpad scale is already relative.
  if (!running()) start_ = 1.0;
  scale_ = clampScale(scale, zoom);
  focal_ = at;
  return true;
}

PinchEnd PagePinch::trackpadEnd() {
  if (!running()) return {};
  return end();
}

PinchEnd PagePinch::end() {
  // Copied first, since the reset below clears the scale.
  const PinchCommit commit{scale_, focal_};
  start_.reset();
  scale_ = 1;
  if (std::abs(commit.scale - 1) > 0.01) return {true, commit};
  return {true, std::nullopt};
}

}  // namespace folvane::app
