// Writes a print job as a PDF while it is printed: one page per sheet, each
// sheet's image as an RGB Flate image placed at its rectangle. Nothing but
// the current image and the object offsets is held: every byte goes to the
// sink as soon as it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::print {

// The sheet: its size in points, and where the printable area lies on it
// (its top-left corner in points from the sheet's top-left corner) with the
// size of one device pixel in points.
struct SheetGeometry {
  double width_pt = 595.2756;   // A4
  double height_pt = 841.8898;
  double area_left_pt = 0;
  double area_top_pt = 0;
  double pt_per_px_x = 72.0 / 300.0;
  double pt_per_px_y = 72.0 / 300.0;
};

class SheetPdfWriter {
 public:
  // Takes bytes in order; answers false when they could not be taken.
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

  SheetPdfWriter(SheetGeometry geometry, Sink sink);

  // The header; the title goes into the document information.
  bool begin(const std::string& title);
  bool start_page();
  // An image of iw × ih pixels (rows top-down, blue, green, red, alpha)
  // stretched over dst_w × dst_h device pixels at (x, y) of the area.
  bool draw(int x, int y, int dst_w, int dst_h, const std::uint8_t* bgra, int iw, int ih);
  bool end_page();
  // The page tree, the catalog, the cross-reference table and the trailer.
  bool finish();

  std::uint64_t bytes_written() const { return offset_; }

 private:
  int next_object() { return ++last_object_; }
  bool put(std::string_view text);
  bool put(const std::uint8_t* data, std::size_t size);
  // Hands what is buffered to the sink.
  bool flush();
  bool begin_object(int number);
  bool write_image(const std::uint8_t* bgra, int iw, int ih, int number, int length_number);

  SheetGeometry geometry_;
  Sink sink_;
  bool failed_ = false;
  std::uint64_t offset_ = 0;
  std::vector<std::uint8_t> buffer_;
  int last_object_ = 3;  // 1 catalog, 2 page tree, 3 information
  std::vector<std::uint64_t> offsets_;  // by object number - 1
  std::vector<int> pages_;
  std::string title_;
  std::string content_;             // the current page's drawing operators
  std::vector<int> page_images_;    // the current page's image objects
};

}  // namespace folvane::print
