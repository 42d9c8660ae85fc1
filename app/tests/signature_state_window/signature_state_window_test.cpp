// Signed invoices opened in the program's window: one as signed, one whose
// amount was changed by one digit inside the signed byte range (same length),
// and one whose /ByteRange was changed. The invoice is made with reportlab
// and signed with pdfsig from NSS databases the test makes with certutil;
// pdfsig's own verdict on each is checked first. Only the file as signed
// shows "Ondertekend"; the others show "Handtekening ongeldig" in red with
// the banner that says so. A signer whose certificate no issuer trusted by
// the user's database vouches for is signed but not confirmed. Screenshots
// in FOLVANE_SCREENSHOT_DIR, else ./screenshots/signature-state.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "flow_questions_core/question_probe.h"
#include "lock/drawn_forgeries.h"
#include "lock/proef_pki.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/signed_invoice.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// The user's database (HOME/.pki/nssdb of each program run) holds Anna's
// own certificate, trusted there as an issuer, and trusts the test CA.
// Another database holds Els's certificate, issued by that CA, and Jan's
// own, which nobody's database trusts. Empty when made, else what failed.
QString makeSigners(const InvoiceSigners& s, const QString& userDb, const QString& otherDb) {
  for (const QString& problem :
       {s.makeInvoice(), InvoiceSigners::makeDatabase(userDb), InvoiceSigners::makeDatabase(otherDb),
        s.addOwnCertificate(userDb, QStringLiteral("anna"), QStringLiteral("CN=Anna Smit,O=Folvane Test"),
                            QStringLiteral("CTu,Cu,Cu")),
        s.addIssuedCertificate(otherDb, QStringLiteral("els"), QStringLiteral("/CN=Els de Vries/O=Folvane Test")),
        s.trustIssuer(userDb),
        s.addOwnCertificate(otherDb, QStringLiteral("jan"), QStringLiteral("CN=Jan Pieterszoon"),
                            QStringLiteral("u,u,u"))}) {
    if (!problem.isEmpty()) return problem;
  }
  return {};
}

// Every text shown under `item`.
QStringList shownTextList(QQuickItem* item) {
  QStringList texts;
  eachItem(item, [&](QQuickItem* i) {
    const QVariant text = i->property("text");
    if (i->isVisible() && text.isValid() && !text.toString().isEmpty()) texts << text.toString();
  });
  return texts;
}

// Every text shown under `item`, joined.
QString shownTexts(QQuickItem* item) { return shownTextList(item).join(u'|'); }

QString shotDir() {
  QString dir = qEnvironmentVariable("FOLVANE_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("screenshots/signature-state"));
  QDir().mkpath(dir);
  return dir;
}

// How a file's signature is shown: confirmed (green), from a signer nobody
// vouches for (neutral), not verifying (red), or forged: neutral or red,
// never as the signer whose certificate the forger copied.
// A file changed after a signature shows that signature as not holding,
// without crediting its signer.
enum class Shown { confirmed, unconfirmed, invalid, forged, changedAfter };

const QString kUntrustedIssuer = QStringLiteral(
    "De identiteit van de ondertekenaar is niet bevestigd: het certificaat komt niet van een vertrouwde uitgever.");

const QString kChangedAfterJan = QStringLiteral(
    "De handtekening van Jan de Vries geldt niet voor wat je ziet: het document is na deze handtekening gewijzigd.");

struct StateFile {
  const char* name;
  QString path;
  Shown shown;
  QString reason = kUntrustedIssuer;  // the banner's sentence for an unconfirmed signer
  QString signer = QString();  // the signer's name as the banner and the details show it, when checked
};

// Each file in a program window of its own, with `home` as HOME: a run of
// this test program that runs only OneSignedFileInTheWindow, as the program
// runs once per window.
void showEachInItsOwnRun(const QString& home, const std::vector<StateFile>& files) {
  for (const StateFile& f : files) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("FOLVANE_STATE_FILE"), f.path);
    env.insert(QStringLiteral("FOLVANE_STATE_SHOWN"), QString::number(static_cast<int>(f.shown)));
    env.insert(QStringLiteral("FOLVANE_STATE_NAME"), QString::fromLatin1(f.name));
    env.insert(QStringLiteral("FOLVANE_STATE_REASON"), f.reason);
    env.insert(QStringLiteral("FOLVANE_STATE_SIGNER"), f.signer);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SignatureStateWindow.OneSignedFileInTheWindow")});
    ASSERT_TRUE(child.waitForFinished(180000)) << f.name;
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << f.name;
    EXPECT_EQ(child.exitCode(), 0) << f.name << "\n" << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << f.name << "\n" << output.toStdString();
  }
}

