// Reading the signed update manifest: every rule of the format as a table of
// manifests signed in this run, version order, and a thousand one-byte
// changes of a signed manifest that must all be refused.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <functional>
#include <random>

#include "core/updates/app_update.h"
#include "core/updates/update_error.h"
#include "support/signed_manifests.h"

namespace folvane::test {
namespace {

using app::AppUpdate;
using app::AppVersion;
using app::UpdateError;

// Manifests are built in layers: base() gives a sound inner object, with() and withLinux() change
// one member of it, signedInner() or signedText() signs the result, and outcome() turns the
// verifier's answer into one string to compare. The change comes before the signing, so such a
// manifest carries a matching signature and gets as far as the rule under test. Cases about the
// signature itself put the envelope together by hand from a payload and a signature that need not
// belong together. The one-byte test calls the verifier directly, and the tests of version order
// and HTTPS addresses need no manifest.
const QString kSha = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kPlatform = QStringLiteral("linux");

// Created on the first call and kept for the whole process, so what one call signs can be checked
// with the public key from another call.
ManifestSigner& signer() {
  static ManifestSigner s;
  return s;
}

// The expected offer texts in the table spell out these values, so a change here has to be made
// there too.
QJsonObject base() { return ManifestSigner::release("1.4.2", 9, "https://updates.example.org/folvane-1.4.2", kSha, 1234, "Sneller openen."); }

// An undefined value removes the key, while a JSON null is inserted as a value; that is how "no
// notes" and "notes null" become two different manifests. The object is taken by value, so the
// caller's copy stays as it was.
QJsonObject with(QJsonObject inner, const QString& key, const QJsonValue& value) {
  if (value.isUndefined()) inner.remove(key); else inner.insert(key, value);
  return inner;
}
// Reading a nested object out of a QJsonObject gives a copy. The changed entry therefore has to be
// written back at both levels, or the manifest would be signed without the change.
QJsonObject withLinux(const QString& key, const QJsonValue& value) {
  QJsonObject inner = base();
  QJsonObject platforms = inner["platforms"].toObject();
  QJsonObject linux = platforms["linux"].toObject();
  if (value.isUndefined()) linux.remove(key); else linux.insert(key, value);
  platforms["linux"] = linux;
  inner["platforms"] = platforms;
  return inner;
}

// Outcome of verify: the offer's text form, "geen" for none, or the error.
QString outcome(const QByteArray& manifest, const QString& key = signer().publicKey()) {
  // Only UpdateError becomes text; an exception of another type leaves the function and fails the
  // test.
  try {
    const auto offer = app::verifyManifest(manifest, key, kPlatform);
    if (!offer) return QStringLiteral("geen");
    // The space before the notes is added even when they are empty, which is why the expected text
    // for a manifest without notes ends in a space.
    return offer->version.text() + u' ' + offer->url.toString() + u' ' + QString::number(offer->size) + u' ' +
           offer->notes;
  } catch (const UpdateError& e) {
    return e.text();
  }
}

QByteArray signedInner(const QJsonObject& inner) { return signer().signedManifest(ManifestSigner::json(inner)); }
// Signs the text byte for byte, so the payload can be something a QJsonObject cannot express, such
// as an array or invalid UTF-8. The length is taken up to the first zero byte.
QByteArray signedText(const char* text) { return signer().signedManifest(QByteArray(text)); }

// The same text is expected for a changed payload, a foreign key, and a signature or key of the
// wrong length, so a match does not tell which check refused.
const QString kNotSigned = QStringLiteral("De update is niet ondertekend door Folvane.");
const QString kUnknown = QStringLiteral("Onbekend updatebericht.");
// Also expected for a build number below 1; a build that is no whole number gets the message about
// a wrong type instead.
const QString kBadVersion = QStringLiteral("Ongeldig versienummer.");
const QString kHttps = QStringLiteral("Updates vereisen een HTTPS-adres.");
const QString kBadDownload = QStringLiteral("Ongeldige downloadgegevens.");

TEST(ManifestVerify, EachRuleOfTheFormat) {
  const QByteArray good = ManifestSigner::json(base());
  const QByteArray goodSig = signer().sign(good);
  ManifestSigner other;
  // Same length and still valid JSON, so the old signature is the only thing that no longer fits.
  QByteArray changed = good;
  changed.replace("1.4.2", "1.4.3");
  const QString offer = QStringLiteral("1.4.2+9 https://updates.example.org/folvane-1.4.2 1234 Sneller openen.");
  const QString plain = QStringLiteral("1.4.2+9 https://updates.example.org/folvane-1.4.2 1234 ");
  QJsonObject onlyWindows = base();
  // The entry itself stays sound and only its platform name differs, so the result has to be no
  // offer rather than an error.
  onlyWindows["platforms"] = QJsonObject{{"windows", base()["platforms"].toObject()["linux"]}};

  struct Case {
    const char* name;
    QByteArray manifest;
    QString expected;
  };
  // Limits are tested in pairs: 18446744073709551615 (2^64 - 1) is accepted as a version number
  // and one more is refused, and likewise size 2147483648 (2^31) and one more. The expected result
  // of the unpadded payload depends on its length: 300 bytes encode to 400 characters without
  // padding, so leaving it out changes nothing, while 301 bytes need two "=" signs and are refused
  // without them.
  const std::vector<Case> cases = {
      {"signed and sound", ManifestSigner::envelope(good, goodSig), offer},
      {"other members of the envelope are ignored",
       QByteArray("{\"x\":[1],\"payload\":\"") + good.toBase64() + "\",\"signature\":\"" + goodSig.toBase64() + "\"}",
       offer},
      {"payload changed after signing", ManifestSigner::envelope(changed, goodSig), kNotSigned},
      {"signed with another key", other.signedManifest(good), kNotSigned},
      {"signature of 63 bytes", ManifestSigner::envelope(good, goodSig.left(63)), kNotSigned},
      {"signature of 65 bytes", ManifestSigner::envelope(good, goodSig + 'x'), kNotSigned},
      {"schema 2", signedInner(with(base(), "schema", 2)), kUnknown},
      {"schema as text", signedInner(with(base(), "schema", "1")), kUnknown},
      {"another product", signedInner(with(base(), "product", "pdfstudio")), kUnknown},
      {"no product", signedInner(with(base(), "product", QJsonValue::Undefined)), kUnknown},
      {"version of two numbers", signedInner(with(base(), "version", "1.4")), kBadVersion},
      {"version with a letter in front", signedInner(with(base(), "version", "v1.4.2")), kBadVersion},
      {"version with a suffix", signedInner(with(base(), "version", "1.4.2-beta")), kBadVersion},
      {"version with a line end", signedInner(with(base(), "version", "1.4.2\n")), kBadVersion},
      {"version with a non-ASCII digit", signedInner(with(base(), "version", QString::fromUtf8("1.\u0664.2"))), kBadVersion},
      {"version number beyond 64 bits", signedInner(with(base(), "version", "18446744073709551616.0.0")), kBadVersion},
      {"version number of exactly 64 bits",
       signedInner(with(base(), "version", "18446744073709551615.0.0")),
       QStringLiteral("18446744073709551615.0.0+9 https://updates.example.org/folvane-1.4.2 1234 Sneller openen.")},
      {"build 0", signedInner(with(base(), "build", 0)), kBadVersion},
      {"build negative", signedInner(with(base(), "build", -3)), kBadVersion},
      {"build as text", signedInner(with(base(), "build", "9")), QStringLiteral("\"build\" heeft een verkeerd type.")},
      {"build with a fraction",
       signedText(R"({"schema":1,"product":"folvane","version":"1.4.2","build":9.5,"platforms":{}})"),
       QStringLiteral("\"build\" heeft een verkeerd type.")},
      {"version checked before the platform",
       signedText(R"({"schema":1,"product":"folvane","version":"1.4","build":9,"platforms":{}})"), kBadVersion},
      {"only a Windows release: no offer", signedInner(onlyWindows), QStringLiteral("geen")},
      {"no platforms", signedInner(with(base(), "platforms", QJsonValue::Undefined)),
       QStringLiteral("\"platforms\" heeft een verkeerd type.")},
      {"address over http", signedInner(withLinux("url", "http://updates.example.org/f")), kHttps},
      {"address with user information", signedInner(withLinux("url", "https://u:p@updates.example.org/f")), kHttps},
      {"address with a fragment", signedInner(withLinux("url", "https://updates.example.org/f#x")), kHttps},
      {"relative address", signedInner(withLinux("url", "/releases/f")), kHttps},
      {"upper-case digest", signedInner(withLinux("sha256", kSha.toUpper())), kBadDownload},
      {"digest of 63 digits", signedInner(withLinux("sha256", kSha.left(63))), kBadDownload},
      {"size 0", signedInner(withLinux("size", 0)), kBadDownload},
      {"size 2^31 + 1", signedInner(withLinux("size", 2147483649LL)), kBadDownload},
      {"size 2^31", signedInner(withLinux("size", 2147483648LL)),
       QStringLiteral("1.4.2+9 https://updates.example.org/folvane-1.4.2 2147483648 Sneller openen.")},
      {"no notes", signedInner(with(base(), "notes", QJsonValue::Undefined)), plain},
      {"notes null", signedInner(with(base(), "notes", QJsonValue::Null)), plain},
      {"notes as a number", signedInner(with(base(), "notes", 3)), QStringLiteral("\"notes\" heeft een verkeerd type.")},
      {"payload not base64", QByteArray(R"({"payload":"!!!!","signature":")") + goodSig.toBase64() + "\"}",
       QStringLiteral("\"payload\" is geen geldige base64-tekst.")},
      {"payload base64 without padding",
       QByteArray(R"({"payload":")") + good.toBase64(QByteArray::OmitTrailingEquals) + "\",\"signature\":\"" +
           goodSig.toBase64() + "\"}",
       good.size() % 3 ? QStringLiteral("\"payload\" is geen geldige base64-tekst.") : offer},
      {"signature missing", QByteArray(R"({"payload":")") + good.toBase64() + "\"}",
       QStringLiteral("\"signature\" heeft een verkeerd type.")},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.manifest), c.expected) << c.name;
}

TEST(ManifestVerify, BytesThatAreNoJsonObjectAreRefusedByTheReader) {
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"empty", QByteArray()},
      {"an array", QByteArray("[]")},
      {"broken JSON", QByteArray("{\"payload\":")},
      {"invalid UTF-8 in a string", QByteArray("{\"payload\":\"\xff\xfe\",\"signature\":\"\"}")},
      {"an overlong encoding", QByteArray("{\"payload\":\"\xc0\xaf\",\"signature\":\"\"}")},
  };
  for (const auto& [name, bytes] : cases) {
    // Only the start of the message is compared. It names the outer message, whereas a bad signed
    // payload is reported as the content of the message.
    const QString result = outcome(bytes);
    EXPECT_TRUE(result.startsWith(QStringLiteral("Updatebericht is geen"))) << name << ": " << result.toStdString();
  }
  // The same for a signed payload that is not a JSON object.
  EXPECT_TRUE(outcome(signedText("[1]")).startsWith(QStringLiteral("Inhoud van het updatebericht is geen")));
  // The hex escape ends at "n", which is no hex digit, so the single byte E1 is followed by "ne".
  // E1 opens a three-byte UTF-8 sequence that "n" cannot continue.
  EXPECT_TRUE(outcome(signedText("{\"schema\":1,\"product\":\"folv\xe1ne\"}"))
                  .startsWith(QStringLiteral("Inhoud van het updatebericht is geen")));
}

