#include "engine/open_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/document_signatures.h"
#include "engine/pdfium_failure.h"
#include "engine/form_reading_ahead.h"
#include "files/atomic_write.h"
#include "lock/distinct_signatures.h"
#include "lock/drawn_revision_check.h"
#include "lock/signature_list.h"
#include "lock/trust_worker.h"
#include "meta/info_reading.h"
#include "meta/pdfa_scan.h"

namespace folvane::engine {
namespace {

// The path and the system's words for `error`, with its number, from which
// the application says the common causes in Dutch.
EngineError file_error(const std::string& path, int error) {
  return EngineError::file(path + ": " + std::error_code(error, std::generic_category()).message() + " (os error " +
                           std::to_string(error) + ")");
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

lock::LockProbe probe_loaded(const Pdfium& api, pdfium::FPDF_DOCUMENT document) {
  return probe_loaded(api, document, api.FPDF_GetSignatureCount(document));
}

lock::LockProbe probe_loaded(const Pdfium& api, pdfium::FPDF_DOCUMENT document, int signature_count) {
  return lock::probe_from(api.FPDF_GetSecurityHandlerRevision(document), api.FPDF_GetDocPermissions(document),
                          signature_count);
}

lock::LockProbe probe_document(const Pdfium& api, const bridge::Bytes& bytes,
                               const std::optional<std::string>& password) {
  if (bytes.empty()) return {};
  pdfium::ScopedDocument document(
      api, api.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), password ? password->c_str() : nullptr));
  if (!document) return {};
  return probe_loaded(api, document.get());
}

Result<bridge::PdfDocumentInfo> register_document(const Pdfium& api, DocumentTable& table,
                                                  std::unique_ptr<EngineDoc> doc,
                                                  const std::optional<lock::LockProbe>& probe,
                                                  std::vector<bridge::PdfPageSize> sizes) {
  const lock::DistinctSignatures distinct = distinct_raw_signatures(api, doc->document(), doc->source_bytes());
  const auto per_value = lock::signature_list(distinct.values, doc->source_bytes());
  return register_document(api, table, std::move(doc), probe, distinct, per_value, std::move(sizes));
}

Result<std::vector<bridge::PdfPageSize>> page_sizes(const Pdfium& api, pdfium::FPDF_DOCUMENT document, int count) {
  std::vector<bridge::PdfPageSize> sizes;
  sizes.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    pdfium::FS_SIZEF size{};
    if (!api.FPDF_GetPageSizeByIndexF(document, i, &size)) {
      return engine_error_from_load("de afmetingen van pagina " + std::to_string(i) + " kunnen niet worden gelezen");
    }
    sizes.push_back(bridge::PdfPageSize{size.width, size.height});
  }
  return sizes;
}

Result<bridge::PdfDocumentInfo> register_document(const Pdfium& api, DocumentTable& table,
                                                  std::unique_ptr<EngineDoc> doc,
                                                  const std::optional<lock::LockProbe>& probe,
                                                  const lock::DistinctSignatures& distinct,
                                                  const bridge::List<bridge::PdfSignatureInfo>& per_value,
                                                  std::vector<bridge::PdfPageSize> sizes) {
  bridge::PdfDocumentInfo info;
  const int count = std::max(doc->page_count(), 0);
  if (sizes.size() == static_cast<std::size_t>(count)) {
    info.pages = std::move(sizes);
  } else {
    auto read = page_sizes(api, doc->document(), count);
    if (!read) return read.error();
    info.pages = std::move(read.value());
  }
  info.pageCount = static_cast<bridge::u32>(count);
  info.title = meta::read_info_field(api, doc->document(), meta::InfoField::Title);
  info.formLeftOut = doc->form_left_out();
  info.encrypted = !meta::has_no_security_handler(api, doc->document());
  info.hasForm = api.FPDF_GetFormType(doc->document()) != pdfium::FORMTYPE_NONE;

  const bridge::u32 handle = table.allocate_handle();
  // Each signature is checked against the bytes the document was read from
  // (a merge result has none). Whether the user's issuers vouch for each
  // signer follows from a check off this thread: the certificate database
  // may be held by a signing that waits for its PIN.
  // Fields that share one value are checked and read once.
  auto signatures = lock::spread(per_value, distinct.of);
  if (probe) {
    const std::uint64_t ticket = distinct.of.empty() ? 0 : lock::new_trust_ticket();
    std::vector<lock::SignerCheck> checks;
    if (ticket != 0) {
      checks = lock::spread(lock::signer_checks(distinct.values, per_value), distinct.of);
      for (bridge::PdfSignatureInfo& s : signatures) s.trust = bridge::PdfSignerTrust::checking;
    }
    // A signature over an earlier revision holds only while the file draws
    // its pages as that revision did: judged on this thread between the
    // window's renders, beside the trust check.
    auto drawn = lock::DrawnRevisionCheck::needed(doc->source_bytes(), doc->password(), distinct, signatures);
    lock::register_opened(handle, *probe, std::move(signatures), ticket);
    doc->set_signatures_from_source(true);
    lock::check_drawn_later(ticket, std::move(drawn));
    if (ticket != 0) lock::check_signers_later(ticket, std::move(checks));
  } else {
    lock::register_merged(handle, std::move(signatures));
  }
  table.put(handle, std::move(doc));
  info.handle = handle;
  return info;
}

