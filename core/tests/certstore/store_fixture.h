// A temporary HOME with the user's NSS database made by certutil and
// pk12util, PKCS#12 files made by the openssl command, a fake pinentry on
// PATH, and bridge calls of the certificate and signing functions.
#pragma once

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::test::store {

namespace fs = std::filesystem;
using bridge::List;
using bridge::Opt;
using bridge::PdfCertificate;
using bridge::PdfSignRequest;
using bridge::Str;
using bridge::u32;

enum : int { kChain = 1, kDescribe = 2, kImport = 3, kList = 4, kSign = 5, kCancel = 55, kFinish = 56, kPrepare = 57 };

// An answer: the value, or the error text.
template <class T>
struct Answer {
  std::optional<T> value;
  std::string error;
};

template <class T, class... A>
Answer<T> call(int id, const A&... args) {
  const Reply r = core().call_async(id, CoreHarness::args(args...));
  Answer<T> a;
  if (r.action == 0) a.value = r.value<T>();
  else a.error = r.text();
  return a;
}

// The HOME of this test process, its NSS database folder, and a bin folder
// first on PATH for the fake pinentry.
class StoreHome {
 public:
  StoreHome() {
    root_ = pki::scratch_folder();
    home_ = root_ / "home";
    fs::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    bin_ = root_ / "bin";
    fs::create_directories(bin_);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    ::unsetenv("DISPLAY");
  }

  fs::path database() const { return home_ / ".pki" / "nssdb"; }
  std::string nss() const { return "sql:" + database().string(); }
  const fs::path& root() const { return root_; }

  // certutil -N, with an empty password or the given one.
  void make_database(const std::string& password = {}) {
    fs::create_directories(database());
    std::string command = "certutil -N -d '" + nss() + "' ";
    if (password.empty()) {
      command += "--empty-password";
    } else {
      signing::write_text(root_ / "dbpass.txt", password + "\n");
      command += "-f '" + (root_ / "dbpass.txt").string() + "'";
      db_password_ = password;
    }
    const ToolResult r = run_tool(command);
    pki::check(r.status == 0, ("certutil -N: " + r.output).c_str());
  }

  // A PKCS#12 file of the key, its certificate and the CA certificates.
  bridge::Bytes make_pfx(const std::string& name, EVP_PKEY* key, X509* cert, const std::vector<X509*>& cas,
                         const std::string& password, bool legacy = false, bool with_key = true) {
    const fs::path dir = root_ / ("p12-" + name);
    fs::create_directories(dir);
    signing::write_text(dir / "key.pem", pki::key_pem(key));
    signing::write_text(dir / "cert.pem", signing::pem_of(cert));
    std::string cas_pem;
    for (X509* ca : cas) cas_pem += signing::pem_of(ca);
    signing::write_text(dir / "cas.pem", cas_pem);
    std::string command = "openssl pkcs12 -export -out '" + (dir / "file.p12").string() + "' -in '" +
                          (dir / "cert.pem").string() + "' -passout 'pass:" + password + "' -name '" + name + "'";
    command += with_key ? " -inkey '" + (dir / "key.pem").string() + "'" : " -nokeys";
    if (!cas.empty()) command += " -certfile '" + (dir / "cas.pem").string() + "'";
    if (legacy) command += " -legacy";
    const ToolResult r = run_tool(command);
    pki::check(r.status == 0, ("openssl pkcs12: " + r.output).c_str());
    return read_file((dir / "file.p12").string());
  }

  // pk12util -i into the database.
  void import_into_database(const std::string& name, const bridge::Bytes& pfx, const std::string& password) {
    const fs::path file = root_ / ("import-" + name + ".p12");
    pki::write_file(file, pfx);
    std::string command = "pk12util -i '" + file.string() + "' -d '" + nss() + "' -W '" + password + "'";
    if (!db_password_.empty()) command += " -K '" + db_password_ + "'";
    const ToolResult r = run_tool(command);
    pki::check(r.status == 0, ("pk12util: " + r.output).c_str());
  }

  // A certificate without a key: certutil -A.
  void add_certificate(const std::string& name, X509* cert) {
    const fs::path file = root_ / ("cert-" + name + ".pem");
    signing::write_text(file, signing::pem_of(cert));
    const ToolResult r = run_tool("certutil -A -d '" + nss() + "' -n '" + name + "' -t ',,' -a -i '" + file.string() + "'");
    pki::check(r.status == 0, ("certutil -A: " + r.output).c_str());
  }

  // The fake pinentry: answers GETPIN with FAKE_PINENTRY_PIN, or cancels
  // when FAKE_PINENTRY_CANCEL is set; counts its prompts in a file. While
  // the file FAKE_PINENTRY_HOLD names exists, it waits before answering, as
  // a user who has not typed the PIN yet.
  void install_fake_pinentry() {
    const fs::path script = bin_ / "pinentry-gnome3";
    signing::write_text(script,
                        "#!/bin/sh\n"
                        "echo 'OK Pleased to meet you'\n"
                        "while IFS= read -r line; do\n"
                        "  case \"$line\" in\n"
                        "    GETPIN*)\n"
                        "      echo prompt >> '" + (root_ / "prompts.log").string() + "'\n"
                        "      while [ -n \"$FAKE_PINENTRY_HOLD\" ] && [ -e \"$FAKE_PINENTRY_HOLD\" ]; do sleep 0.1; done\n"
                        "      if [ -n \"$FAKE_PINENTRY_CANCEL\" ]; then echo 'ERR 83886179 Operation cancelled <Pinentry>';\n"
                        "      else printf 'D %s\\nOK\\n' \"$FAKE_PINENTRY_PIN\"; fi ;;\n"
                        "    BYE*) echo 'OK closing connection'; exit 0 ;;\n"
                        "    *) echo OK ;;\n"
                        "  esac\n"
                        "done\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  int prompts() const {
    std::ifstream in(root_ / "prompts.log");
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

 private:
  fs::path root_, home_, bin_;
  std::string db_password_;
};

}  // namespace folvane::test::store