TEST(ManifestVerify, AKeyThatIsNot32BytesVerifiesNothing) {
  const QByteArray manifest = signedInner(base());
  const QString key = signer().publicKey();
  const QByteArray raw = QByteArray::fromBase64(key.toLatin1());
  // Keys of 31 and 33 bytes are still valid base64, so they get past decoding and end as a failed
  // signature; the last key cannot be decoded and has a message of its own.
  EXPECT_EQ(outcome(manifest, QString::fromLatin1(raw.left(31).toBase64())), kNotSigned);
  EXPECT_EQ(outcome(manifest, QString::fromLatin1((raw + 'x').toBase64())), kNotSigned);
  EXPECT_EQ(outcome(manifest, QStringLiteral("kein base64")), QStringLiteral("De updatesleutel is geen geldige base64-tekst."));
}

TEST(ManifestVerify, EveryOneByteChangeIsRefused) {
  const QByteArray payload = ManifestSigner::json(base());
  const QByteArray signature = signer().sign(payload);
  const QByteArray manifest = ManifestSigner::envelope(payload, signature);
  // The unchanged manifest must not be refused for its signature or key, or the refusals below
  // would prove nothing. Both of those messages begin with these words.
  ASSERT_FALSE(outcome(manifest).startsWith(u"De update"));
  // A fixed seed makes a failure repeatable with the same standard library; the failure message
  // gives it with the number of the change.
  const unsigned seed = 20261215;
  std::mt19937 random(seed);
  for (int i = 0; i < 1000; ++i) {
    // Fresh copies in each round keep the difference to a single byte.
    QByteArray changedPayload = payload;
    QByteArray changedSignature = signature;
    QByteArray changedManifest;
    const int kind = i % 3;
    // Changes one byte in the range from `from` up to but not including `to`; the distribution
    // includes both its ends, hence the minus one. The XOR value is never 0, so the byte always
    // differs: 0x41 with 1 becomes 0x40.
    const auto flip = [&](QByteArray& bytes, int from, int to) {
      const int at = std::uniform_int_distribution<int>(from, to - 1)(random);
      bytes[at] = static_cast<char>(bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
    };
    if (kind == 0) {
      flip(changedPayload, 0, changedPayload.size());
      changedManifest = ManifestSigner::envelope(changedPayload, signature);
    } else if (kind == 1) {
      flip(changedSignature, 0, changedSignature.size());
      changedManifest = ManifestSigner::envelope(payload, changedSignature);
    } else {
      // A character of the base64 text of the payload or of the signature.
      changedManifest = manifest;
      // Rounds of this kind are 2, 5, 8 and so on; i / 3 gives 0, 1, 2, so payload and signature
      // take turns.
      const QByteArray target = (i / 3) % 2 ? signature.toBase64() : payload.toBase64();
      // Relies on the envelope holding the base64 text exactly as encoded here, since the position
      // found is where the range for the change begins.
      const int start = changedManifest.indexOf(target);
      flip(changedManifest, start, start + target.size());
    }
    try {
      // Any normal return counts as accepted, even one without an offer.
      app::verifyManifest(changedManifest, signer().publicKey(), kPlatform);
      ADD_FAILURE() << "change " << i << " (seed " << seed << ") was accepted";
    } catch (const UpdateError&) {
    }
  }
}

TEST(AppVersionOrder, ComparesNumbersThenTheBuild) {
  struct Row {
    const char* a;
    qint64 aBuild;
    const char* b;
    qint64 bBuild;
    int expected;
  };
  // Rows where comparing as text would go wrong: 1.2.10 is above 1.2.9, 2.0.0 is below 10.0.0, and
  // 01.2.3 equals 1.2.3. The build decides only between equal numbers, so 1.10.0+1 is above
  // 1.9.99+50.
  const Row rows[] = {
      {"1.2.10", 1, "1.2.9", 1, 1},
      {"1.2.3", 8, "1.2.3", 7, 1},
      {"1.2.3", 7, "1.2.3", 7, 0},
      {"0.1.6", 7, "0.1.7", 1, -1},
      {"2.0.0", 1, "10.0.0", 1, -1},
      {"1.10.0", 1, "1.9.99", 50, 1},
      {"01.2.3", 7, "1.2.3", 7, 0},
      {"18446744073709551615.0.0", 1, "18446744073709551614.9.9", 9, 1},
  };
  for (const Row& r : rows) {
    const int result = AppVersion(r.a, r.aBuild).compareTo(AppVersion(r.b, r.bBuild));
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1 first.
    EXPECT_EQ((result > 0) - (result < 0), r.expected) << r.a << "+" << r.aBuild << " vs " << r.b << "+" << r.bBuild;
    // Swapping the two versions must turn the sign around, or stay 0 for equal ones.
    EXPECT_EQ(-((result > 0) - (result < 0)), [&] {
      const int back = AppVersion(r.b, r.bBuild).compareTo(AppVersion(r.a, r.aBuild));
      return (back > 0) - (back < 0);
    }());
  }
  EXPECT_EQ(AppVersion("0.1.6", 7).text(), "0.1.6+7");
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "1..3", ".1.2", "1.2.", "a.b.c", " 1.2.3", "+1.2.3"}) {
    EXPECT_THROW(AppVersion(bad, 1), UpdateError) << bad;
  }
}

TEST(RequireHttps, AcceptsOnlyHttpsWithAHost) {
  const std::pair<const char*, bool> rows[] = {
      {"https://updates.example.org/releases/latest.json", true},
      {"https://127.0.0.1:4433/x?y=1", true},
      {"HTTPS://updates.example.org/", true},
      {"http://updates.example.org/", false},
      {"https:///path", false},
      {"https://user@updates.example.org/", false},
      {"https://updates.example.org/#", false},
      {"ftp://updates.example.org/", false},
      {"", false},
  };
  for (const auto& [address, accepted] : rows) {
    bool ok = true;
    try {
      // Strict mode keeps QUrl from repairing a malformed address before the check sees it.
      app::requireHttps(QUrl(QString::fromLatin1(address), QUrl::StrictMode));
    } catch (const UpdateError& e) {
      ok = false;
      EXPECT_EQ(e.text(), kHttps);
      // The kind is checked besides the text, because code that handles the error can branch on
      // it.
      EXPECT_EQ(e.kind(), UpdateError::format);
    }
    EXPECT_EQ(ok, accepted) << address;
  }
}

}  // namespace
}  // namespace folvane::test
