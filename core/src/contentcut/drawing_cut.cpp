#include "contentcut/content_cutter.h"

#include <algorithm>
#include <cmath>

#include "contentcut/content_writing.h"
#include "contentcut/stroke_segments.h"

namespace folvane::contentcut {
namespace {

// The axis-parallel rectangle a subpath outlines, in user space.
std::optional<Rect> rectangle(std::vector<std::pair<double, double>> points) {
  if (points.size() == 5 && points[4] == points[0]) points.pop_back();
  if (points.size() != 4) return std::nullopt;
  double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
  for (const auto& [x, y] : points) {
    l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
  }
  constexpr double kEps = 1e-6;
  const auto on = [&](double v, double a, double z) { return std::fabs(v - a) < kEps || std::fabs(v - z) < kEps; };
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& p = points[i];
    const auto& q = points[(i + 1) % 4];
    if (!on(p.first, l, r) || !on(p.second, b, t)) return std::nullopt;
    if (std::fabs(p.first - q.first) > kEps && std::fabs(p.second - q.second) > kEps) return std::nullopt;
  }
  return Rect{static_cast<float>(l), static_cast<float>(b), static_cast<float>(r), static_cast<float>(t)};
}

}  // namespace

bool Cutter::op_is_paint(const std::string& op) { return kPaints.find(" " + op + " ") != std::string::npos; }

// Follows the construction of a path and, at its painting operator, cuts
// a fill of rectangles that meet an area: each rectangle becomes the
// pieces of it outside the areas, so that the drawing under an area is
// gone and the rest is drawn as before. Other paths are left as they are
// (what meets an area was pictured before the cut). True when `op` was a
// path operator.
bool Cutter::path_op(const std::string& op, const std::vector<ContentObject>& args,
                     std::optional<std::string>& replaced) {
  const auto n = [&](std::size_t i) { return i < args.size() ? num(args[i]) : std::nullopt; };
  const auto at = [&](double x, double y) {
    const Matrix& m = state_.ctm;
    return std::pair<double, double>{x * m.a + y * m.c + m.e, x * m.b + y * m.d + m.f};
  };
  if (op == "m" && n(0) && n(1)) {
    path_.subpaths.push_back({at(*n(0), *n(1))});
  } else if (op == "l" && n(0) && n(1) && !path_.subpaths.empty()) {
    path_.subpaths.back().push_back(at(*n(0), *n(1)));
  } else if (op == "re" && n(0) && n(1) && n(2) && n(3)) {
    const double x = *n(0), y = *n(1), w = *n(2), h = *n(3);
    path_.subpaths.push_back({at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h), at(x, y)});
  } else if (op == "h") {
    // The subpath goes back to its start (a stroke draws that side too).
    if (!path_.subpaths.empty() && path_.subpaths.back().size() > 1 &&
        path_.subpaths.back().back() != path_.subpaths.back().front()) {
      path_.subpaths.back().push_back(path_.subpaths.back().front());
    }
  } else if (op == "W" || op == "W*") {
    path_.clips = true;
  } else if (op == "c" || op == "v" || op == "y" || op == "m" || op == "l" || op == "re") {
    path_.plain = false;
  } else if (op_is_paint(op)) {
    path_start_ = path_.start;
    path_.open = false;
    if (op == "f" || op == "F" || (op == "f*" && path_.subpaths.size() == 1)) cut_fill(op, replaced);
    if (op == "S") cut_stroke(replaced);
  } else {
    return false;
  }
  return true;
}

