#include "certstore/nss_store.h"

#include <cert.h>
#include <certdb.h>
#include <cryptohi.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <prerror.h>
#include <pwd.h>
#include <secerr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>

#include "certstore/certificate_id.h"
#include "certstore/nss_library.h"
#include "certstore/pinentry.h"
#include "certstore/store_texts.h"

namespace folvane::certstore {
namespace {

constexpr int kPinTries = 3;

// NSS's functions, once a database is open (which needs the library).
const NssLibrary& nss() { return *nss_library(); }

// What the password callback keeps between its calls of one operation.
struct PinContext {
  int asked = 0;
  bool cancelled = false;
};

char* ask_token_pin(PK11SlotInfo* slot, PRBool retry, void* arg) {
  auto* context = static_cast<PinContext*>(arg);
  if (context == nullptr || context->cancelled || context->asked >= kPinTries) return nullptr;
  ++context->asked;
  const char* token = slot != nullptr ? nss().get_token_name(slot) : nullptr;
  const std::string description = std::string("Voer het wachtwoord of de pincode in van \"") +
                                  (token != nullptr ? token : "certificaatarchief") + "\" om te ondertekenen.";
  PinAnswer answer =
      ask_pin(description, retry ? "Het wachtwoord of de pincode klopt niet. Probeer het opnieuw." : std::string());
  if (answer.kind == PinAnswer::Kind::cancelled) context->cancelled = true;
  if (answer.kind != PinAnswer::Kind::pin) return nullptr;
  return nss().strdup(answer.pin.c_str());
}

std::filesystem::path database_folder() {
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr ? home : "";
  if (base.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) base = pw->pw_dir;
  }
  return std::filesystem::path(base) / ".pki" / "nssdb";
}

// NSS's initialisation and shutdown are not safe against each other on
// several threads: one operation on the database at a time. Never
// destroyed: a reading stuck in a hung file system may hold it while the
// process ends.
std::timed_mutex& database_mutex() {
  static auto* m = new std::timed_mutex;
  return *m;
}

// The open database for the length of one operation.
class Database {
 public:
  // The user's database opened for reading (a signing only reads its keys),
  // or null when there is none (or no NSS to read it with): nothing is made
  // for a look at the list.
  static engine::Result<std::unique_ptr<Database>> open() {
    std::unique_lock lock(database_mutex());
    const std::filesystem::path folder = database_folder();
    if (!exists_at(folder) || nss_library() == nullptr) return std::unique_ptr<Database>();
    NSSInitContext* context = init_read_only(folder);
    if (context == nullptr) return store_open_failed(nss().get_error());
    nss().set_password_func(ask_token_pin);
    return std::unique_ptr<Database>(new Database(context, std::move(lock)));
  }

  // What opening the existing database for reading found.
  enum class Found { open, stopped, missing, unreadable };

  // The existing database opened for reading, once no other operation
  // holds it; null when `stop` is requested first, when there is no
  // database (no folder, or no cert9.db in it), or when NSS cannot open the
  // one there (a lock held by another program makes it fail at once, and
  // without NSS none can be read).
  static std::unique_ptr<Database> open_existing(const std::stop_token& stop, const std::function<void()>& reading,
                                                 Found& found) {
    found = Found::stopped;
    std::unique_lock lock(database_mutex(), std::defer_lock);
    while (!lock.try_lock_for(std::chrono::milliseconds(100))) {
      if (stop.stop_requested()) return nullptr;
    }
    if (reading) reading();
    found = Found::missing;
    const std::filesystem::path folder = database_folder();
    if (!exists_at(folder)) return nullptr;
    found = Found::unreadable;
    if (nss_library() == nullptr) return nullptr;
    NSSInitContext* context = init_read_only(folder);
    found = Found::unreadable;
    if (context == nullptr) return nullptr;
    found = Found::open;
    return std::unique_ptr<Database>(new Database(context, std::move(lock)));
  }

  ~Database() { nss().shutdown_context(context_); }

  PinContext pins;

 private:
  // Whether the folder holds a database (its cert9.db).
  static bool exists_at(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) && std::filesystem::exists(folder / "cert9.db", ec);
  }

  // NSS on the database in `folder`, read-only: it writes nothing there.
  static NSSInitContext* init_read_only(const std::filesystem::path& folder) {
    NSSInitParameters parameters{};
    parameters.length = sizeof parameters;
    const std::string dir = "sql:" + folder.string();
    return nss().init_context(dir.c_str(), "", "", "", &parameters, NSS_INIT_NOROOTINIT | NSS_INIT_READONLY);
  }

