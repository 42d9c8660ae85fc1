// NSS, loaded the first time the user's certificate database is read. With
// the runtime libraries it brings along it cost a large part of loading the
// core, and most sessions never sign. Called through its C interface, which
// the library keeps stable.
#pragma once

#include <cert.h>
#include <cryptohi.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>

namespace folvane::certstore {

struct NssLibrary {
  decltype(&NSS_InitContext) init_context;
  decltype(&NSS_ShutdownContext) shutdown_context;
  decltype(&PORT_GetError) get_error;
  decltype(&PORT_Strdup) strdup;
  decltype(&PR_Now) now;
  decltype(&PK11_SetPasswordFunc) set_password_func;
  decltype(&PK11_GetTokenName) get_token_name;
  decltype(&PK11_GetInternalKeySlot) get_internal_key_slot;
  decltype(&PK11_FreeSlot) free_slot;
  decltype(&PK11_NeedLogin) need_login;
  decltype(&PK11_IsLoggedIn) is_logged_in;
  decltype(&PK11_Authenticate) authenticate;
  decltype(&PK11_ListCerts) list_certs;
  decltype(&PK11_KeyForCertExists) key_for_cert_exists;
  decltype(&PK11_FindKeyByAnyCert) find_key_by_any_cert;
  decltype(&PK11_SignatureLen) signature_len;
  decltype(&PK11_Sign) sign;
  decltype(&SGN_Digest) sign_digest;
  decltype(&SECKEY_DestroyPrivateKey) destroy_private_key;
  decltype(&SECITEM_FreeItem) free_item;
  decltype(&CERT_GetDefaultCertDB) get_default_cert_db;
  decltype(&CERT_FindCertByDERCert) find_cert_by_der_cert;
  decltype(&CERT_DupCertificate) dup_certificate;
  decltype(&CERT_DestroyCertificate) destroy_certificate;
  decltype(&CERT_DestroyCertList) destroy_cert_list;
  decltype(&CERT_GetCertChainFromCert) get_cert_chain_from_cert;
  decltype(&CERT_GetCertTrust) get_cert_trust;
};

// The library's functions; null when it cannot be loaded or lacks one of
// them. Loaded once, on the first call, from any thread.
const NssLibrary* nss_library();

}  // namespace folvane::certstore