void Cutter::cut_fill(const std::string& op, std::optional<std::string>& replaced) {
  const Matrix& m = state_.ctm;
  if (!path_.plain || path_.clips || path_.subpaths.empty() || m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return;
  std::vector<Rect> pieces;
  bool met = false;
  for (const auto& points : path_.subpaths) {
    const auto rect = rectangle(points);
    if (!rect) return;
    std::vector<Rect> kept = {*rect};
    for (const Rect& a : request_.drawing_areas) {
      std::vector<Rect> next;
      for (const Rect& k : kept) {
        const bool meets = std::min(k.right, a.right) - std::max(k.left, a.left) > 1e-3f &&
                           std::min(k.top, a.top) - std::max(k.bottom, a.bottom) > 1e-3f;
        if (!meets) {
          next.push_back(k);
          continue;
        }
        met = true;
        const float l = std::max(k.left, a.left), r = std::min(k.right, a.right);
        if (a.left > k.left) next.push_back({k.left, k.bottom, a.left, k.top});
        if (a.right < k.right) next.push_back({a.right, k.bottom, k.right, k.top});
        if (a.bottom > k.bottom) next.push_back({l, k.bottom, r, a.bottom});
        if (a.top < k.top) next.push_back({l, a.top, r, k.top});
      }
      kept = std::move(next);
    }
    pieces.insert(pieces.end(), kept.begin(), kept.end());
  }
  if (!met) return;
  ++out_.cut_drawings;
  // The pieces in the space the path was built in.
  std::string text;
  for (const Rect& p : pieces) {
    const double x0 = (p.left - m.e) / m.a, x1 = (p.right - m.e) / m.a;
    const double y0 = (p.bottom - m.f) / m.d, y1 = (p.top - m.f) / m.d;
    text += number_text(std::min(x0, x1)) + " " + number_text(std::min(y0, y1)) + " " +
            number_text(std::fabs(x1 - x0)) + " " + number_text(std::fabs(y1 - y0)) + " re " + op + "\n";
  }
  // Each piece filled on its own: a renderer then draws it as it drew the
  // whole rectangle (aligned to pixels, as a rule is).
  if (!text.empty()) text.pop_back();
  replaced = text;
}

// A stroke of straight lines along the axes (a table's lines, an
// underline, a box's outline) that an area meets across its whole width
// keeps the pieces of each line outside the areas; the pieces that met
// at a corner stay one line through it, so that its join is drawn as
// before. A dashed one, or one an area meets along part of its width
// only, cannot be cut here: the page then goes through its objects
// (failed_).
void Cutter::cut_stroke(std::optional<std::string>& replaced) {
  const Matrix& m = state_.ctm;
  if (!path_.plain || path_.clips || path_.subpaths.empty()) return;
  for (const auto& points : path_.subpaths) {
    if (points.size() < 2) return;
    // A line in another direction only alone: the join of two such lines
    // may reach farther than their ends.
    for (std::size_t i = 0; i + 1 < points.size() && points.size() > 2; ++i) {
      if (points[i].first != points[i + 1].first && points[i].second != points[i + 1].second) return;
    }
  }
  if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return;
  const auto local = [&](const std::pair<double, double>& p) {
    return number_text((p.first - m.e) / m.a) + " " + number_text((p.second - m.f) / m.d);
  };
  const StrokeFacts stroke{std::max(state_.line_width, 0.0) * std::fabs(m.a),
                           std::max(state_.line_width, 0.0) * std::fabs(m.d), state_.dashed};
  std::string text;
  bool met = false;
  for (const auto& points : path_.subpaths) {
    // The pieces of the subpath's lines, in order; each piece's ends.
    std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> pieces;
    bool cut_here = false;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const auto kept = stroke_segments(points[i], points[i + 1], stroke, request_.drawing_areas, cut_here);
      if (!kept) {
        failed_ = true;
        return;
      }
      pieces.insert(pieces.end(), kept->begin(), kept->end());
    }
    met = met || cut_here;
    const bool closed = points.size() > 2 && points.front() == points.back();
    if (!cut_here) {
      text += local(points[0]) + " m";
      for (std::size_t i = 1; i < points.size(); ++i) {
        text += closed && i + 1 == points.size() ? " h" : " " + local(points[i]) + " l";
      }
      text += "\n";
      continue;
    }
    // A closed outline that lost a piece starts where its first cut is,
    // so that no corner is left as two line ends.
    std::size_t first = 0;
    if (closed) {
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].first != pieces[(k + pieces.size() - 1) % pieces.size()].second) {
          first = k;
          break;
        }
      }
    }
    for (std::size_t j = 0; j < pieces.size(); ++j) {
      const auto& piece = pieces[(first + j) % pieces.size()];
      const bool joined = j > 0 && pieces[(first + j - 1) % pieces.size()].second == piece.first;
      if (!joined) text += (j ? "\n" : "") + local(piece.first) + " m";
      text += " " + local(piece.second) + " l";
    }
    if (!pieces.empty()) text += "\n";
  }
  if (!met) return;
  ++out_.cut_drawings;
  replaced = text.empty() ? "" : text + "S";
}

}  // namespace folvane::contentcut
