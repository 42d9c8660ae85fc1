#include "contentcut/rewrite_step.h"

#include <memory>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "contentcut/appended_update.h"
#include "contentcut/changed_streams.h"
#include "contentcut/page_by_counts.h"
#include "contentcut/unreached_objects.h"
#include "lock/qpdf_io.h"
#include "save/pdfium_save.h"

namespace folvane::contentcut {
namespace {

// The pages the change is given: every page, or with only_pages_of_update
// those update_of and also_read name. These are found by going down the
// tree where it leads there and an update can be appended (`appendable`);
// the reading then lets go of every object they do not reach (`walked`).
// Otherwise every page is listed, and must be as many as PDFium reads.
std::optional<std::vector<QPDFPageObjectHelper>> pages_to_change(QPDF& pdf, const RewriteStep& step,
                                                                 bool appendable, int page_count, bool& walked) {
  walked = false;
  const bool some = step.update_of && step.only_pages_of_update;
  std::vector<std::uint32_t> named;
  if (some) {
    named = *step.update_of;
    if (step.also_read) named.insert(named.end(), step.also_read->begin(), step.also_read->end());
  }
  // A reading handed on to a later step is kept whole.
  if (some && !step.read && page_count > 0 && appendable) {
    std::vector<QPDFPageObjectHelper> found;
    for (std::uint32_t index : named) {
      auto page = page_by_counts(pdf, index, static_cast<std::uint32_t>(page_count));
      if (!page) break;
      found.push_back(*page);
    }
    if (found.size() == named.size()) {
      let_go_of_unreached_objects(pdf, found);
      walked = true;
      return found;
    }
  }
  std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
  if (all.size() != static_cast<std::size_t>(page_count)) return std::nullopt;
  if (!some) return all;
  std::vector<QPDFPageObjectHelper> pages;
  for (std::uint32_t index : named) pages.push_back(all.at(index));
  return pages;
}

}  // namespace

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
      const std::optional<UpdateBase> base = step.update_of ? update_base(pdf, *bytes) : std::nullopt;
      bool walked = false;
      auto pages = pages_to_change(pdf, step, base.has_value(), doc.page_count(), walked);
      if (!pages) return false;
      if (!step.change(pdf, *pages, reading.parsed.get())) return false;
      reading.parsed.reset();
      // The streams the change wrote are compressed once, for whichever
      // write follows; an update and a write with the streams as stored
      // copy the others as the file holds them.
      if (step.update_of || !step.streams_as_stored) compress_changed_streams(pdf);
      if (base) {
        std::vector<QPDFPageObjectHelper> touched;
        for (std::size_t i = 0; i < step.update_of->size(); ++i) {
          touched.push_back(step.only_pages_of_update ? pages->at(i) : pages->at(step.update_of->at(i)));
        }
        if (auto update = appended_update(pdf, *bytes, *base, touched)) {
          rewritten = std::move(*update);
          return true;
        }
      }
      // A reading that let go of objects holds too little for a whole write.
      if (walked) return false;
      if (step.streams_as_stored) {
        rewritten = lock::write_pdf(pdf, bytes->size() + 65536, [](QPDFWriter& w) {
          w.setCompressStreams(true);
          w.setDecodeLevel(qpdf_dl_none);
        });
      } else {
        rewritten = lock::write_pdf(pdf, bytes->size() + 65536, [](QPDFWriter&) {});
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
  return rewrite_page_reading(
      api, doc, page_index, page_index,
      [&](QPDF& pdf, QPDFPageObjectHelper page, QPDFPageObjectHelper) { return change(pdf, page); }, holds, name);
}

engine::Result<bool> rewrite_page_reading(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                          std::uint32_t page_index, std::uint32_t read_index,
                                          const PageChangeReading& change,
                                          const std::function<engine::Result<bool>(pdfium::FPDF_DOCUMENT)>& holds,
                                          const char* name) {
  const std::vector<std::uint32_t> pages{page_index}, read{read_index};
  RewriteStep step;
  step.change = [&](QPDF& pdf, std::vector<QPDFPageObjectHelper>& found, PagesParsed*) {
    return change(pdf, found.at(0), found.size() > 1 ? found.at(1) : found.at(0));
  };
  step.update_of = &pages;
  step.only_pages_of_update = true;
  if (read_index != page_index) step.also_read = &read;
  step.holds = holds;
  step.streams_as_stored = true;
  step.name = name;
  return rewrite_document(api, doc, step);
}

}  // namespace folvane::contentcut