  Database(NSSInitContext* context, std::unique_lock<std::timed_mutex> lock)
      : lock_(std::move(lock)), context_(context) {}
  std::unique_lock<std::timed_mutex> lock_;  // released after the shutdown
  NSSInitContext* context_;
};

struct SlotFree {
  void operator()(PK11SlotInfo* s) const { nss().free_slot(s); }
};
using Slot = std::unique_ptr<PK11SlotInfo, SlotFree>;
struct CertListFree {
  void operator()(CERTCertList* l) const { nss().destroy_cert_list(l); }
};
struct CertFree {
  void operator()(CERTCertificate* c) const { nss().destroy_certificate(c); }
};
struct KeyFree {
  void operator()(SECKEYPrivateKey* k) const { nss().destroy_private_key(k); }
};
using CertList = std::unique_ptr<CERTCertList, CertListFree>;
using Cert = std::unique_ptr<CERTCertificate, CertFree>;

bridge::Bytes der_of(const CERTCertificate* cert) {
  return bridge::Bytes(cert->derCert.data, cert->derCert.data + cert->derCert.len);
}

// Logs in to the database's own key slot when it has a password, so that
// its keys (and so its keyed certificates) can be seen; a cancelled prompt
// leaves it locked.
void log_in_to_database(Database& db) {
  Slot slot(nss().get_internal_key_slot());
  if (slot && nss().need_login(slot.get()) && !nss().is_logged_in(slot.get(), &db.pins)) {
    nss().authenticate(slot.get(), PR_TRUE, &db.pins);
  }
}

// The certificate behind each id this process has listed or found: a later
// lookup by id asks the database for that one certificate instead of going
// through all of them (a database may hold hundreds).
class SeenCertificates {
 public:
  void remember(const std::string& id, const bridge::Bytes& der) {
    std::lock_guard lock(mutex_);
    by_id_[id] = der;
  }
  std::optional<bridge::Bytes> der_of(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = by_id_.find(id);
    if (found == by_id_.end()) return std::nullopt;
    return found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, bridge::Bytes> by_id_;
};

SeenCertificates& seen_certificates() {
  static SeenCertificates seen;
  return seen;
}

KeyedCertificates keyed_certificates(Database& db) {
  log_in_to_database(db);
  KeyedCertificates out;
  CertList list(nss().list_certs(PK11CertListUser, &db.pins));
  if (!list) return out;
  for (CERTCertListNode* node = CERT_LIST_HEAD(list.get()); !CERT_LIST_END(node, list.get()); node = CERT_LIST_NEXT(node)) {
    bridge::Bytes der = der_of(node->cert);
    std::string id = certificate_id(der);
    seen_certificates().remember(id, der);
    add_unless_listed(out, {std::move(id), std::move(der)});
  }
  return out;
}

// The keyed certificate with that id, or null.
Cert find_certificate(Database& db, const std::string& id) {
  log_in_to_database(db);
  // Straight to a certificate seen before, while it is still there with its key.
  if (std::optional<bridge::Bytes> der = seen_certificates().der_of(id)) {
    SECItem item{siBuffer, der->data(), static_cast<unsigned int>(der->size())};
    Cert cert(nss().find_cert_by_der_cert(nss().get_default_cert_db(), &item));
    if (cert) {
      Slot slot(nss().key_for_cert_exists(cert.get(), nullptr, &db.pins));
      if (slot) return cert;
    }
  }
  CertList list(nss().list_certs(PK11CertListUser, &db.pins));
  if (!list) return nullptr;
  for (CERTCertListNode* node = CERT_LIST_HEAD(list.get()); !CERT_LIST_END(node, list.get()); node = CERT_LIST_NEXT(node)) {
    const bridge::Bytes der = der_of(node->cert);
    if (certificate_id(der) == id) {
      seen_certificates().remember(id, der);
      return Cert(nss().dup_certificate(node->cert));
    }
  }
  return nullptr;
}

engine::Result<bridge::Bytes> sign_with(Database& db, CERTCertificate* cert, const bridge::Bytes& data, bool is_ec) {
  std::unique_ptr<SECKEYPrivateKey, KeyFree> key(nss().find_key_by_any_cert(cert, &db.pins));
  if (!key) {
    if (db.pins.cancelled) return store_error(kCancelled);
    return key_unreachable(nss().get_error());
  }
  SECItem digest{siBuffer, const_cast<unsigned char*>(data.data()), static_cast<unsigned int>(data.size())};
  bridge::Bytes signature;
  SECStatus status = SECFailure;
  if (!is_ec) {
    SECItem result{siBuffer, nullptr, 0};
    status = nss().sign_digest(key.get(), SEC_OID_SHA256, &result, &digest);
    if (status == SECSuccess) signature.assign(result.data, result.data + result.len);
    nss().free_item(&result, PR_FALSE);
  } else {
    const int length = nss().signature_len(key.get());
    if (length > 0) {
      signature.assign(static_cast<std::size_t>(length), 0);
      SECItem result{siBuffer, signature.data(), static_cast<unsigned int>(length)};
      status = nss().sign(key.get(), &result, &digest);
      signature.resize(status == SECSuccess ? result.len : 0);
    }
  }
  if (status != SECSuccess) {
    if (db.pins.cancelled) return store_error(kCancelled);
    return signing_failed(static_cast<unsigned long>(static_cast<unsigned int>(nss().get_error())));
  }
  return signature;
}

bridge::List<bridge::Bytes> chain_of(CERTCertificate* cert) {
  bridge::List<bridge::Bytes> chain;
  CertList list(nss().get_cert_chain_from_cert(cert, nss().now(), certUsageEmailSigner));
  if (list) {
    bool first = true;
    for (CERTCertListNode* node = CERT_LIST_HEAD(list.get()); !CERT_LIST_END(node, list.get());
         node = CERT_LIST_NEXT(node)) {
      bridge::Bytes der = der_of(node->cert);
      if (first || !is_self_issued(der)) chain.push_back(std::move(der));
      first = false;
    }
  }
  if (chain.empty()) chain.push_back(der_of(cert));
  return chain;
}

}  // namespace

