/*
 * Writes a PDF front to back, one image-bearing page at a time, without seeking back. Bytes pass
 * through put, which counts them in offset_ and gathers them until flush hands them to the sink.
 * begin_object notes where each object starts, and finish turns those notes into the
 * cross-reference table. Objects 1 to 3 (catalog, page tree, document information) are written
 * last, because the page tree must list every page. The order is begin, then start_page, draw and
 * end_page for each sheet, then finish; once failed_ is set, later writes are refused.
 */
#include "print/sheet_pdf_writer.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "pdfstr/pdf_strings.h"

namespace folvane::print {
namespace {

// PDF numbers have no exponent, hence the fixed notation. Trailing zeros go, but the loop stops at
// the point: 595.2000 becomes 595.2, 100.0000 becomes 100, and -0.00001 ends up as 0.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Bytes gathered before they go to the sink.
constexpr std::size_t kFlushBytes = std::size_t{256} << 10;

std::string ref(int object) { return std::to_string(object) + " 0 R"; }

// Deflates rows of RGB into the sink a block at a time.
class FlateStream {
 public:
  // Only a reference to `out` is kept, so the function must outlive the stream.
  explicit FlateStream(const std::function<bool(const std::uint8_t*, std::size_t)>& out) : out_(out) {
    ok_ = deflateInit(&z_, Z_BEST_SPEED) == Z_OK;
  }
  ~FlateStream() { deflateEnd(&z_); }
  FlateStream(const FlateStream&) = delete;
  FlateStream& operator=(const FlateStream&) = delete;

  bool write(const std::uint8_t* data, std::size_t size, bool last) {
    if (!ok_) return false;
    z_.next_in = const_cast<std::uint8_t*>(data);
    z_.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    int status;
    // A full output buffer means deflate may have more to give, so it is called again. On the last
    // row the loop also runs until the stream's end marker is out.
    do {
      z_.next_out = buffer_;
      z_.avail_out = sizeof buffer_;
      status = deflate(&z_, flush);
      if (status == Z_STREAM_ERROR) return ok_ = false;
      const std::size_t made = sizeof buffer_ - z_.avail_out;
      if (made > 0 && !out_(buffer_, made)) return ok_ = false;
    } while (z_.avail_out == 0 || (last && status != Z_STREAM_END));
    return true;
  }

 private:
  const std::function<bool(const std::uint8_t*, std::size_t)>& out_;
  z_stream z_{};
  bool ok_ = false;
  std::uint8_t buffer_[64 * 1024];
};

}  // namespace

SheetPdfWriter::SheetPdfWriter(SheetGeometry geometry, Sink sink)
    : geometry_(geometry), sink_(std::move(sink)) {
  // Room for a buffer just under the flush limit plus one full 64 KiB block from FlateStream, so
  // image data does not make it grow.
  buffer_.reserve(kFlushBytes + 64 * 1024);
}

bool SheetPdfWriter::put(const std::uint8_t* data, std::size_t size) {
  if (failed_) return false;
  buffer_.insert(buffer_.end(), data, data + size);
  // Counts bytes still in the buffer too, so offset_ is the position in the document, not what the
  // sink has received.
  offset_ += size;
  return buffer_.size() < kFlushBytes || flush();
}

bool SheetPdfWriter::flush() {
  if (failed_) return false;
  if (!buffer_.empty() && !sink_(buffer_.data(), buffer_.size())) return !(failed_ = true);
  buffer_.clear();
  return true;
}

bool SheetPdfWriter::put(std::string_view text) {
  return put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool SheetPdfWriter::begin_object(int number) {
  // Objects are not written in numerical order (2, 1 and 3 come last), so the list only grows here
  // and is filled by number.
  if (offsets_.size() < static_cast<std::size_t>(number)) offsets_.resize(static_cast<std::size_t>(number), 0);
  offsets_[static_cast<std::size_t>(number - 1)] = offset_;
  return put(std::to_string(number) + " 0 obj\n");
}

bool SheetPdfWriter::begin(const std::string& title) {
  title_ = title;
  // The second line is a comment of bytes above 127, the customary sign that the file holds binary
  // data.
  return put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

bool SheetPdfWriter::start_page() {
  content_.clear();
  page_images_.clear();
  return !failed_;
}

bool SheetPdfWriter::write_image(const std::uint8_t* bgra, int iw, int ih, int number, int length_number) {
  if (!begin_object(number)) return false;
  // The compressed size is unknown until the rows have been deflated, so /Length refers to an
  // object written after the stream.
  if (!put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(iw) + " /Height " + std::to_string(ih) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + ref(length_number) +
           " >>\nstream\n")) {
    return false;
  }
  const std::uint64_t start = offset_;
  const std::function<bool(const std::uint8_t*, std::size_t)> counted = [this](const std::uint8_t* d,
                                                                                std::size_t n) { return put(d, n); };
  FlateStream flate(counted);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(iw) * 3);
  for (int y = 0; y < ih; ++y) {
    const std::uint8_t* src = bgra + static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) * 4;
    for (int x = 0; x < iw; ++x) {
      // Blue, green, red becomes red, green, blue. Alpha is dropped, so the image must already be
      // opaque.
      row[static_cast<std::size_t>(x) * 3 + 0] = src[x * 4 + 2];
      row[static_cast<std::size_t>(x) * 3 + 1] = src[x * 4 + 1];
      row[static_cast<std::size_t>(x) * 3 + 2] = src[x * 4 + 0];
    }
    // The stream may be half written at this point; failed_ keeps anything from being added after
    // it.
    if (!flate.write(row.data(), row.size(), y + 1 == ih)) return !(failed_ = true);
  }
  // Only deflated bytes were put since `start`, so the difference is the stream's length.
  const std::uint64_t length = offset_ - start;
  if (!put("\nendstream\nendobj\n")) return false;
  if (!begin_object(length_number)) return false;
  return put(std::to_string(length) + "\nendobj\n");
}

