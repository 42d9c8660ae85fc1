/*
 * Answers questions about certificates from two sources in a fixed order: the NSS database first,
 * then the PKCS#12 entries held in this process. For chains and signatures the database gives an
 * optional inside a Result: an outer error ends the request, an empty optional passes the id on to
 * the imports, and an id found in neither gives kNotFound.
 */
#include "certstore/cert_store.h"

#include "certstore/nss_store.h"
#include "certstore/pfx_store.h"
#include "certstore/store_texts.h"
#include "sign/certificate.h"

namespace folvane::certstore {

engine::Result<bridge::List<bridge::PdfCertificate>> list_certificates() {
  auto listed = nss_keyed_certificates();
  if (!listed) return listed.error();
  KeyedCertificates entries = std::move(listed.value());
  {
    // Taken only after the database has been read and released, so this never holds the two locks
    // in the opposite order to certificate_chain, which takes this one first.
    auto lock = lock_imports();
    add_imported_certificates(entries);
  }
  bridge::List<bridge::PdfCertificate> out;
  for (const KeyedCertificate& e : entries) {
    const auto info = sign::parse_certificate(e.der);
    if (info) out.push_back(sign::to_pdf_certificate(info.value(), e.id));
  }
  return out;
}

engine::Result<bridge::List<bridge::Bytes>> certificate_chain(const std::string& id) {
  // Held to the end because pfx_chain works through a pointer into the import list.
  auto lock = lock_imports();
  auto from_database = nss_chain(id);
  if (!from_database) return from_database.error();
  if (from_database.value()) return std::move(*from_database.value());
  if (auto imported = pfx_chain(id)) return std::move(*imported);
  return store_error(kNotFound);
}

engine::Result<bridge::Bytes> sign_with_certificate(const std::string& id, const bridge::Bytes& data, bool is_ec) {
  auto lock = lock_imports();
  auto from_database = nss_sign(id, data, is_ec);
  if (!from_database) return from_database.error();
  // The inner Result may itself be an error: a cancelled PIN is returned here and the imports are
  // not tried.
  if (from_database.value()) return std::move(*from_database.value());
  if (auto imported = pfx_sign(id, data, is_ec)) return std::move(*imported);
  return store_error(kNotFound);
}

engine::Result<bridge::PdfCertificate> import_pfx(const bridge::Bytes& pfx, const std::string& password) {
  auto imported = pfx_import(pfx, password);
  if (!imported) return imported.error();
  auto info = sign::parse_certificate(imported->der);
  if (!info) return info.error();
  return sign::to_pdf_certificate(info.value(), imported->id);
}

engine::Result<bridge::PdfCertificate> describe_certificate(const bridge::Bytes& der) {
  auto info = sign::parse_certificate(der);
  if (!info) return info.error();
  return sign::to_pdf_certificate(info.value(), std::string());
}

}  // namespace folvane::certstore