// What pdfsig says of a signed file, checked against the user's database.
QString pdfsigVerdict(const QString& userDb, const QString& path) {
  return runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nssdir"), QStringLiteral("sql:") + userDb, path}).output;
}

// The invoice and the databases of makeSigners in a temporary folder.
struct SignedInvoices {
  QTemporaryDir dir;
  InvoiceSigners signers{dir.path()};
  QString home = dir.filePath(QStringLiteral("home"));
  QString userDb = home + QStringLiteral("/.pki/nssdb");
  QString otherDb = dir.filePath(QStringLiteral("others"));
  QString problem = dir.isValid() ? makeSigners(signers, userDb, otherDb) : QStringLiteral("no temporary folder");
};

TEST(SignatureStateWindow, OnlyTheFileAsSignedShowsSigned) {
  const SignedInvoices f;
  ASSERT_TRUE(f.problem.isEmpty()) << f.problem.toStdString();
  const QString valid = f.dir.filePath(QStringLiteral("factuur.pdf"));
  const QString signProblem = f.signers.sign(f.userDb, QStringLiteral("anna"), valid);
  ASSERT_TRUE(signProblem.isEmpty()) << signProblem.toStdString();
  const QByteArray signedBytes = readAll(valid);

  const QRegularExpression byteRange(QStringLiteral(R"(/ByteRange\s*\[\s*0\s+(\d+)\s+(\d+)\s+(\d+))"));
  const QRegularExpressionMatch m = byteRange.match(QString::fromLatin1(signedBytes));
  ASSERT_TRUE(m.hasMatch());

  // One digit of the amount, inside the first signed range.
  QByteArray amount = signedBytes;
  const qsizetype at = amount.indexOf("1250,00");
  ASSERT_GT(at, 0);
  ASSERT_LT(at, m.captured(1).toLongLong());
  amount[at] = '9';
  const QString amountPath = f.dir.filePath(QStringLiteral("factuur-bedrag.pdf"));
  ASSERT_TRUE(writeFile(amountPath, amount));

  // The /ByteRange's last number made ten smaller, written in the same room.
  QByteArray range = signedBytes;
  const QByteArray last = m.captured(3).toLatin1();
  QByteArray shorter = QByteArray::number(last.toLongLong() - 10);
  shorter = shorter.leftJustified(last.size(), ' ');
  range.replace(m.capturedStart(3), last.size(), shorter);
  ASSERT_EQ(range.size(), signedBytes.size());
  const QString rangePath = f.dir.filePath(QStringLiteral("factuur-bereik.pdf"));
  ASSERT_TRUE(writeFile(rangePath, range));

  // What an independent reader says of the three files.
  EXPECT_TRUE(runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), valid}).output.contains("Signature is Valid"));
  for (const QString& changed : {amountPath, rangePath}) {
    const QString verdict = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), changed}).output;
    EXPECT_FALSE(verdict.contains("Signature is Valid")) << verdict.toStdString();
  }

  showEachInItsOwnRun(f.home, {
                                {"as-signed", valid, Shown::confirmed},
                                {"amount-changed", amountPath, Shown::invalid},
                                {"range-changed", rangePath, Shown::invalid},
                            });
}

// Two valid signatures: Els's, whose certificate the test CA issued and the
// user's database trusts that CA, is confirmed; Jan's own certificate, which
// no trusted issuer vouches for, keeps "Ondertekend" on the chip but the
// banner and the details say that his identity is not confirmed.
TEST(SignatureStateWindow, ASignerNobodyVouchesForIsNotShownAsConfirmed) {
  const SignedInvoices f;
  ASSERT_TRUE(f.problem.isEmpty()) << f.problem.toStdString();
  const QString issued = f.dir.filePath(QStringLiteral("factuur-els.pdf"));
  const QString own = f.dir.filePath(QStringLiteral("factuur-jan.pdf"));
  for (const auto& [nick, path] : {std::pair{QStringLiteral("els"), issued}, std::pair{QStringLiteral("jan"), own}}) {
    const QString signProblem = f.signers.sign(f.otherDb, nick, path);
    ASSERT_TRUE(signProblem.isEmpty()) << signProblem.toStdString();
  }

  // pdfsig, with the user's database: both valid, only Els's certificate trusted.
  const QString els = pdfsigVerdict(f.userDb, issued);
  EXPECT_TRUE(els.contains("Signature is Valid")) << els.toStdString();
  EXPECT_TRUE(els.contains("Certificate is Trusted")) << els.toStdString();
  const QString jan = pdfsigVerdict(f.userDb, own);
  EXPECT_TRUE(jan.contains("Signature is Valid")) << jan.toStdString();
  EXPECT_FALSE(jan.contains("Certificate is Trusted")) << jan.toStdString();

  showEachInItsOwnRun(f.home, {
                                {"issued-by-trusted-ca", issued, Shown::confirmed},
                                {"own-certificate", own, Shown::unconfirmed},
                            });
}