bool SheetPdfWriter::draw(int x, int y, int dst_w, int dst_h, const std::uint8_t* bgra, int iw, int ih) {
  if (failed_ || bgra == nullptr || iw < 1 || ih < 1 || dst_w < 1 || dst_h < 1) return false;
  const int image = next_object();
  const int length = next_object();
  if (!write_image(bgra, iw, ih, image, length)) return false;
  const double w = dst_w * geometry_.pt_per_px_x;
  const double h = dst_h * geometry_.pt_per_px_y;
  const double left = geometry_.area_left_pt + x * geometry_.pt_per_px_x;
  // Device pixels count down from the top, PDF points up from the bottom. With a height of 842, no
  // top margin and 0.24 points per pixel, y = 100 and dst_h = 1000 give h = 240 and bottom = 842 -
  // 24 - 240 = 578.
  const double bottom = geometry_.height_pt - geometry_.area_top_pt - y * geometry_.pt_per_px_y - h;
  // An image fills a 1 × 1 square in PDF; cm scales and moves it, and q and Q keep that from
  // affecting the next image. The name is the image's index on this page, matching the resources
  // in end_page.
  content_ += "q " + number(w) + " 0 0 " + number(h) + " " + number(left) + " " + number(bottom) + " cm /Im" +
              std::to_string(page_images_.size()) + " Do Q\n";
  page_images_.push_back(image);
  return true;
}

bool SheetPdfWriter::end_page() {
  if (failed_) return false;
  const int content = next_object();
  if (!begin_object(content)) return false;
  // The line break before endstream is not part of the counted length.
  if (!put("<< /Length " + std::to_string(content_.size()) + " >>\nstream\n" + content_ + "\nendstream\nendobj\n")) {
    return false;
  }
  std::string images;
  for (std::size_t i = 0; i < page_images_.size(); ++i) images += " /Im" + std::to_string(i) + " " + ref(page_images_[i]);
  const int page = next_object();
  if (!begin_object(page)) return false;
  if (!put("<< /Type /Page /Parent " + ref(2) + " /MediaBox [0 0 " + number(geometry_.width_pt) + " " +
           number(geometry_.height_pt) + "] /Resources << /XObject <<" + images + " >> >> /Contents " + ref(content) +
           " >>\nendobj\n")) {
    return false;
  }
  pages_.push_back(page);
  content_.clear();
  page_images_.clear();
  // Flushing per sheet makes a failing sink fail the sheet it happened on.
  return flush();
}

bool SheetPdfWriter::finish() {
  if (failed_) return false;
  std::string kids;
  for (int p : pages_) kids += ref(p) + " ";
  if (!begin_object(2) ||
      !put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n")) {
    return false;
  }
  if (!begin_object(1) || !put("<< /Type /Catalog /Pages " + ref(2) + " >>\nendobj\n")) return false;
  if (!begin_object(3) || !put("<< /Title " + pdfstr::pdf_text_string(title_) + " /Producer (Folvane) >>\nendobj\n")) {
    return false;
  }
  // One slot for every number handed out, as the table's position alone tells which object an
  // entry belongs to.
  offsets_.resize(static_cast<std::size_t>(last_object_), 0);
  const std::uint64_t xref = offset_;
  // The count is one higher than the last number because object 0, the head of the free list,
  // comes first.
  std::string table = "xref\n0 " + std::to_string(last_object_ + 1) + "\n0000000000 65535 f\r\n";
  for (std::uint64_t at : offsets_) {
    char line[24];
    // Entries must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter and two
    // line-end bytes. Readers find an entry by multiplying.
    std::snprintf(line, sizeof line, "%010llu 00000 n\r\n", static_cast<unsigned long long>(at));
    table += line;
  }
  table += "trailer\n<< /Size " + std::to_string(last_object_ + 1) + " /Root " + ref(1) + " /Info " + ref(3) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return put(table) && flush();
}

}  // namespace folvane::print
