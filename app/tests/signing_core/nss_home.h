#pragma once
// A temporary HOME for tests of certificate signing through the real core:
// the user's NSS database made with certutil and filled with pk12util from
// PKCS#12 files the openssl command makes, and a fake pinentry first on PATH.
// Everything is removed with the folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"

namespace folvane::test {

class NssHome {
 public:
  NssHome() : oldHome_(qgetenv("HOME")), oldPath_(qgetenv("PATH")) {
    QDir(dir_.path()).mkpath("home/.pki/nssdb");
    QDir(dir_.path()).mkpath("bin");
    qputenv("HOME", path("home").toUtf8());
    qputenv("PATH", (path("bin") + ":").toUtf8() + oldPath_);
    qunsetenv("DISPLAY");
  }
  ~NssHome() {
    qputenv("HOME", oldHome_);
    qputenv("PATH", oldPath_);
  }

  bool valid() const { return dir_.isValid(); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  std::string nss() const { return "sql:" + path("home/.pki/nssdb").toStdString(); }
  std::filesystem::path folder(const QString& name) const { return path(name).toStdString(); }

  // certutil -N: an empty password, or the given one.
  std::string makeDatabase(const std::string& password = {}) {
    dbPassword_ = password;
    std::string command = "certutil -N -d '" + nss() + "' ";
    if (password.empty()) {
      command += "--empty-password";
    } else {
      signing::write_text(folder("dbpass.txt"), password + "\n");
      command += "-f '" + path("dbpass.txt").toStdString() + "'";
    }
    return checked(command);
  }

  // The leaf of `pki` with its key and CA certificates as a PKCS#12 file.
  QByteArray makePfx(const std::string& name, const signing::Pki& pki, const std::string& password) {
    const std::filesystem::path d = folder(QString::fromStdString("p12-" + name));
    std::filesystem::create_directories(d);
    signing::write_text(d / "key.pem", keyPem(pki.leaf.key.get()));
    signing::write_text(d / "cert.pem", signing::pem_of(pki.leaf.cert.get()));
    signing::write_text(d / "cas.pem",
                        signing::pem_of(pki.intermediate.cert.get()) + signing::pem_of(pki.root.cert.get()));
    checked("openssl pkcs12 -export -out '" + (d / "file.p12").string() + "' -in '" + (d / "cert.pem").string() +
            "' -inkey '" + (d / "key.pem").string() + "' -certfile '" + (d / "cas.pem").string() +
            "' -passout 'pass:" + password + "' -name '" + name + "'");
    QFile file(QString::fromStdString((d / "file.p12").string()));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  // pk12util -i of the leaf into the database.
  std::string importIntoDatabase(const std::string& name, const signing::Pki& pki) {
    makePfx(name, pki, "import");
    std::string command = "pk12util -i '" + path(QString::fromStdString("p12-" + name + "/file.p12")).toStdString() +
                          "' -d '" + nss() + "' -W import";
    if (!dbPassword_.empty()) command += " -K '" + dbPassword_ + "'";
    return checked(command);
  }

  // A pinentry that answers FAKE_PINENTRY_PIN, or cancels when
  // FAKE_PINENTRY_CANCEL is set.
  void installFakePinentry() {
    const std::filesystem::path script = folder("bin/pinentry-gnome3");
    signing::write_text(script,
                        "#!/bin/sh\n"
                        "echo 'OK Pleased to meet you'\n"
                        "while IFS= read -r line; do\n"
                        "  case \"$line\" in\n"
                        "    GETPIN*) if [ -n \"$FAKE_PINENTRY_CANCEL\" ]; then echo 'ERR 83886179 Operation cancelled <Pinentry>';\n"
                        "      else printf 'D %s\\nOK\\n' \"$FAKE_PINENTRY_PIN\"; fi ;;\n"
                        "    BYE*) echo 'OK closing connection'; exit 0 ;;\n"
                        "    *) echo OK ;;\n"
                        "  esac\n"
                        "done\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

 private:
  static std::string keyPem(EVP_PKEY* key) {
    pki::Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(n));
  }
  // Empty when the command succeeded, else its output.
  static std::string checked(const std::string& command) {
    const ToolResult r = run_tool(command);
    return r.status == 0 ? std::string() : command + ": " + r.output;
  }

  QTemporaryDir dir_;
  QByteArray oldHome_, oldPath_;
  std::string dbPassword_;
};

}  // namespace folvane::test
