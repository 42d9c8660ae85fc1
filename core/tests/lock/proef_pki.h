// A small test PKI and the user's NSS database that judges it: CAs and
// signers made with OpenSSL, a temporary HOME whose database certutil makes
// and fills, containers made by `openssl cms`, and the verdicts of pdfsig and
// `certutil -V` on the same database. Header-only; for the signature tests.
#pragma once

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/pki.h"
#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"
#include "pdf_fixtures.h"

namespace folvane::test::proef {

namespace fs = std::filesystem;

inline std::string run_checked(const std::string& command) {
  const ToolResult r = run_tool(command);
  pki::check(r.status == 0, (command + ": " + r.output).c_str());
  return r.output;
}

inline pki::Party ca(const std::string& name, long serial, const pki::Party* issuer = nullptr,
                     const std::string& not_after = "20360101000000Z", const std::string& not_before = "20180101000000Z",
                     const std::string& constraints = "critical,CA:TRUE") {
  return pki::make_party(
      "RSA",
      [&](pki::CertRecipe& c) {
        c.subject = {pki::cn(name), pki::org("Folvane Proef")};
        c.basic_constraints = constraints;
        c.key_usage = "critical,keyCertSign,cRLSign,digitalSignature";
        c.subject_key_id = true;
        c.serial = serial;
        c.not_before = not_before;
        c.not_after = not_after;
      },
      issuer);
}

inline pki::Party leaf(const std::string& name, long serial, const pki::Party& issuer,
                       const std::function<void(pki::CertRecipe&)>& adjust = {}) {
  return pki::make_party(
      "RSA",
      [&](pki::CertRecipe& c) {
        c.subject = {pki::cn(name), pki::org("Folvane Proef")};
        c.key_usage = "critical,digitalSignature,nonRepudiation";
        c.subject_key_id = true;
        c.serial = serial;
        if (adjust) adjust(c);
      },
      &issuer);
}

// The test PKI and a temporary HOME whose NSS database trusts its CAs:
// "Proef Root CA" for everything, "Web CA" for web servers only, "Mail CA"
// for e-mail only.
class ProefPki {
 public:
  ProefPki() {
    dir_ = pki::scratch_folder();
    fs::create_directories(dir_ / "home" / ".pki" / "nssdb");
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    root = ca("Proef Root CA", 1);
    web_ca = ca("Web CA", 2);
    mail_ca = ca("Mail CA", 3);
    expired_ca = ca("Verlopen CA", 4, &root, "20210101000000Z");
    not_a_ca = ca("Geen CA", 5, &root, "20360101000000Z", "20180101000000Z", "critical,CA:FALSE");
    run_checked("certutil -N -d '" + nss() + "' --empty-password");
    trust("root", root, "CT,C,C");
    trust("web", web_ca, "C,,");
    trust("mail", mail_ca, ",C,");
  }

  std::string nss() const { return "sql:" + (dir_ / "home" / ".pki" / "nssdb").string(); }
  const fs::path& dir() const { return dir_; }

  fs::path pem(const std::string& name, const std::vector<X509*>& certificates) const {
    std::string text;
    for (X509* c : certificates) text += signing::pem_of(c);
    const fs::path file = dir_ / (name + ".pem");
    signing::write_text(file, text);
    return file;
  }

  // Adds the certificate to the user's database with these trust flags.
  void trust(const std::string& nick, const pki::Party& party, const std::string& flags) const {
    run_checked("certutil -A -d '" + nss() + "' -n '" + nick + "' -t '" + flags + "' -a -i '" +
                pem(nick, {party.cert.get()}).string() + "'");
  }

  // What `certutil -V -u S` says of `signer` on a copy of the user's
  // database to which the signer's certificate is added: true for "valid".
  bool certutil_valid(const pki::Party& signer, const std::string& name, std::string& output) const {
    const fs::path copy = dir_ / ("certutil-" + name);
    fs::remove_all(copy);
    fs::copy(dir_ / "home" / ".pki" / "nssdb", copy);
    const std::string db = "sql:" + copy.string();
    run_checked("certutil -A -d '" + db + "' -n signer -t ',,' -a -i '" +
                pem(name + "-signer-only", {signer.cert.get()}).string() + "'");
    const ToolResult r = run_tool("certutil -V -u S -d '" + db + "' -n signer");
    output = r.output;
    return r.status == 0 && r.output.find("certificate is valid") != std::string::npos;
  }

  pki::Party root, web_ca, mail_ca, expired_ca, not_a_ca;

 private:
  fs::path dir_;
};

// A container that `openssl cms -sign` makes over `covered`, with the
// further options given (such as -noattr, -keyid, another -signer).
inline Octets openssl_cms(const ProefPki& p, const pki::Party& by, const Octets& covered, const std::string& name,
                          const std::vector<X509*>& extra = {}, const std::string& options = "") {
  const fs::path dir = p.dir() / name;
  fs::create_directories(dir);
  pki::write_file(dir / "covered.bin", covered);
  signing::write_text(dir / "key.pem", pki::key_pem(by.key.get()));
  std::string command = "openssl cms -sign -binary -md sha256 -outform DER -nosmimecap -in '" +
                        (dir / "covered.bin").string() + "' -signer '" + p.pem(name + "-signer", {by.cert.get()}).string() +
                        "' -inkey '" + (dir / "key.pem").string() + "' -out '" + (dir / "sig.der").string() + "' " +
                        options;
  if (!extra.empty()) command += " -certfile '" + p.pem(name + "-extra", extra).string() + "'";
  run_checked(command);
  return read_file((dir / "sig.der").string());
}

// What pdfsig says of one signature of a file, with the user's database.
struct PdfsigVerdict {
  bool valid = false;
  bool trusted = false;
  bool whole_file = false;  // "The signature form field is signed ... total document signed"
};

struct Pdfsig {
  std::vector<PdfsigVerdict> signatures;  // in pdfsig's order
  std::string output;
};

inline Pdfsig pdfsig(const ProefPki& p, const Octets& pdf, const std::string& name) {
  const fs::path file = p.dir() / (name + ".pdf");
  pki::write_file(file, pdf);
  const ToolResult r = run_tool("pdfsig -nssdir '" + p.nss() + "' '" + file.string() + "'");
  Pdfsig out{{}, r.output};
  for (std::size_t at = r.output.find("Signature #"); at != std::string::npos;) {
    const std::size_t next = r.output.find("Signature #", at + 1);
    const std::string part = r.output.substr(at, next == std::string::npos ? std::string::npos : next - at);
    out.signatures.push_back({part.find("Signature is Valid.") != std::string::npos,
                              part.find("Certificate is Trusted.") != std::string::npos,
                              part.find("Total document signed") != std::string::npos});
    at = next;
  }
  return out;
}

}  // namespace folvane::test::proef