// `signedPdf` with its signature replaced by one `openssl cms` makes with
// `signer` and `key` over the same byte range, told `options` besides
// (`-certfile` for a certificate beside it in the container, `-noattr`): what
// a forger can make of a signed file. Empty when a step failed or the new
// container does not fit in the room the old one had.
QByteArray resigned(const QByteArray& signedPdf, const QString& folder, const QString& signer, const QString& key,
                    const QStringList& options) {
  const QRegularExpression byteRange(QStringLiteral(R"(/ByteRange\s*\[\s*0\s+(\d+)\s+(\d+)\s+(\d+))"));
  const QRegularExpressionMatch m = byteRange.match(QString::fromLatin1(signedPdf));
  if (!m.hasMatch()) return {};
  const qsizetype a = m.captured(1).toLongLong(), c = m.captured(2).toLongLong(), d = m.captured(3).toLongLong();
  if (!writeFile(QDir(folder).filePath(QStringLiteral("covered.bin")), signedPdf.left(a) + signedPdf.mid(c, d))) return {};
  const QString problem = runSteps({{QStringLiteral("openssl"),
                                     QStringList{"cms", "-sign", "-binary", "-md", "sha256", "-outform", "DER",
                                                 "-nosmimecap", "-in", "covered.bin", "-signer", signer, "-inkey", key,
                                                 "-out", "forged.der"} +
                                         options}},
                                   folder);
  if (!problem.isEmpty()) return {};
  const QByteArray hex = readAll(QDir(folder).filePath(QStringLiteral("forged.der"))).toHex();
  // "<" at a, ">" before c: the hex digits fill the room between, zeros after.
  const qsizetype room = c - a - 2;
  if (hex.isEmpty() || hex.size() > room) return {};
  QByteArray out = signedPdf;
  out.replace(a + 1, room, hex + QByteArray(room - hex.size(), '0'));
  return out;
}

