// The arithmetic of a print run: which page goes on which sheet, and where
// and how large each sheet's image lands on the printable area. Pure
// functions, single-precision as the printer path computes them.
#pragma once

#include <cstdint>
#include <vector>

#include "print/print_port.h"

namespace folvane::print {

// The dialog's page numbers go up to this, however long the document.
inline constexpr u32 kMaxDialogPage = 65535;
// A dialog answer never asks for more copies than a printer dialog offers.
inline constexpr u32 kMaxCopies = 65535;

// The 0-based page indices in the order their images go to the device:
// the selection repeated copies times, either as a whole (collated,
// 1 2 3 1 2 3) or page by page (1 1 2 2 3 3). Computed on demand, so a long
// document printed many times takes no memory.
class SheetList {
 public:
  // `page_count` pages (N, at least 1) and the dialog's choice; a range is
  // limited to 1..min(N, 65535), copies 0 counts as 1.
  SheetList(u32 page_count, const PrintChoice& choice);

  std::uint64_t size() const { return std::uint64_t{last_ - first_ + 1} * copies_; }
  u32 at(std::uint64_t i) const;
  std::vector<u32> all() const;

  u32 first() const { return first_; }
  u32 last() const { return last_; }
  u32 copies() const { return copies_; }
  bool collate() const { return collate_; }

 private:
  u32 first_ = 0;
  u32 last_ = 0;
  u32 copies_ = 1;
  bool collate_ = false;
};

// The device's resolution as the run uses it: below 73 counts as 72.
PrintCaps effective_caps(PrintCaps caps);

// Images are rendered at the device's resolution up to 300 dots per inch:
// min(300 / min(dpi_x, dpi_y), 1).
float render_factor(const PrintCaps& caps);

// One sheet: the page turned a quarter turn clockwise or not, its place and
// size on the printable area in device pixels, and the image size to render.
struct SheetPlacement {
  bool turn = false;
  int x = 0, y = 0;
  int dst_w = 1, dst_h = 1;
  int render_w = 1, render_h = 1;
  bool operator==(const SheetPlacement&) const = default;
};

// A page of w × h points on the area of `caps` (effective), rendered with
// factor k: turned when its orientation differs from the area's by more
// than a point, shrunk to fit (never enlarged) and centred.
SheetPlacement place_sheet(float w, float h, const PrintCaps& caps, float k);

// A float rounded half away from zero into a signed 32-bit integer,
// saturating; not-a-number gives 0.
int saturating_round(float v);

}  // namespace folvane::print