engine::Result<KeyedCertificates> nss_keyed_certificates() {
  auto db = Database::open();
  if (!db) return db.error();
  if (!db.value()) return KeyedCertificates{};
  return keyed_certificates(*db.value());
}

engine::Result<Found<bridge::Bytes>> nss_sign(const std::string& id, const bridge::Bytes& data, bool is_ec) {
  auto db = Database::open();
  if (!db) return db.error();
  if (!db.value()) return Found<bridge::Bytes>{};
  Cert cert = find_certificate(*db.value(), id);
  if (!cert) return Found<bridge::Bytes>{};
  return Found<bridge::Bytes>{sign_with(*db.value(), cert.get(), data, is_ec)};
}

std::optional<SigningTrust> nss_signing_issuers(const std::stop_token& stop, const std::function<void()>& reading) {
  SigningTrust out;
  Database::Found found = Database::Found::open;
  const std::unique_ptr<Database> db = Database::open_existing(stop, reading, found);
  if (found == Database::Found::stopped) return std::nullopt;
  out.readable = found != Database::Found::unreadable;
  if (!db) return out;
  CertList list(nss().list_certs(PK11CertListAll, nullptr));
  if (!list) {
    out.readable = false;
    return out;
  }
  for (CERTCertListNode* node = CERT_LIST_HEAD(list.get()); !CERT_LIST_END(node, list.get()); node = CERT_LIST_NEXT(node)) {
    CERTCertTrust trust{};
    if (nss().get_cert_trust(node->cert, &trust) != SECSuccess) {
      out.known.push_back(der_of(node->cert));
      continue;
    }
    const unsigned flags = trust.emailFlags;
    if ((flags & CERTDB_TRUSTED_CA) != 0) {
      out.issuers.push_back(der_of(node->cert));
    } else if ((flags & (CERTDB_TERMINAL_RECORD | CERTDB_TRUSTED)) == CERTDB_TERMINAL_RECORD) {
      out.distrusted.push_back(der_of(node->cert));
    } else {
      out.known.push_back(der_of(node->cert));
    }
  }
  return out;
}

engine::Result<Found<bridge::List<bridge::Bytes>>> nss_chain(const std::string& id) {
  auto db = Database::open();
  if (!db) return db.error();
  if (!db.value()) return Found<bridge::List<bridge::Bytes>>{};
  Cert cert = find_certificate(*db.value(), id);
  if (!cert) return Found<bridge::List<bridge::Bytes>>{};
  return Found<bridge::List<bridge::Bytes>>{engine::Result<bridge::List<bridge::Bytes>>(chain_of(cert.get()))};
}

}  // namespace folvane::certstore