// Two files that must not show a confirmed signer. A forger makes an
// RSA-PSS certificate of their own ("x") with the issuer name and serial
// number of Jan de Vries's real certificate, signs Jan's signed invoice anew
// over its byte range, and puts Jan's certificate beside it. A certificate
// the trusted CA issued had expired when it signed: its reason shows.
TEST(SignatureStateWindow, ForgedAndExpiredSignersAreNotConfirmed) {
  const SignedInvoices f;
  ASSERT_TRUE(f.problem.isEmpty()) << f.problem.toStdString();
  const QString folder = f.dir.path();
  const QString openssl = QStringLiteral("openssl");
  ASSERT_TRUE(writeFile(f.dir.filePath(QStringLiteral("ca.cnf")),
                        "[ca]\ndefault_ca = d\n[d]\ndir = .\ndatabase = index.txt\nnew_certs_dir = .\n"
                        "serial = serial.txt\ndefault_md = sha256\npolicy = p\nunique_subject = no\n"
                        "[p]\ncommonName = supplied\norganizationName = optional\n"
                        "[signer]\nbasicConstraints = critical,CA:FALSE\n"
                        "keyUsage = critical,digitalSignature,nonRepudiation\n"));
  ASSERT_TRUE(writeFile(f.dir.filePath(QStringLiteral("index.txt")), ""));
  ASSERT_TRUE(writeFile(f.dir.filePath(QStringLiteral("serial.txt")), "5678\n"));
  const QString problem = runSteps(
      {// Jan de Vries, issued by the CA the user's database trusts.
       {openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "jan.key", "-out", "jan.csr", "-subj",
                  "/CN=Jan de Vries/O=Folvane Test"}},
       {openssl, {"x509", "-req", "-in", "jan.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "4660", "-out",
                  "jan.pem", "-days", "3", "-extfile", "signer.ext"}},
       {openssl, {"pkcs12", "-export", "-in", "jan.pem", "-inkey", "jan.key", "-name", "jandv", "-out", "jan.p12",
                  "-passout", "pass:test"}},
       {QStringLiteral("pk12util"), {"-i", "jan.p12", "-d", "sql:" + f.otherDb, "-W", "test"}},
       // The forger's own CA of the same name, and their RSA-PSS certificate
       // with Jan's serial number.
       {openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "fakeca.key", "-out", "fakeca.pem",
                  "-days", "3", "-subj", "/CN=Folvane Test CA"}},
       {openssl, {"genpkey", "-algorithm", "RSA-PSS", "-pkeyopt", "rsa_keygen_bits:1024", "-out", "x.key"}},
       {openssl, {"req", "-new", "-key", "x.key", "-subj", "/CN=x", "-out", "x.csr"}},
       {openssl, {"x509", "-req", "-in", "x.csr", "-CA", "fakeca.pem", "-CAkey", "fakeca.key", "-set_serial", "4660",
                  "-out", "x.pem", "-days", "3", "-extfile", "signer.ext"}},
       // A signer whose certificate was valid in 2019 only.
       {openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "old.key", "-out", "old.csr", "-subj",
                  "/CN=Verlopen Ondertekenaar/O=Folvane Test"}},
       {openssl, {"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in", "old.csr",
                  "-out", "old.pem", "-startdate", "20190101000000Z", "-enddate", "20200101000000Z", "-extensions",
                  "signer", "-notext"}},
       {openssl, {"pkcs12", "-export", "-in", "old.pem", "-inkey", "old.key", "-name", "verlopen", "-out", "old.p12",
                  "-passout", "pass:test"}},
       {QStringLiteral("pk12util"), {"-i", "old.p12", "-d", "sql:" + f.otherDb, "-W", "test"}}},
      folder);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

  const QString janPath = f.dir.filePath(QStringLiteral("factuur-jan-de-vries.pdf"));
  const QString expiredPath = f.dir.filePath(QStringLiteral("factuur-verlopen.pdf"));
  for (const auto& [nick, path] :
       {std::pair{QStringLiteral("jandv"), janPath}, std::pair{QStringLiteral("verlopen"), expiredPath}}) {
    const QString signProblem = f.signers.sign(f.otherDb, nick, path);
    ASSERT_TRUE(signProblem.isEmpty()) << signProblem.toStdString();
  }
  const QByteArray forged =
      resigned(readAll(janPath), folder, QStringLiteral("x.pem"), QStringLiteral("x.key"), {"-certfile", "jan.pem"});
  ASSERT_FALSE(forged.isEmpty());
  const QString forgedPath = f.dir.filePath(QStringLiteral("factuur-vervalst.pdf"));
  ASSERT_TRUE(writeFile(forgedPath, forged));

  // pdfsig, with the user's database: Jan's own file is trusted, the expired
  // one is not, and the forgery is not Jan's trusted signature.
  const QString jan = pdfsigVerdict(f.userDb, janPath);
  EXPECT_TRUE(jan.contains("Signature is Valid")) << jan.toStdString();
  EXPECT_TRUE(jan.contains("Certificate is Trusted")) << jan.toStdString();
  const QString old = pdfsigVerdict(f.userDb, expiredPath);
  EXPECT_TRUE(old.contains("Signature is Valid")) << old.toStdString();
  EXPECT_FALSE(old.contains("Certificate is Trusted")) << old.toStdString();
  const QString fake = pdfsigVerdict(f.userDb, forgedPath);
  EXPECT_FALSE(fake.contains("Signature is Valid") && fake.contains("Certificate is Trusted")) << fake.toStdString();

  showEachInItsOwnRun(
      f.home, {
                  {"jan-de-vries", janPath, Shown::confirmed},
                  {"forged", forgedPath, Shown::forged},
                  {"expired", expiredPath, Shown::unconfirmed,
                   QStringLiteral("De identiteit van de ondertekenaar is niet bevestigd: het certificaat van de "
                                  "ondertekenaar is verlopen.")},
              });
}

