#include "contentcut/rewrite_step.h"

#include <memory>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "contentcut/appended_update.h"
#include "contentcut/changed_streams.h"
#include "lock/qpdf_io.h"
#include "save/pdfium_save.h"

namespace folvane::contentcut {

engine::Result<const bridge::Bytes*> document_bytes(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                    bridge::Bytes& saved) {
  if (const bridge::Bytes* current = doc.current_bytes()) return current;
  auto written = save::pdfium_save(api, doc);
  if (!written) return written.error();
  saved = std::move(written.value());
  return &saved;
}

engine::Result<bool> rewrite_document(const pdfium::Pdfium& api, engine::EngineDoc& doc, const RewriteStep& step) {
  bridge::Bytes saved;
  auto current = document_bytes(api, doc, saved);
  if (!current) return current.error();
  const bridge::Bytes* bytes = *current;
  ReadPdf* read = step.read;
  QpdfReading reading = read ? read->take(doc.current_bytes()) : QpdfReading{};
  bridge::Bytes rewritten;
  // The copy read, changed and written; false when nothing changed.
  const auto rewrite = [&]() -> bool {
    try {
      if (!reading.pdf) {
        // A reading handed on keeps the bytes it reads from, unless they
        // are the source, which the document keeps.
        const bridge::Bytes* from = bytes;
        if (read && from != &doc.source_bytes()) {
          reading.input = std::make_shared<const bridge::Bytes>(*bytes);
          from = reading.input.get();
        }
        reading.pdf = std::make_unique<QPDF>();
        reading.pdf->setSuppressWarnings(true);
        reading.pdf->processMemoryFile(step.name, reinterpret_cast<const char*>(from->data()), from->size(),
                                       doc.password() ? doc.password()->c_str() : nullptr);
      }
      QPDF& pdf = *reading.pdf;
      std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
      if (all.size() != static_cast<std::size_t>(doc.page_count())) return false;
      if (!step.change(pdf, all, reading.parsed.get())) return false;
      reading.parsed.reset();
      if (step.streams_as_stored) {
        rewritten = lock::write_pdf(pdf, bytes->size() + 65536, [](QPDFWriter& w) {
          w.setCompressStreams(true);
          w.setDecodeLevel(qpdf_dl_none);
        });
      } else {
        // Only the streams the change wrote are compressed; the others are
        // copied as the file holds them.
        compress_changed_streams(pdf);
        std::optional<bridge::Bytes> update;
        if (step.update_of) {
          std::vector<QPDFPageObjectHelper> touched;
          for (std::uint32_t index : *step.update_of) touched.push_back(all.at(index));
          update = appended_update(pdf, *bytes, touched);
        }
        rewritten = update ? std::move(*update) : lock::write_pdf(pdf, bytes->size() + 65536, [](QPDFWriter&) {});
      }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  bool changed = rewrite();
  if (bytes != &saved && reading.pdf && reading.pdf->anyWarnings()) {
    auto written = save::pdfium_save(api, doc);
    if (!written) return written.error();
    saved = std::move(written.value());
    bytes = &saved;
    reading = {};
    changed = rewrite();
  }
  if (!changed) return false;
  pdfium::ScopedDocument loaded(api, api.FPDF_LoadMemDocument64(rewritten.data(), rewritten.size(),
                                                                doc.password() ? doc.password()->c_str() : nullptr));
  if (!loaded || api.FPDF_GetPageCount(loaded.get()) != doc.page_count()) return false;
  if (step.holds) {
    auto held = step.holds(loaded.get());
    if (!held) return held.error();
    if (!held.value()) return false;
  }
  doc.replace_document(loaded.release(), std::move(rewritten));
  doc.mark_changed_in_bytes();
  if (read) read->give(std::move(reading), doc.current_bytes());
  return true;
}

engine::Result<bool> rewrite_page(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                  const PageChange& change,
                                  const std::function<engine::Result<bool>(pdfium::FPDF_DOCUMENT)>& holds,
                                  const char* name) {
  RewriteStep step;
  step.change = [&](QPDF& pdf, std::vector<QPDFPageObjectHelper>& all, PagesParsed*) {
    return change(pdf, all.at(page_index));
  };
  step.holds = holds;
  step.streams_as_stored = true;
  step.name = name;
  return rewrite_document(api, doc, step);
}

}  // namespace folvane::contentcut
