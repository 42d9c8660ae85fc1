/*
 * Measures a text block on the displayed page from the runs of chosen text objects. place_block
 * filters the page's runs by object index, refuses turned text, groups the rest into lines and
 * derives line height, origins, width and size from those lines. With two or more lines the line
 * height comes from their baselines; with a single line it is estimated from the other text
 * objects on the page.
 */
#include "text/block_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "text/sort_key.h"

namespace folvane::text {

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();

float line_height_of(const std::vector<PageTextLine>& lines, const std::vector<TextObjectFacts>& objects,
                     const DisplayFrame& frame, const PageTextRun& dominant) {
  if (lines.size() >= 2) {
    // With n lines there are n - 1 gaps, so the index is in range. The middle one is taken so that
    // a single wide paragraph gap does not count: 12, 12, 30 gives 12. For an even count it is the
    // upper middle: 12, 14 gives 14.
    std::vector<float> gaps = baseline_gaps(lines);
    std::sort(gaps.begin(), gaps.end(), [](float a, float b) { return sort_key(a) < sort_key(b); });
    return gaps[gaps.size() / 2];
  }
  // Stays the identity, with its origin at 0, 0, when the dominant object has no matrix.
  Matrix m;
  for (const TextObjectFacts& o : objects) {
    if (o.object_index == dominant.objectIndex && o.matrix) m = frame.to_display(*o.matrix);
  }
  const PointF step = next_line_offset(objects, frame, dominant.objectIndex, m, dominant.size);
  return std::sqrt(step.x * step.x + step.y * step.y);
}

}  // namespace

float block_start(const std::vector<PageTextLine>& lines) {
  float v = kFloatMax;
  for (const PageTextLine& line : lines) {
    // std::min keeps v when the comparison with a NaN is false, so a NaN start is passed over.
    // Without runs the result stays kFloatMax.
    for (const PageTextRun& r : line) v = std::min(v, r.start);
  }
  return v;
}

float block_end(const std::vector<PageTextLine>& lines) {
  float v = -kFloatMax;
  for (const PageTextLine& line : lines) {
    for (const PageTextRun& r : line) v = std::max(v, r.end);
  }
  return v;
}

std::vector<float> baseline_gaps(const std::vector<PageTextLine>& lines) {
  std::vector<float> gaps;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Positive while the lines run down the page, because y points upwards.
    gaps.push_back(dominant_run(lines[i - 1]).baseline - dominant_run(lines[i]).baseline);
  }
  return gaps;
}

std::vector<PointF> line_anchors_normalised(const std::vector<PageTextLine>& lines, const DisplayFrame& frame) {
  std::vector<PointF> anchors;
  anchors.reserve(lines.size());
  for (const PageTextLine& line : lines) {
    float left = kFloatMax;
    for (const PageTextRun& r : line) {
      if (!std::isnan(r.start)) left = std::min(left, r.start);
    }
    anchors.push_back({frame.fraction_x(left), frame.fraction_y(dominant_run(line).baseline)});
  }
  return anchors;
}

PointF next_line_offset(const std::vector<TextObjectFacts>& objects, const DisplayFrame& frame,
                        std::uint32_t skipped_object, const Matrix& m, float size) {
  // The floor keeps the divisions below finite for a matrix with a zero axis.
  const float ul = std::max(std::sqrt(m.a * m.a + m.b * m.b), 1e-6f);
  const float vl = std::max(std::sqrt(m.c * m.c + m.d * m.d), 1e-6f);
  const PointF u{m.a / ul, m.b / ul};
  // The y axis negated: the direction from a line to the one beneath it, also for text that is
  // turned.
  const PointF v{-m.c / vl, -m.d / vl};
  std::optional<float> nearest;
  for (const TextObjectFacts& o : objects) {
    if (o.object_index == skipped_object) continue;
    const std::optional<Matrix> om = o.matrix ? std::optional(frame.to_display(*o.matrix)) : std::nullopt;
    const float effective = o.font_size * (om ? om->d : 0.0f);
    // Objects whose displayed size differs by more than 0.6 points are not taken as the next line;
    // one without a matrix has no position to measure.
    if (std::fabs(effective - size) > 0.6f || !om) continue;
    const PointF n{om->e - m.e, om->f - m.f};
    const float p = v.x * n.x + v.y * n.y;
    const float along = u.x * n.x + u.y * n.y;
    // p is the distance down and along the shift sideways. For size 10 a candidate lies more than
    // 8 and less than 25 points below, with its origin less than 3 points to either side. Without
    // one the step is 12.
    if (0.8f * size < p && p < 2.5f * size && std::fabs(along) < 3.0f && (!nearest || p < *nearest)) nearest = p;
  }
  const float step = nearest ? *nearest : 1.2f * size;
  return {v.x * step, v.y * step};
}

PlacementResult place_block(const std::vector<TextObjectFacts>& objects, const DisplayFrame& frame,
                            std::vector<std::uint32_t> indices) {
  // binary_search below needs the indices sorted.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  std::vector<PageTextRun> kept;
  for (PageTextRun& r : text_runs_from_objects(objects, frame)) {
    if (std::binary_search(indices.begin(), indices.end(), r.objectIndex)) kept.push_back(std::move(r));
  }
  if (kept.empty()) return engine::EngineError::pdf("tekstobjecten niet (meer) gevonden");
  // Copied, since kept is moved into group_lines further down.
  const PageTextRun dominant = *dominant_run(kept.begin(), kept.end(), [](const PageTextRun& r) -> const PageTextRun& { return r; });
  // Start, end and width are used here as horizontal measures, so the displayed direction must be
  // (1, 0) to within 0.01.
  if (std::fabs(dominant.dir.x - 1) > 0.01f || std::fabs(dominant.dir.y) > 0.01f) {
    return engine::EngineError::pdf("ROTATED: gedraaide tekst");
  }
  std::vector<PageTextLine> lines = group_lines(std::move(kept), false);
  // group_lines drops lines without visible text; a block of only such runs still gets one line,
  // so that there is an origin to return.
  if (lines.empty()) lines.push_back(PageTextLine{dominant});
  BlockPlacement placement;
  placement.line_height = line_height_of(lines, objects, frame, dominant);
  placement.line_origins = line_anchors_normalised(lines, frame);
  placement.width = block_end(lines) - block_start(lines);
  placement.font_size = dominant.size;
  return placement;
}

}  // namespace folvane::text
