#pragma once
// A one-page invoice made with reportlab and signed with pdfsig, from NSS
// databases made with certutil: a signer's own (self-signed) certificate, or
// one issued by a small CA made with openssl. A database in
// HOME/.pki/nssdb of the program's run is the user's: the issuers it trusts
// are the ones the program trusts besides the system's.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "support/window_tools.h"

namespace folvane::test {

inline const char kInvoiceScript[] = R"(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pageCompression=0, invariant=1)
c.setFont("Helvetica", 16)
c.drawString(72, 760, "Factuur 2026-017")
c.drawString(72, 730, "Totaal: EUR 1250,00")
c.showPage()
c.save()
)";

using ToolSteps = QList<std::pair<QString, QStringList>>;

// Runs the steps in `folder` in order; empty when each succeeded, else the
// step that failed with its output.
inline QString runSteps(const ToolSteps& steps, const QString& folder = QString()) {
  for (const auto& [program, arguments] : steps) {
    const ToolRun r = runTool(program, arguments, folder);
    if (r.status != 0) return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") + r.output;
  }
  return {};
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Files and databases of one test run, under `folder`.
class InvoiceSigners {
 public:
  explicit InvoiceSigners(const QString& folder) : dir_(folder) {}

  QString path(const QString& name) const { return dir_.filePath(name); }
  // The unsigned invoice.
  QString invoice() const { return path(QStringLiteral("invoice.pdf")); }

  // The invoice, and the noise certutil makes its keys from; empty when made.
  QString makeInvoice() const {
    QByteArray noise(2048, 0);
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    if (!writeFile(path(QStringLiteral("invoice.py")), kInvoiceScript) ||
        !writeFile(path(QStringLiteral("noise.bin")), noise)) {
      return QStringLiteral("cannot write in ") + dir_.path();
    }
    return runSteps({{QStringLiteral("/usr/bin/python3"), {path(QStringLiteral("invoice.py")), invoice()}}});
  }

  // A new, empty database in `db` (made with its parents).
  static QString makeDatabase(const QString& db) {
    QDir().mkpath(db);
    return runSteps({{QStringLiteral("certutil"), {"-N", "-d", "sql:" + db, "--empty-password"}}});
  }

  // A self-signed certificate for `subject` with its key in `db` as
  // `nick`, with the trust flags `trust` there.
  QString addOwnCertificate(const QString& db, const QString& nick, const QString& subject,
                            const QString& trust) const {
    return runSteps({{QStringLiteral("certutil"),
                      {"-S", "-d", "sql:" + db, "-n", nick, "-s", subject, "-x", "-t", trust, "-k", "rsa", "-g", "2048",
                       "-Z", "SHA256", "-v", "12", "-z", path(QStringLiteral("noise.bin"))}}});
  }

  // A CA ("CN=Folvane Test CA", ca.pem) and a certificate for `subject` it
  // issues, with its key, into `db` as `nick`.
  QString addIssuedCertificate(const QString& db, const QString& nick, const QString& subject) const {
    if (!writeFile(path(QStringLiteral("signer.ext")),
                   "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,nonRepudiation\n")) {
      return QStringLiteral("cannot write signer.ext");
    }
    const QString openssl = QStringLiteral("openssl");
    return runSteps({{openssl,
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                       "3", "-subj", "/CN=Folvane Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"}},
                     {openssl,
                      {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.csr", "-subj",
                       subject}},
                     {openssl,
                      {"x509", "-req", "-in", "signer.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "signer.pem", "-days", "3", "-extfile", "signer.ext"}},
                     {openssl,
                      {"pkcs12", "-export", "-in", "signer.pem", "-inkey", "signer.key", "-name", nick, "-out",
                       "signer.p12", "-passout", "pass:test"}},
                     {QStringLiteral("pk12util"), {"-i", "signer.p12", "-d", "sql:" + db, "-W", "test"}}},
                    dir_.path());
  }

  // The CA of addIssuedCertificate trusted as an issuer in `db`.
  QString trustIssuer(const QString& db) const {
    return runSteps({{QStringLiteral("certutil"),
                      {"-A", "-d", "sql:" + db, "-n", "Folvane Test CA", "-t", "C,C,C", "-i", path("ca.pem")}}});
  }

  // The invoice, or the file `in`, signed by `nick` of `db` into `out`
  // (a signed file gets one signature more in an update).
  QString sign(const QString& db, const QString& nick, const QString& out, const QString& in = QString()) const {
    return runSteps({{QStringLiteral("pdfsig"),
                      {"-add-signature", "-nssdir", "sql:" + db, "-nick", nick, "-reason", "Akkoord",
                       in.isEmpty() ? invoice() : in, out}}});
  }

 private:
  QDir dir_;
};

}  // namespace folvane::test
