/*
 * Opens NSS at run time and fills one table of function pointers by symbol name. The load runs
 * once, and its outcome is kept for the life of the process, so a failure is not tried again.
 * Callers test the returned pointer for null once and can then use the whole table.
 */
#include "certstore/nss_library.h"

#include <dlfcn.h>

#include "util/library_symbol.h"

namespace folvane::certstore {
namespace {

using util::bind_symbol;

// The name Debian's libnss3 installs; its own libraries (nssutil, NSPR)
// come with it and their functions are found through it.
constexpr const char* kLibraryName = "libnss3.so";

const NssLibrary* load() {
  // RTLD_NOW resolves the library's function references here, so an unresolved one makes this call
  // fail instead of a later one; RTLD_LOCAL keeps its symbols from being used to resolve libraries
  // loaded afterwards.
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static NssLibrary api;
  // The chain stops at the first failed bind and leaves the remaining pointers null, so the table
  // is handed out only when complete. A member added to NssLibrary needs its bind here too, or it
  // stays null unnoticed.
  const bool complete =
      bind_symbol(library, "NSS_InitContext", api.init_context) &&
      bind_symbol(library, "NSS_ShutdownContext", api.shutdown_context) &&
      bind_symbol(library, "PORT_GetError", api.get_error) && bind_symbol(library, "PORT_Strdup", api.strdup) &&
      bind_symbol(library, "PR_Now", api.now) &&
      bind_symbol(library, "PK11_SetPasswordFunc", api.set_password_func) &&
      bind_symbol(library, "PK11_GetTokenName", api.get_token_name) &&
      bind_symbol(library, "PK11_GetInternalKeySlot", api.get_internal_key_slot) &&
      bind_symbol(library, "PK11_FreeSlot", api.free_slot) && bind_symbol(library, "PK11_NeedLogin", api.need_login) &&
      bind_symbol(library, "PK11_IsLoggedIn", api.is_logged_in) &&
      bind_symbol(library, "PK11_Authenticate", api.authenticate) &&
      bind_symbol(library, "PK11_ListCerts", api.list_certs) &&
      bind_symbol(library, "PK11_KeyForCertExists", api.key_for_cert_exists) &&
      bind_symbol(library, "PK11_FindKeyByAnyCert", api.find_key_by_any_cert) &&
      bind_symbol(library, "PK11_SignatureLen", api.signature_len) && bind_symbol(library, "PK11_Sign", api.sign) &&
      bind_symbol(library, "SGN_Digest", api.sign_digest) &&
      bind_symbol(library, "SECKEY_DestroyPrivateKey", api.destroy_private_key) &&
      bind_symbol(library, "SECITEM_FreeItem", api.free_item) &&
      bind_symbol(library, "CERT_GetDefaultCertDB", api.get_default_cert_db) &&
      bind_symbol(library, "CERT_FindCertByDERCert", api.find_cert_by_der_cert) &&
      bind_symbol(library, "CERT_DupCertificate", api.dup_certificate) &&
      bind_symbol(library, "CERT_DestroyCertificate", api.destroy_certificate) &&
      bind_symbol(library, "CERT_DestroyCertList", api.destroy_cert_list) &&
      bind_symbol(library, "CERT_GetCertChainFromCert", api.get_cert_chain_from_cert) &&
      bind_symbol(library, "CERT_GetCertTrust", api.get_cert_trust);
  // The library stays loaded for the life of the process either way.
  return complete ? &api : nullptr;
}

}  // namespace

const NssLibrary* nss_library() {
  // The language runs this initialiser once, even when several threads arrive together; the others
  // wait for it.
  static const NssLibrary* const library = load();
  return library;
}

}  // namespace folvane::certstore