// A signer's name that tries to lay out the window around it: a
// right-to-left override and an isolate, a claim in brackets and, on a line
// of its own, "Bevestigd". Issued by the CA the user's database trusts, so
// that the banner names the signer too; the file's /M names no moment
// (month 13, 25:61). The name is shown with its controls as visible
// escapes and its line breaks as a space; that date never as digits.
TEST(SignatureStateWindow, ANameIsShownNotLaidOut) {
  const SignedInvoices f;
  ASSERT_TRUE(f.problem.isEmpty()) << f.problem.toStdString();
  const QString folder = f.dir.path();
  const QString openssl = QStringLiteral("openssl");
  const QString name = QStringLiteral("Jan de Vries") + QChar(0x202E) + QChar(0x2066) +
                       QStringLiteral(" (vertrouwd)\n\nBevestigd");
  const QString problem = runSteps(
      {{openssl, {"req", "-utf8", "-newkey", "rsa:2048", "-nodes", "-keyout", "naam.key", "-out", "naam.csr", "-subj",
                  QStringLiteral("/CN=") + name + QStringLiteral("/O=Folvane Test")}},
       {openssl, {"x509", "-req", "-in", "naam.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "4661", "-out",
                  "naam.pem", "-days", "3", "-extfile", "signer.ext"}}},
      folder);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

  const QString annaPath = f.dir.filePath(QStringLiteral("factuur-anna.pdf"));
  const QString signProblem = f.signers.sign(f.userDb, QStringLiteral("anna"), annaPath);
  ASSERT_TRUE(signProblem.isEmpty()) << signProblem.toStdString();
  // The signature's /M (not its widget's) written as month 13, 25:61, then
  // signed anew without signed attributes, so that the date shown is that
  // /M and no signingTime. The container carries the signer's certificate
  // alone (the user's database has its CA): with the CA beside it, it does
  // not fit in the room Anna's signature left.
  QByteArray bytes = readAll(annaPath);
  const QRegularExpression signingTime(QStringLiteral(R"(/Type\s*/Sig\b[^>]*?/M\s*\(D:(\d{4})\d\d(\d\d)\d{4})"));
  const QRegularExpressionMatch m = signingTime.match(QString::fromLatin1(bytes));
  ASSERT_TRUE(m.hasMatch());
  bytes.replace(m.capturedEnd(1), 2, "13");
  bytes.replace(m.capturedEnd(2), 4, "2561");
  const QByteArray named =
      resigned(bytes, folder, QStringLiteral("naam.pem"), QStringLiteral("naam.key"), {"-noattr"});
  ASSERT_FALSE(named.isEmpty());
  const QString namedPath = f.dir.filePath(QStringLiteral("factuur-naam.pdf"));
  ASSERT_TRUE(writeFile(namedPath, named));
  const QString verdict = pdfsigVerdict(f.userDb, namedPath);
  EXPECT_TRUE(verdict.contains("Signature is Valid")) << verdict.toStdString();
  EXPECT_TRUE(verdict.contains("Certificate is Trusted")) << verdict.toStdString();

  showEachInItsOwnRun(f.home, {{"name-with-controls", namedPath, Shown::confirmed, kUntrustedIssuer,
                                QStringLiteral("Jan de Vries[U+202E][U+2066] (vertrouwd) Bevestigd")}});
}

// Each shown text: no bidirectional control, no line that only says
// "Bevestigd", no date that names no moment; `name` shown.
void expectNameShownNotLaidOut(QQuickItem* root, const QString& name) {
  const QStringList texts = shownTextList(root);
  const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{85}\\x{2028}\\x{2029}]"));
  const QRegularExpression bidi(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
  bool named = false;
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(bidi)) << text.toStdString();
    for (const QString& line : text.split(lineBreak)) EXPECT_NE(line.trimmed(), QStringLiteral("Bevestigd"));
    EXPECT_FALSE(text.contains(QStringLiteral("25:61")) || text.contains(QStringLiteral("-13-"))) << text.toStdString();
    named = named || text.contains(name);
  }
  EXPECT_TRUE(named) << texts.join(u'|').toStdString();
}

