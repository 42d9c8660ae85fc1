// Documents, bridge calls and render probes for the tests that write into a
// document through the core's boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/pdf_builder.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::test {

using bridge::Bytes;
using bridge::List;
using bridge::Opt;
using bridge::PdfInkStroke;
using bridge::PdfLock;
using bridge::PdfNormRect;
using bridge::PdfRendered;
using bridge::Str;
using bridge::u32;

// A reply of success without a value.
void expect_ok(const Reply& r, const std::string& what = {});

// Bridge ids used here.
inline constexpr int kAddFormFields = 8, kAddImage = 9, kAddInk = 10, kAddText = 12, kClose = 15, kInit = 25,
                     kRaiseLock = 38, kRender = 42, kReorder = 43, kSaveBytes = 47;

// Blank Letter pages (612 × 792 points), each with the given /Rotate.
Bytes blank_pdf(int pages = 1, int rotate = 0);
// Pages each filled with one colour, given as "r g b" (0..1).
Bytes coloured_pages_pdf(const std::vector<std::string>& colours);

// Starts the engine (PDFium from the program folder) and opens the bytes.
u32 open_document(const Bytes& pdf);
void raise_lock(u32 doc, PdfLock level);

// A text call with the usual values; fields can be changed before sending.
struct TextCall {
  u32 doc = 0, page = 0;
  float x = 0.1f, y = 0.1f;
  List<Str> lines = {"Hallo"};
  float size = 48, baseline = 48, line_height = 56;
  u32 color = 0xFF000000u;
  bool bold = false, italic = false, underline = false;
  Opt<Str> font_file, doc_font, builtin;
  Reply send() const;
};
Reply add_ink(u32 doc, u32 page, PdfNormRect rect, const List<PdfInkStroke>& strokes, u32 color, float width);
Reply add_image(u32 doc, u32 page, const Bytes& rgba, u32 width, u32 height, PdfNormRect rect);
Reply reorder(u32 doc, const List<u32>& order);

// The page rendered at one pixel per point (as shown, rotation applied).
PdfRendered render_page(u32 doc, u32 page, u32 width, u32 height);

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};
inline constexpr Rgba kRedPixel{255, 0, 0, 255}, kGreenPixel{0, 255, 0, 255}, kBluePixel{0, 0, 255, 255},
    kWhitePixel{255, 255, 255, 255};
Rgba pixel(const PdfRendered& image, u32 x, u32 y);
// Within `tolerance` of the colour in every channel.
bool near(Rgba p, Rgba want, int tolerance = 40);

// The smallest box holding every pixel that is not white; empty when there
// is none.
struct PixelBox {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
PixelBox ink_box(const PdfRendered& image);

// The document's bytes as a save writes them (bridge id 47), and the same
// bytes opened again as a new document.
Bytes saved(u32 doc);
u32 reopened(u32 doc);

// pdffonts' rows: the font name (subset prefix removed) and whether it is
// embedded.
struct FontRow {
  std::string name;
  bool embedded = false;
  bool operator==(const FontRow&) const = default;
};
std::vector<FontRow> pdf_fonts(const Bytes& pdf);
std::string pdf_text(const Bytes& pdf);

// Runs a command-line tool on a file holding `pdf` ({} in `command` is its
// path); answers its standard output, or nothing when it fails.
std::optional<std::string> tool_output(const std::string& command, const Bytes& pdf);

}  // namespace folvane::test
