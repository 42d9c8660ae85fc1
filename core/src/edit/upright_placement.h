// Placing new objects on a page as it is shown: positions come as displayed
// fractions or points (origin top-left, y downwards, the page's /Rotate
// applied) and go through the engine's page frame into user space. Text and
// images are turned by the page rotation so that they read upright.
#pragma once

#include <array>

#include "engine/page_geometry.h"
#include "folvane/bridge/records.h"

namespace folvane::edit {

// The matrix (a, b, c, d, e, f) that places an object's own frame (x to the
// right, y upwards) at `origin` so that it shows upright: its x along the
// displayed x, its y up the displayed page.
engine::Affine upright_matrix(const engine::PageFrame& frame, engine::DisplayPoint origin);

// The matrix that stretches an image's unit square over the displayed
// rectangle (fractions of the page), its top row at the rectangle's
// displayed top.
engine::Affine image_matrix(const engine::PageFrame& frame, const bridge::PdfNormRect& rect);

// The corners of a displayed rectangle in user space, in the order
// bottom-left, top-left, top-right, bottom-right as shown.
std::array<engine::PagePoint, 4> displayed_corners(const engine::PageFrame& frame, float left, float top, float right,
                                                   float bottom);

}  // namespace folvane::edit
