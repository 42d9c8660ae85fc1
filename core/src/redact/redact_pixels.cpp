/*
 * Swaps page objects for bitmap images in which the pixels near the redaction areas are opaque
 * black. The pixels come either from an image object's own bitmap or from a render of the chosen
 * objects alone; after painting they are wrapped in a new image object, given a matrix in page
 * space and put in at the old index. Areas are in page points with y upwards while pixel rows run
 * downwards, so both routes flip the vertical axis. The functions that take a loaded page leave
 * its content unwritten, and on_page adds the loading and writing for the two that take a page
 * number.
 */
#include "redact/redact_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/pdfium_failure.h"

namespace folvane::redact {
namespace {

using engine::EngineError;
using engine::Result;
using pdfium::Pdfium;

// 200 pixels per inch at 72 points per inch: a page of 612 x 792 points measures 1700 x 2200
// pixels, and one pixel is 0.36 points wide.
constexpr double kScale = 200.0 / 72.0;  // pixels per point

// A new image object over BGRA pixels, with the given matrix; the bitmap is
// copied by PDFium when it is set.
Result<pdfium::ScopedPageObject> image_object(const Pdfium& api, engine::EngineDoc& doc, pdfium::FPDF_PAGE page,
                                              std::vector<std::uint8_t>& pixels, int width, int height) {
  // The bitmap is a view on the caller's vector, not a copy, so the vector must stay alive and
  // unresized until the bitmap has been set. Rows are packed without padding, hence the stride of
  // width * 4.
  pdfium::ScopedBitmap bitmap(api, api.FPDFBitmap_CreateEx(width, height, pdfium::FPDFBitmap_BGRA, pixels.data(),
                                                           width * 4));
  if (!bitmap) return engine::engine_error_from_pdfium("bitmap kan niet worden gemaakt");
  pdfium::ScopedPageObject image(api, api.FPDFPageObj_NewImageObj(doc.document()));
  if (!image) return engine::engine_error_from_pdfium("afbeelding kan niet worden gemaakt");
  pdfium::FPDF_PAGE pages[1] = {page};
  if (!api.FPDFImageObj_SetBitmap(pages, 1, image.get(), bitmap.get())) {
    return engine::engine_error_from_pdfium("afbeelding kan niet worden gezet");
  }
  return image;
}

// Removes the object at the index and puts the replacement in its place.
Result<bridge::Unit> replace_at(const Pdfium& api, pdfium::FPDF_PAGE page, std::uint32_t index,
                                pdfium::ScopedPageObject replacement) {
  pdfium::FPDF_PAGEOBJECT old = api.FPDFPage_GetObject(page, static_cast<int>(index));
  if (!old || !api.FPDFPage_RemoveObject(page, old)) {
    return engine::engine_error_from_pdfium("object " + std::to_string(index) + " kan niet worden verwijderd");
  }
  // Removing an object from the page hands its ownership back, so it has to be destroyed here or
  // it leaks.
  api.FPDFPageObj_Destroy(old);
  // An empty replacement means plain removal; rasterise_group_on uses that when the objects cover
  // no pixel of the page.
  if (replacement) {
    // The removal has moved the later objects down by one, so inserting at the same index restores
    // the painting order. With 5 objects and index 4, only 4 are left and insert_at appends.
    if (!insert_at(api, page, replacement.get(), index)) {
      return engine::engine_error_from_pdfium("afbeelding kan niet worden ingevoegd");
    }
    // The page owns the object now; without the release it would be destroyed twice. After a
    // failed insert the wrapper still frees it, but the old object is already gone from the page.
    replacement.release();
  }
  return bridge::Unit{};
}

// Runs the work on the loaded page, then writes the page's content.
template <class F>
Result<bridge::Unit> on_page(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index, F&& work) {
  auto page = engine::doc_page(api, doc, page_index);
  if (!page) return page.error();
  page.value().mark_changed();
  auto done = work(page.value().get());
  // When the work fails the content is not generated, so a half-done change is not written into
  // the page's stream here.
  if (!done) return done;
  if (!api.FPDFPage_GenerateContent(page.value().get())) {
    return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
  }
  return done;
}

}  // namespace

bool insert_at(const Pdfium& api, pdfium::FPDF_PAGE page, pdfium::FPDF_PAGEOBJECT object, std::uint32_t index) {
  // A negative count is raised to 0 before the cast, since as an unsigned number it would be huge
  // and send the call to the insert by index.
  if (index >= static_cast<std::uint32_t>(std::max(api.FPDFPage_CountObjects(page), 0))) {
    api.FPDFPage_InsertObject(page, object);
    return true;
  }
  return api.FPDFPage_InsertObjectAtIndex(page, object, index) != 0;
}

Result<bridge::Unit> blacken_image_object(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                          std::uint32_t index, const std::vector<RedactArea>& areas) {
  return on_page(api, doc, page_index,
                 [&](pdfium::FPDF_PAGE page) { return blacken_image_on(api, doc, page, index, areas); });
}

Result<bridge::Unit> rasterise_object(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                      std::uint32_t index, const std::vector<RedactArea>& areas,
                                      const engine::PageBox& box) {
  return on_page(api, doc, page_index,
                 [&](pdfium::FPDF_PAGE page) { return rasterise_on(api, doc, page, index, areas, box); });
}

Result<bridge::Unit> blacken_image_on(const Pdfium& api, engine::EngineDoc& doc, pdfium::FPDF_PAGE page,
                                      std::uint32_t index, const std::vector<RedactArea>& areas) {
  pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(index));
  if (!object) return engine::engine_error_from_pdfium("object " + std::to_string(index) + " bestaat niet");
  if (api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_IMAGE) return EngineError::pdf("geen afbeelding");
  pdfium::FS_MATRIX m{};
  if (!api.FPDFPageObj_GetMatrix(object, &m)) return engine::engine_error_from_pdfium("matrix kan niet worden gelezen");
  std::vector<std::uint8_t> pixels;
  int W = 0, H = 0;
  {
    pdfium::ScopedBitmap source(api, api.FPDFImageObj_GetBitmap(object));
    if (!source) return engine::engine_error_from_pdfium("afbeelding kan niet worden gelezen");
    W = api.FPDFBitmap_GetWidth(source.get());
    H = api.FPDFBitmap_GetHeight(source.get());
    if (W <= 0 || H <= 0) return EngineError::pdf("lege afbeelding");
    const int stride = api.FPDFBitmap_GetStride(source.get());
    const auto* in = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(source.get()));
    const int format = api.FPDFBitmap_GetFormat(source.get());
    // Gray takes 1 byte per pixel, BGR 3, the rest 4. The stride may exceed W times that because
    // of row padding, so source rows are found by the stride and the copy is packed; a smaller
    // stride is refused, as the reads would leave the row.
    const int bytes_per_pixel = format == pdfium::FPDFBitmap_Gray ? 1 : format == pdfium::FPDFBitmap_BGR ? 3 : 4;
    if (!in || stride < W * bytes_per_pixel) return engine::engine_error_from_pdfium("afbeelding kan niet worden gelezen");
    pixels.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 4);
    for (int y = 0; y < H; ++y) {
      const std::uint8_t* row = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W) * 4;
      for (int x = 0; x < W; ++x, out += 4) {
        if (format == pdfium::FPDFBitmap_Gray) {
          out[0] = out[1] = out[2] = row[x];
          out[3] = 255;
        } else if (format == pdfium::FPDFBitmap_BGRA) {
          std::memcpy(out, row + x * 4, 4);
        } else {
          // The source has no alpha to use (a fourth byte, if there is one, is filler), so the
          // pixel is made opaque.
          std::memcpy(out, row + x * bytes_per_pixel, 3);
          out[3] = 255;
        }
      }
    }
  }
  const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
  if (std::fabs(det) >= 1e-9) {
    for (const RedactArea& a : areas) {
      // An image fills the unit square of its own space, which the matrix maps to the page. The
      // inverse matrix takes the four corners of the area back to that square, and their extremes
      // are used because a rotated or skewed image turns the area into a slanted shape; the box
      // around it can blacken more than the area, not less.
      double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
      for (double X : {a.left, a.right}) {
        for (double Y : {a.bottom, a.top}) {
          const double u = (m.d * (X - m.e) - m.c * (Y - m.f)) / det;
          const double v = (m.a * (Y - m.f) - m.b * (X - m.e)) / det;
          umin = std::min(umin, u);
          umax = std::max(umax, u);
          vmin = std::min(vmin, v);
          vmax = std::max(vmax, v);
        }
      }
      if (umax <= 0 || umin >= 1 || vmax <= 0 || vmin >= 1) continue;
      const auto clamp = [](double v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi)));
      };
      // One extra pixel is taken on every side against rounding, and clamping comes before the
      // cast because an out-of-range double has no defined int value. Rows use 1 - v since v runs
      // upwards. For a 100 x 100 image with u from 0.25 to 0.5 and v from 0.25 to 0.5, columns 24
      // to 50 and rows 49 to 75 turn black.
      const int c0 = clamp(std::floor(umin * W) - 1, W), c1 = clamp(std::ceil(umax * W) + 1, W);
      const int r0 = clamp(std::floor((1 - vmax) * H) - 1, H), r1 = clamp(std::ceil((1 - vmin) * H) + 1, H);
      for (int y = r0; y < r1; ++y) {
        for (int x = c0; x < c1; ++x) {
          std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * W + x) * 4;
          p[0] = p[1] = p[2] = 0;
          p[3] = 255;
        }
      }
    }
  }
  auto image = image_object(api, doc, page, pixels, W, H);
  if (!image) return image.error();
  // A new image object starts with the identity matrix, so this transform gives it exactly the old
  // placement.
  api.FPDFPageObj_Transform(image.value().get(), m.a, m.b, m.c, m.d, m.e, m.f);
  return replace_at(api, page, index, std::move(image.value()));
}

