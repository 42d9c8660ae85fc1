// A file as qpdf has read it, handed from one rewrite of a document to the
// next, so that the next step does not read the whole file again.
#pragma once

#include <qpdf/QPDF.hh>

#include <atomic>
#include <future>
#include <memory>

#include "contentcut/content_items.h"
#include "folvane/bridge/types.h"

namespace folvane::contentcut {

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
// wrote. A reading may still be in the making on another thread (its pages
// being parsed ahead): the first take waits for it, and asks it to stop
// first when it is no longer of the document's bytes.
class ReadPdf {
 public:
  ReadPdf() = default;
  ReadPdf(const ReadPdf&) = delete;
  ReadPdf& operator=(const ReadPdf&) = delete;
  ~ReadPdf() { stop_pending(); }

  // The reading, taken out, when it is of `now` (the document's bytes as
  // they are now, null when PDFium holds more than they do); else none, and
  // the reading is let go.
  QpdfReading take(const bridge::Bytes* now) {
    const bool same = now && now == of_;
    if (pending_.valid()) {
      if (!same) stop_pending();
      reading_ = pending_.get();
    }
    QpdfReading taken = std::move(reading_);
    reading_ = {};
    of_ = nullptr;
    if (!same) return {};
    return taken;
  }
  // `reading` holds what `of` holds, changed in nothing.
  void give(QpdfReading reading, const bridge::Bytes* of) {
    stop_pending();
    pending_ = {};
    reading_ = std::move(reading);
    of_ = of;
  }
  // The same, once `pending` is ready; `stop` asks it to stop early.
  void give_pending(std::future<QpdfReading> pending, std::shared_ptr<std::atomic<bool>> stop,
                    const bridge::Bytes* of) {
    give({}, of);
    pending_ = std::move(pending);
    stop_ = std::move(stop);
  }

 private:
  void stop_pending() {
    if (pending_.valid() && stop_) stop_->store(true);
  }
  QpdfReading reading_;
  const bridge::Bytes* of_ = nullptr;
  std::future<QpdfReading> pending_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace folvane::contentcut