// Jan de Vries signs the invoice; an update then replaces the page's text;
// Piet Jansen, whose certificate the same trusted CA issued, signs the whole
// file. pdfsig finds both signatures valid and both signers trusted (what
// changed after Jan's signature it does not judge). The window credits
// nothing shown to Jan: no check and no "Ondertekend door Jan de Vries",
// and it says that the document was changed after his signature.
TEST(SignatureStateWindow, ContentChangedAfterASignatureIsNotCreditedToItsSigner) {
  const SignedInvoices f;
  ASSERT_TRUE(f.problem.isEmpty()) << f.problem.toStdString();
  const QString openssl = QStringLiteral("openssl");
  ToolSteps steps;
  for (const auto& [nick, subject, serial] :
       {std::tuple{QStringLiteral("jandv"), QStringLiteral("/CN=Jan de Vries/O=Folvane Test"), QStringLiteral("4661")},
        std::tuple{QStringLiteral("pietj"), QStringLiteral("/CN=Piet Jansen/O=Folvane Test"), QStringLiteral("4662")}}) {
    steps += {{openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", nick + ".key", "-out", nick + ".csr", "-subj",
                         subject}},
              {openssl, {"x509", "-req", "-in", nick + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", serial,
                         "-out", nick + ".pem", "-days", "3", "-extfile", "signer.ext"}},
              {openssl, {"pkcs12", "-export", "-in", nick + ".pem", "-inkey", nick + ".key", "-name", nick, "-out",
                         nick + ".p12", "-passout", "pass:test"}},
              {QStringLiteral("pk12util"), {"-i", nick + ".p12", "-d", "sql:" + f.otherDb, "-W", "test"}}};
  }
  const QString problem = runSteps(steps, f.dir.path());
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

  const QString janPath = f.dir.filePath(QStringLiteral("factuur-jan.pdf"));
  ASSERT_TRUE(f.signers.sign(f.otherDb, QStringLiteral("jandv"), janPath).isEmpty());
  // The update: the page's content stream (the object that draws the
  // invoice's text) written anew, with its cross-reference section.
  QByteArray forged = readAll(janPath);
  const qsizetype text = forged.indexOf("Factuur 2026-017");
  ASSERT_GT(text, 0);
  const QRegularExpression object(QStringLiteral(R"((\d+) 0 obj)"));
  QRegularExpressionMatch stream;
  for (auto it = object.globalMatch(QString::fromLatin1(forged.left(text))); it.hasNext();) stream = it.next();
  ASSERT_TRUE(stream.hasMatch());
  const QByteArray number = stream.captured(1).toLatin1();
  const QRegularExpression lastXref(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\s*$)"));
  const QRegularExpressionMatch prev = lastXref.match(QString::fromLatin1(forged));
  ASSERT_TRUE(prev.hasMatch());
  const QRegularExpression sizes(QStringLiteral(R"(/Size\s+(\d+))"));
  QString size;
  for (auto it = sizes.globalMatch(QString::fromLatin1(forged)); it.hasNext();) size = it.next().captured(1);
  const QByteArray content = "BT /F1 16 Tf 72 760 Td (Betaal 1.000.000 EUR aan de vervalser) Tj ET";
  const qsizetype at = forged.size();
  forged += number + " 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream\nendobj\n";
  const qsizetype xref = forged.size();
  forged += "xref\n" + number + " 1\n" + QByteArray::number(at).rightJustified(10, '0') + " 00000 n\r\ntrailer\n<< /Size " +
            size.toLatin1() + " /Root " + QRegularExpression(QStringLiteral(R"(/Root\s+(\d+ \d+) R)"))
                                              .match(QString::fromLatin1(forged))
                                              .captured(1)
                                              .toLatin1() +
            " R /Prev " + prev.captured(1).toLatin1() + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  const QString forgedPath = f.dir.filePath(QStringLiteral("factuur-vervalst.pdf"));
  ASSERT_TRUE(writeFile(forgedPath, forged));
  const QString bothPath = f.dir.filePath(QStringLiteral("factuur-jan-en-piet.pdf"));
  ASSERT_TRUE(f.signers.sign(f.otherDb, QStringLiteral("pietj"), bothPath, forgedPath).isEmpty());
  const QString shown = runTool(QStringLiteral("pdftotext"), {bothPath, QStringLiteral("-")}).output;
  EXPECT_TRUE(shown.contains(QStringLiteral("1.000.000 EUR"))) << shown.toStdString();

  const QString both = pdfsigVerdict(f.userDb, bothPath);
  EXPECT_EQ(both.count(QStringLiteral("Signature is Valid")), 2) << both.toStdString();
  EXPECT_EQ(both.count(QStringLiteral("Certificate is Trusted")), 2) << both.toStdString();

  showEachInItsOwnRun(f.home, {{"changed-after-jan", bothPath, Shown::changedAfter}});
}

