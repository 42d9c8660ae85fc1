// Opening documents on the engine thread: reading the file, the lock probe,
// registration in the document table and in the lock and signature
// registries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/document_table.h"
#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "lock/distinct_signatures.h"
#include "lock/lock_registry.h"
#include "lock/signature_list.h"

namespace folvane::engine {

// The lock probe of a loaded document.
lock::LockProbe probe_loaded(const Pdfium& api, pdfium::FPDF_DOCUMENT document);
// The same with the signature count already read.
lock::LockProbe probe_loaded(const Pdfium& api, pdfium::FPDF_DOCUMENT document, int signature_count);
// The lock probe of bytes, loaded with the password when given; all zero
// when PDFium cannot load them.
lock::LockProbe probe_document(const Pdfium& api, const bridge::Bytes& bytes,
                               const std::optional<std::string>& password);

// Reads the page sizes, the title and whether the form was left out, takes
// the next handle, registers the lock level and signatures under it and puts
// the document into the table: as an opened document with its lock probe,
// or, without one, as a merge result. pdfa is left absent. `sizes`, when
// it holds one size for every page, are the page sizes known already (a
// merge's pages are its sources' pages, which PDFium has read): PDFium then
// does not read every page of the new document to find them.
Result<bridge::PdfDocumentInfo> register_document(const Pdfium& api, DocumentTable& table,
                                                  std::unique_ptr<EngineDoc> doc,
                                                  const std::optional<lock::LockProbe>& probe,
                                                  std::vector<bridge::PdfPageSize> sizes = {});
// The same with the document's signatures already read (signatures_read)
// and `per_value` made of them, lock::signature_list(signatures.values,
// the document's source bytes).
Result<bridge::PdfDocumentInfo> register_document(const Pdfium& api, DocumentTable& table,
                                                  std::unique_ptr<EngineDoc> doc,
                                                  const std::optional<lock::LockProbe>& probe,
                                                  const lock::DistinctSignatures& signatures,
                                                  const bridge::List<bridge::PdfSignatureInfo>& per_value,
                                                  std::vector<bridge::PdfPageSize> sizes = {});

// The size of every page of a loaded document as PDFium reads it, in
// order; an error names the first page it cannot read.
Result<std::vector<bridge::PdfPageSize>> page_sizes(const Pdfium& api, pdfium::FPDF_DOCUMENT document, int count);

Result<bridge::PdfDocumentInfo> open_bytes(const Pdfium& api, DocumentTable& table, bridge::Bytes bytes,
                                           const std::optional<std::string>& password);
Result<bridge::PdfDocumentInfo> open_file(const Pdfium& api, DocumentTable& table, const std::string& path,
                                          const std::optional<std::string>& password);

// The largest file the engine reads into memory.
inline constexpr std::uint64_t kMaxOpenBytes = std::uint64_t{2} << 30;

// The whole file; File with "{path}: {system's description}" when it cannot
// be read. The file is opened without waiting (a named pipe never blocks the
// engine) and read only when it is a regular file ("{path}: dit is geen
// gewoon bestand") of at most kMaxOpenBytes ("{path}: het bestand is te
// groot om te openen (meer dan 2 GB)").
Result<bridge::Bytes> read_whole_file(const std::string& path);

}  // namespace folvane::engine