Result<bridge::Unit> rasterise_on(const Pdfium& api, engine::EngineDoc& doc, pdfium::FPDF_PAGE page,
                                  std::uint32_t index, const std::vector<RedactArea>& areas, const engine::PageBox& box) {
  return rasterise_group_on(api, doc, page, {index}, areas, box);
}

Result<bridge::Unit> rasterise_group_on(const Pdfium& api, engine::EngineDoc& doc, pdfium::FPDF_PAGE page,
                                        const std::vector<std::uint32_t>& indices,
                                        const std::vector<RedactArea>& areas, const engine::PageBox& box) {
  if (indices.empty()) return bridge::Unit{};
  std::vector<pdfium::FPDF_PAGEOBJECT> members;
  std::optional<Box> bounds;
  // All objects are looked up and measured before anything changes, so an error here leaves the
  // page as it was.
  for (std::uint32_t index : indices) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(index));
    if (!object) return engine::engine_error_from_pdfium("object " + std::to_string(index) + " bestaat niet");
    const std::optional<Box> own = raster_bounds(api, object, box);
    if (!own) return engine::engine_error_from_pdfium("grenzen van object kunnen niet worden gelezen");
    bounds = bounds ? Box{std::min(bounds->left, own->left), std::min(bounds->bottom, own->bottom),
                          std::max(bounds->right, own->right), std::max(bounds->top, own->top)}
                    : *own;
    members.push_back(object);
  }

  // The pixels of the page that the objects' box covers, with its rotation
  // undone, as the page is shown without it.
  int rotation = api.FPDFPage_GetRotation(page);
  if (rotation < 0 || rotation > 3) rotation = 0;
  // With the rotation at 0 the width, height and render agree with the unrotated page space of the
  // bounds; a quarter turn would swap the sides. It is put back before the first error return that
  // follows.
  api.FPDFPage_SetRotation(page, 0);
  const int W = static_cast<int>(std::lround(api.FPDF_GetPageWidthF(page) * kScale));
  const int H = static_cast<int>(std::lround(api.FPDF_GetPageHeightF(page) * kScale));
  const double page_left = box.x, page_top = static_cast<double>(box.y) + box.height;
  const auto pixel = [](double v) { return static_cast<int>(std::max(std::floor(v), 0.0)); };
  const int x0 = pixel((bounds->left - page_left) * kScale), x1 = pixel((bounds->right - page_left) * kScale);
  const int y0 = pixel((page_top - bounds->top) * kScale), y1 = pixel((page_top - bounds->bottom) * kScale);
  // The end is exclusive, so 1 is added to keep the last touched pixel. On a 612 x 792 page at the
  // origin, bounds of 73 to 145 across and 683 to 719 up give columns 202 to 402 and rows 202 to
  // 302: 201 x 101 pixels. A box wholly past the right or bottom edge gives no pixels.
  const int col0 = std::min(x0, W), col1 = std::min(std::min(x1, W) + 1, W);
  const int row0 = std::min(y0, H), row1 = std::min(std::min(y1, H) + 1, H);
  const int cols = std::max(col1 - col0, 0), rows = std::max(row1 - row0, 0);

  std::vector<std::uint8_t> render;
  // With nothing to draw this counts as success, and the objects are then removed without a
  // picture.
  bool rendered = cols == 0 || rows == 0;
  if (!rendered) {
    // Only the objects are drawn: every other object is hidden for the
    // render, which covers their box only.
    std::vector<pdfium::FPDF_PAGEOBJECT> hidden;
    const int count = api.FPDFPage_CountObjects(page);
    for (int i = 0; i < count; ++i) {
      pdfium::FPDF_PAGEOBJECT other = api.FPDFPage_GetObject(page, i);
      if (!other || std::find(members.begin(), members.end(), other) != members.end()) continue;
      pdfium::FPDF_BOOL active = 1;
      // Only objects switched off here are remembered. One that was already inactive, such as a
      // member of an earlier group waiting to be dropped, must not be switched on again
      // afterwards.
      if (!api.FPDFPageObj_GetIsActive(other, &active) || active) {
        if (api.FPDFPageObj_SetIsActive(other, 0)) hidden.push_back(other);
      }
    }
    pdfium::ScopedBitmap bitmap(api, api.FPDFBitmap_CreateEx(cols, rows, pdfium::FPDFBitmap_BGRA, nullptr, 0));
    if (bitmap) {
      // The ground is fully transparent, so the picture does not hide what is painted below it
      // where the objects leave gaps.
      api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, cols, rows, 0x00FFFFFF);
      // Scales points to pixels and shifts the box's first column and row to the bitmap's origin,
      // so the bitmap need not be as large as the page.
      const pdfium::FS_MATRIX matrix{static_cast<float>(kScale), 0, 0, static_cast<float>(kScale),
                                     static_cast<float>(-col0), static_cast<float>(-row0)};
      const pdfium::FS_RECTF clip{0, 0, static_cast<float>(cols), static_cast<float>(rows)};
      api.FPDF_RenderPageBitmapWithMatrix(bitmap.get(), page, &matrix, &clip, pdfium::FPDF_REVERSE_BYTE_ORDER);
      const int stride = api.FPDFBitmap_GetStride(bitmap.get());
      const auto* buffer = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
      if (buffer && stride >= cols * 4) {
        render.resize(static_cast<std::size_t>(cols) * rows * 4);
        for (int y = 0; y < rows; ++y) {
          std::memcpy(render.data() + static_cast<std::size_t>(y) * cols * 4,
                      buffer + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(cols) * 4);
        }
        rendered = true;
      }
    }
    // Runs whether or not the render succeeded, or the hidden objects would be lost when the
    // content is written.
    for (pdfium::FPDF_PAGEOBJECT other : hidden) api.FPDFPageObj_SetIsActive(other, 1);
  }
  api.FPDFPage_SetRotation(page, rotation);
  if (!rendered) return engine::engine_error_from_pdfium("pagina kan niet worden getekend");

  pdfium::ScopedPageObject image;
  if (cols > 0 && rows > 0) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(cols) * rows * 4);
    const double step = 1.0 / kScale;
    for (int py = row0; py < row1; ++py) {
      for (int px = col0; px < col1; ++px) {
        const double X = page_left + px * step, Y = page_top - py * step;
        // The pixel itself spans X to X + step and Y - step to Y; the test box adds one pixel on
        // every side, so black reaches slightly beyond the area. Column 202 spans 72.72 to 73.08
        // points and is tested from 72.36 to 73.44.
        const Box test{static_cast<float>(X - step), static_cast<float>(Y - 2 * step), static_cast<float>(X + 2 * step),
                       static_cast<float>(Y + step)};
        const std::size_t at = (static_cast<std::size_t>(py - row0) * cols + (px - col0)) * 4;
        std::uint8_t* out = block.data() + at;
        if (overlaps_any(test, areas)) {
          out[0] = out[1] = out[2] = 0;
          out[3] = 255;
        } else {
          const std::uint8_t* in = render.data() + at;
          // The render was made in reversed byte order (RGBA), while image_object expects BGRA, so
          // red and blue change places.
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = in[3];
        }
      }
    }
    auto made = image_object(api, doc, page, block, cols, rows);
    if (!made) return made.error();
    image = std::move(made.value());
    // Stretches the unit square to the size in points, then moves its lower left corner into
    // place; the order matters, as scaling last would scale the offset too. In the example above
    // the picture is 72.36 x 36.36 points with its corner at 72.72, 682.92.
    api.FPDFPageObj_Transform(image.get(), cols / kScale, 0, 0, rows / kScale, 0, 0);
    api.FPDFPageObj_Transform(image.get(), 1, 0, 0, 1, page_left + col0 / kScale, page_top - row1 / kScale);
  }
  // The picture takes the place of the last object; the others go when the
  // page's content is written next.
  for (std::size_t i = 0; i + 1 < members.size(); ++i) {
    if (!api.FPDFPageObj_SetIsActive(members[i], 0)) {
      return engine::engine_error_from_pdfium("object " + std::to_string(indices[i]) + " kan niet worden verwijderd");
    }
  }
  // With a picture the list keeps its length and other indices stay valid. Without one it becomes
  // an entry shorter, and the objects after it move down by one.
  return replace_at(api, page, indices.back(), std::move(image));
}

// Bounds without width or without height both lead to the page box, whatever the object's type.
// Bounds that cannot be read stay empty, which rasterise_group_on reports as an error.
std::optional<Box> raster_bounds(const Pdfium& api, pdfium::FPDF_PAGEOBJECT object, const engine::PageBox& box) {
  std::optional<Box> bounds = object_bounds(api, object);
  // A shading without a clip paints the whole page while PDFium gives it no
  // extent: its picture is taken of the whole page, or it would vanish.
  if (bounds && !(bounds->right > bounds->left && bounds->top > bounds->bottom)) {
    bounds = Box{box.x, box.y, box.x + box.width, box.y + box.height};
  }
  return bounds;
}

}  // namespace folvane::redact