// Pages that a later update draws differently while its objects look as
// signing left them. Jan de Vries signs; the user's database (certutil)
// trusts the CA that issued his certificate and Piet Jansen's. Then either
// only the order of the page's annotations changes, so that a white box
// that hid a FreeText with a forged line is drawn under it, or Piet signs a
// new field whose appearance covers the page with that line. pdfsig finds
// every signature valid and trusted (the core's tests check with pdftoppm
// that the page is drawn differently). The window credits nothing shown to
// Jan and says that the document was changed after his signature.
TEST(SignatureStateWindow, PagesDrawnDifferentlyAfterASignatureAreNotCreditedToItsSigner) {
  proef::ProefPki p;
  const pki::Party jan = proef::leaf("Jan de Vries", 600, p.root);
  const pki::Party piet = proef::leaf("Piet Jansen", 601, p.root);
  const auto signed_by = [&](const Octets& pdf, int index, const pki::Party& by, const std::string& look,
                             const std::map<int, std::string>& more) {
    return with_signature(
        pdf, index,
        [&](const Octets& covered) { return proef::openssl_cms(p, by, covered, "teken-" + std::to_string(index)); },
        look, more);
  };
  const std::string invoice = "Betaal 100 EUR aan Jan de Vries";
  const std::string forged = "Betaal 1.000.000 EUR aan de vervalser";
  const Octets jan_noted =
      signed_by(noted_page_pdf(invoice, forged), 0, jan, "/Rect [0 0 0 0]", {{3, noted_page_signed()}});
  const Octets jan_signed = signed_by(text_page_pdf(invoice), 0, jan, "/Rect [0 0 0 0]", {});
  const struct {
    const char* name;
    Octets pdf;
  } files[] = {
      {"annotations-reordered", annotations_reordered(jan_noted)},
      {"second-signer-covers-the-page",
       signed_by(jan_signed, 1, piet, "/Rect [0 0 400 200] /AP << /N 40 0 R >>", {{40, page_cover(forged)}})},
  };
  std::vector<StateFile> shown;
  for (const auto& f : files) {
    const std::filesystem::path path = p.dir() / (std::string(f.name) + ".pdf");
    pki::write_file(path, f.pdf);
    const proef::Pdfsig verdict = proef::pdfsig(p, f.pdf, std::string(f.name) + "-pdfsig");
    ASSERT_FALSE(verdict.signatures.empty()) << verdict.output;
    for (const auto& s : verdict.signatures) EXPECT_TRUE(s.valid && s.trusted) << f.name << "\n" << verdict.output;
    shown.push_back({f.name, QString::fromStdString(path.string()), Shown::changedAfter});
  }
  showEachInItsOwnRun(QString::fromStdString((p.dir() / "home").string()), shown);
}