Result<bridge::PdfDocumentInfo> open_bytes(const Pdfium& api, DocumentTable& table, bridge::Bytes bytes,
                                           const std::optional<std::string>& password) {
  auto doc = load_document(api, std::move(bytes), password, false);
  if (!doc) return doc.error();
  EngineDoc& loaded = *doc.value();
  // The probe reads the document just loaded: the same bytes with the same
  // password, so a second load would read the same answers. The signatures
  // are read once, for the probe's count and the list; the form's check and
  // the signature fields share one qpdf reading, made meanwhile on a thread
  // of its own, and PDFium's form is set up once that check has answered.
  // The values that reading meets are checked meanwhile too.
  std::optional<FormReadingAhead> form;
  if (api.FPDF_GetFormType(loaded.document()) != pdfium::FORMTYPE_NONE) {
    form.emplace(loaded.source_bytes(), password);
  }
  std::optional<std::string> pdfa = meta::pdfa_scan(loaded.source_bytes());
  const int count = api.FPDF_GetSignatureCount(loaded.document());
  FormAnswers answers;
  if (form) {
    answers = form->take();
    loaded.set_up_form(answers.too_long);
  }
  const lock::DistinctSignatures raw = signatures_read(
      api, loaded.document(), count, [&answers] { return std::move(answers.signatures); });
  const auto per_value = form ? form->records(raw.values) : lock::signature_list(raw.values, loaded.source_bytes());
  const lock::LockProbe probe = probe_loaded(api, doc.value()->document(), static_cast<int>(raw.of.size()));
  auto info = register_document(api, table, std::move(doc.value()), probe, raw, per_value);
  if (info) info->pdfa = std::move(pdfa);
  return info;
}

Result<bridge::PdfDocumentInfo> open_file(const Pdfium& api, DocumentTable& table, const std::string& path,
                                          const std::optional<std::string>& password) {
  auto bytes = read_whole_file(path);
  if (!bytes) return bytes.error();
  return open_bytes(api, table, std::move(bytes.value()), password);
}

Result<bridge::Bytes> read_whole_file(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return file_error(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return file_error(path, errno);
  // A folder, a pipe, a device: only a regular file is read.
  if (!S_ISREG(st.st_mode)) return EngineError::file(path + ": " + files::kNotARegularFile);
  const auto too_large = [&path] {
    return EngineError::file(path + ": het bestand is te groot om te openen (meer dan 2 GB)");
  };
  if (static_cast<std::uint64_t>(st.st_size) > kMaxOpenBytes) return too_large();
  bridge::Bytes bytes;
  try {
    // The size is only a first guess: the file may grow or shrink meanwhile.
    // One byte more lets the read that finds the end fit without growing.
    bytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
    std::size_t used = 0;
    for (;;) {
      if (used == bytes.size()) {
        if (used > kMaxOpenBytes) return too_large();
        bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxOpenBytes + 1));
      }
      const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        return file_error(path, errno);
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    if (used > kMaxOpenBytes) return too_large();
    bytes.resize(used);
  } catch (const std::bad_alloc&) {
    return file_error(path, ENOMEM);
  }
  return bytes;
}

}  // namespace folvane::engine
