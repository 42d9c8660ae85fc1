// A file as qpdf has read it, handed from one step of a redaction to the
// next, so that the next step does not read the whole file again.
#pragma once

#include <qpdf/QPDF.hh>

#include <memory>

#include "contentcut/content_items.h"
#include "folvane/bridge/types.h"

namespace folvane::redact {

// qpdf's reading of a file, with the bytes it reads from when it keeps them
// itself (qpdf reads a file's streams when it writes them).
struct QpdfReading {
  std::shared_ptr<const bridge::Bytes> input;  // null: the bytes outlive the reading
  std::unique_ptr<QPDF> pdf;                   // let go before `input`
  // Pages of `pdf` parsed before, as they are in it; let go when a rewrite
  // changes it.
  std::unique_ptr<PagesParsed> parsed;
};

// Every rewrite of the scratch document's pages takes the reading and gives
// its own, so that the reading held is always of the bytes the last one
// wrote.
class ReadPdf {
 public:
  // The reading, taken out, when it is of `now` (the document's bytes as
  // they are now, null when PDFium holds more than they do); else none, and
  // the reading is let go.
  QpdfReading take(const bridge::Bytes* now) {
    QpdfReading taken = std::move(reading_);
    const bool same = now && now == of_;
    reading_ = {};
    of_ = nullptr;
    if (!same) return {};
    return taken;
  }
  // `reading` holds what `of` holds, changed in nothing.
  void give(QpdfReading reading, const bridge::Bytes* of) {
    reading_ = std::move(reading);
    of_ = of;
  }

 private:
  QpdfReading reading_;
  const bridge::Bytes* of_ = nullptr;
};

}  // namespace folvane::redact