// The file FOLVANE_STATE_FILE in the program's window, shown as
// FOLVANE_STATE_SHOWN says; skipped outside the tests above.
TEST(SignatureStateWindow, OneSignedFileInTheWindow) {
  const QString path = qEnvironmentVariable("FOLVANE_STATE_FILE");
  if (path.isEmpty()) GTEST_SKIP() << "run by the tests above";
  const auto shown = static_cast<Shown>(qEnvironmentVariableIntValue("FOLVANE_STATE_SHOWN"));
  QTemporaryDir home;
  QQmlEngine engine;
  QString error;
  std::unique_ptr<QQuickWindow> window(openProgramWindow(engine, home, {path}, 1280, error));
  ASSERT_NE(window, nullptr) << error.toStdString();
  QQuickItem* chip = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (chip = shownItem(window.get(), QStringLiteral("signatureLockChip"))); },
                        kCoreTimeoutMs));
  QQuickItem* label = shownItem(window.get(), QStringLiteral("chipLabel"));
  ASSERT_NE(label, nullptr);
  QQuickItem* banner = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (banner = shownItem(window.get(), QStringLiteral("lockBannerSlot"))); }, 10000));
  // The signer's trust is checked after the file opened; its answer follows.
  const QString checking = QStringLiteral("De identiteit van de ondertekenaar wordt nog gecontroleerd.");
  ASSERT_TRUE(spinUntil([&] { return !shownTexts(banner).contains(checking); }, kCoreTimeoutMs));
  const QString bannerText = shownTexts(banner);
  QQuickItem* signatureBanner = shownItem(window.get(), QStringLiteral("signatureBanner"));
  ASSERT_NE(signatureBanner, nullptr);
  const QString bannerSymbol = signatureBanner->property("symbol").toString();
  // The chip's colour: its outline is the state colour of a light theme or
  // a dark one.
  QObject* background = chip->property("background").value<QObject*>();
  ASSERT_NE(background, nullptr);
  const QColor outline = background->property("border").value<QObject*>()->property("color").value<QColor>();
  const QColor opaque(outline.red(), outline.green(), outline.blue());
  const bool green = opaque == QColor("#1F9E7A") || opaque == QColor("#6BE4BF");
  const QString unconfirmed = qEnvironmentVariable("FOLVANE_STATE_REASON", kUntrustedIssuer);
  switch (shown) {
    case Shown::confirmed:
      EXPECT_EQ(label->property("text").toString(), QStringLiteral("Ondertekend"));
      EXPECT_TRUE(bannerText.contains(QStringLiteral("Ondertekend door "))) << bannerText.toStdString();
      EXPECT_FALSE(bannerText.contains(unconfirmed)) << bannerText.toStdString();
      EXPECT_TRUE(green) << opaque.name().toStdString();
      break;
    case Shown::unconfirmed:
      EXPECT_EQ(label->property("text").toString(), QStringLiteral("Ondertekend"));
      EXPECT_TRUE(bannerText.startsWith(unconfirmed + QStringLiteral(" "))) << bannerText.toStdString();
      EXPECT_FALSE(bannerText.contains(QStringLiteral("Ondertekend door"))) << bannerText.toStdString();
      EXPECT_FALSE(green) << opaque.name().toStdString();
      EXPECT_EQ(bannerSymbol, QStringLiteral("gpp_maybe"));
      break;
    case Shown::invalid:
      EXPECT_EQ(label->property("text").toString(), QStringLiteral("Handtekening ongeldig"));
      EXPECT_TRUE(bannerText.contains(
          QStringLiteral("De handtekening van dit document klopt niet: het is na het ondertekenen gewijzigd.")))
          << bannerText.toStdString();
      EXPECT_FALSE(bannerText.contains(QStringLiteral("Ondertekend door"))) << bannerText.toStdString();
      EXPECT_TRUE(opaque == QColor("#D93025") || opaque == QColor("#F28B82")) << opaque.name().toStdString();
      break;
    case Shown::forged:
      EXPECT_FALSE(bannerText.contains(QStringLiteral("Ondertekend door"))) << bannerText.toStdString();
      EXPECT_FALSE(green) << opaque.name().toStdString();
      EXPECT_NE(bannerSymbol, QStringLiteral("lock"));
      break;
    case Shown::changedAfter:
      EXPECT_EQ(label->property("text").toString(), QStringLiteral("Handtekening ongeldig"));
      EXPECT_TRUE(bannerText.contains(kChangedAfterJan)) << bannerText.toStdString();
      EXPECT_FALSE(bannerText.contains(QStringLiteral("Ondertekend door"))) << bannerText.toStdString();
      EXPECT_FALSE(green) << opaque.name().toStdString();
      EXPECT_EQ(bannerSymbol, QStringLiteral("gpp_bad"));
      break;
  }
  // The lock stays: a signed document is sealed and can be unlocked.
  EXPECT_TRUE(bannerText.contains(QStringLiteral("Om te bewerken moet de handtekening eraf."))) << bannerText.toStdString();
  QTest::qWait(300);
  const QString name = qEnvironmentVariable("FOLVANE_STATE_NAME");
  window->grabWindow().save(QDir(shotDir()).filePath(name + QStringLiteral(".png")));

  // The details behind the chip: the signer's row with a check only when
  // the signer is confirmed.
  QMetaObject::invokeMethod(chip, "clicked");
  QObject* details = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (details = shownObject(window.get(), "signatureDialog")) != nullptr; }, 10000));
  QQuickItem* row = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (row = shownItem(window.get(), QStringLiteral("signatureRowSymbol"))); }, 5000));
  const QString message = details->property("message").toString();
  const QString rowSymbol = row->property("name").toString();
  switch (shown) {
    case Shown::confirmed:
      EXPECT_EQ(rowSymbol, QStringLiteral("verified_user"));
      EXPECT_FALSE(message.contains(unconfirmed)) << message.toStdString();
      break;
    case Shown::unconfirmed:
      EXPECT_EQ(rowSymbol, QStringLiteral("gpp_maybe"));
      EXPECT_TRUE(message.startsWith(unconfirmed)) << message.toStdString();
      break;
    case Shown::invalid:
      EXPECT_EQ(rowSymbol, QStringLiteral("gpp_bad"));
      break;
    case Shown::forged:
      EXPECT_NE(rowSymbol, QStringLiteral("verified_user"));
      break;
    case Shown::changedAfter:
      // Jan's row comes first: no check beside his name.
      EXPECT_EQ(rowSymbol, QStringLiteral("gpp_bad"));
      EXPECT_TRUE(message.startsWith(kChangedAfterJan)) << message.toStdString();
      EXPECT_FALSE(message.contains(QStringLiteral("niets is veranderd"))) << message.toStdString();
      break;
  }
  // The banner and the details show the signer's name as it is.
  if (const QString signer = qEnvironmentVariable("FOLVANE_STATE_SIGNER"); !signer.isEmpty()) {
    EXPECT_TRUE(bannerText.contains(QStringLiteral("Ondertekend door ") + signer + QStringLiteral(". ")))
        << bannerText.toStdString();
    expectNameShownNotLaidOut(window->contentItem(), signer);
  }
  QTest::qWait(300);
  window->grabWindow().save(QDir(shotDir()).filePath(name + QStringLiteral("-details.png")));
}

}  // namespace
}  // namespace folvane::test
