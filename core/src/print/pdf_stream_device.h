// A device whose job is one PDF streamed out sheet by sheet: the pages go
// through SheetPdfWriter; the backend opens and closes where the bytes go.
#pragma once

#include <memory>

#include "print/print_port.h"
#include "print/sheet_pdf_writer.h"

namespace folvane::print {

class PdfStreamDevice : public PrintDevice {
 public:
  bool start_page() override { return writer_ && writer_->start_page(); }
  bool draw(int x, int y, int dst_w, int dst_h, const std::uint8_t* bgra, int iw, int ih) override {
    return writer_ && writer_->draw(x, y, dst_w, dst_h, bgra, iw, ih);
  }
  bool end_page() override { return writer_ && writer_->end_page(); }

 protected:
  // Starts the document with the writer's header.
  bool begin_writer(SheetGeometry geometry, SheetPdfWriter::Sink sink, const std::string& title) {
    writer_ = std::make_unique<SheetPdfWriter>(geometry, std::move(sink));
    return writer_->begin(title);
  }
  // Writes the document's end; the writer is gone afterwards.
  bool finish_writer() {
    const bool ok = writer_ && writer_->finish();
    writer_.reset();
    return ok;
  }
  void drop_writer() { writer_.reset(); }

 private:
  std::unique_ptr<SheetPdfWriter> writer_;
};

// A4 at 300 dots per inch, wholly printable: 2480 × 3508 pixels.
inline constexpr int kA4Width300 = 2480;
inline constexpr int kA4Height300 = 3508;

}  // namespace folvane::print
