// Zoom range, zoom steps, fit modes and the margins of the page column.
#pragma once

#include <array>

#include "core/viewer/page_layout.h"

namespace folvane::app {

inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 8.0;
// The start zoom follows the fit width but never goes above this.
inline constexpr double kMaxStartZoom = 1.25;
inline constexpr std::array<double, 19> kZoomSteps = {0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25,
                                                      1.5, 1.75, 2.0, 2.5, 3.0,  4.0,  5.0, 6.0, 8.0};

// width: the widest page fills the width less two margins; page: every page
// fits inside the area; none: the zoom stays where the user put it.
enum class FitMode { width, page, none };

// Within the zoom range; NaN counts as the smallest zoom.
double clampZoom(double zoom);

// The neighbouring step: up, the first step above zoom + 0.005 (else the
// largest zoom); down, the last step below zoom − 0.005 (else the smallest).
double nextZoomStep(bool up, double zoom);

// Margin around the column and gap between pages for a page-area width.
double columnMargin(double areaWidth);
double columnGap(double areaWidth);

// The zoom a fit mode asks for in an area of this size (not clamped).
double fitZoom(FitMode mode, const PageSizes& pages, double areaWidth, double areaHeight);

}  // namespace folvane::app
