// The certificate store through the bridge: listing the user's NSS database
// and this run's PKCS#12 imports, chains, key signing with a PIN asked
// through pinentry, and whole signatures (ids 4, 3, 1, 57, 5, 56) checked by
// pdfsig, openssl cms -verify and qpdf --check.
#include <gtest/gtest.h>

#include "certstore/certificate_id.h"
#include "fixtures/pdf_fixtures.h"
#include "store_fixture.h"

namespace folvane::test::store {
namespace {

using bridge::Bytes;

// Password of each PKCS#12 file made here, given to openssl when the file is exported and to
// pk12util or kImport when it is opened. The fixture puts it between single quotes in shell
// commands, so it must not hold a single quote itself.
const char* const kPfxPassword = "p12-geheim";

// Keeps the order and the duplicates of the list, so comparing the result also checks the order of
// listing and that no certificate appears twice.
std::vector<std::string> names_of(const List<PdfCertificate>& list) {
  std::vector<std::string> out;
  for (const PdfCertificate& c : list) out.push_back(c.name);
  return out;
}

// A failed call marks the test as failed but does not stop it: the caller goes on with an empty
// list. A test that expects an empty list therefore still fails when the listing itself gave an
// error.
List<PdfCertificate> listed() {
  auto a = call<List<PdfCertificate>>(kList);
  EXPECT_TRUE(a.value) << a.error;
  return a.value.value_or(List<PdfCertificate>{});
}

// The file signed by the certificate `id` through the bridge, or the first error.
Answer<Bytes> sign_pdf(const Bytes& pdf, const std::string& id) {
  // The four calls depend on each other: the chain goes into the prepared file, preparing yields
  // the octets to sign and a session, and the session takes the signature value at the end.
  auto chain = call<List<Bytes>>(kChain, Str(id));
  if (!chain.value) return {{}, chain.error};
  // Two of the optional texts are given and the third is left absent, so both forms of an optional
  // argument pass through the bridge.
  auto request = call<PdfSignRequest>(kPrepare, pdf, *chain.value, Opt<Str>("Akkoord"), Opt<Str>("Utrecht"), Opt<Str>{});
  if (!request.value) return {{}, request.error};
  auto value = call<Bytes>(kSign, Str(id), request.value->toSign, request.value->isEc);
  if (!value.value) {
    // Preparing has opened a session that only kFinish would otherwise take up, and that call is
    // not reached when key signing fails. The session is cancelled here, and the signing error,
    // not the answer to the cancel, goes back to the caller.
    core().call_sync(kCancel, CoreHarness::args(request.value->session));
    return {{}, value.error};
  }
  return call<Bytes>(kFinish, request.value->session, *value.value);
}

// The document rewritten by the qpdf command with object streams and a
// cross-reference stream; empty when qpdf failed.
Bytes object_streams_of(const Bytes& pdf, const fs::path& dir) {
  fs::create_directories(dir);
  pki::write_file(dir / "plain.pdf", pdf);
  const ToolResult r = run_tool("qpdf --object-streams=generate '" + (dir / "plain.pdf").string() + "' '" +
                                (dir / "objstm.pdf").string() + "'");
  // qpdf also ends with a nonzero status when it only has warnings, so such a file counts as
  // failed too.
  if (r.status != 0) return {};
  Bytes out = read_file((dir / "objstm.pdf").string());
  // The dictionaries of object streams and cross-reference streams are plain text even when their
  // contents are compressed, so a search of the raw octets finds both type names. Without this
  // check a file with a classic table could pass for the streamed form.
  const std::string text(out.begin(), out.end());
  return text.find("/ObjStm") != std::string::npos && text.find("/XRef") != std::string::npos ? out : Bytes{};
}

// The output must be strictly longer: an unchanged copy gives false. The size test comes first
// because std::equal reads as many octets from the output as the input has.
bool prefix_of(const Bytes& input, const Bytes& output) {
  return output.size() > input.size() && std::equal(input.begin(), input.end(), output.begin());
}

// Whether `signature` over the 32-octet digest verifies with the certificate's key.
bool verifies(X509* cert, const Bytes& digest, const Bytes& signature) {
  // The key is borrowed from the certificate and must not be freed here.
  EVP_PKEY* key = X509_get0_pubkey(cert);
  Bytes value = signature;
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_EC) {
    // The bridge gives an elliptic curve signature as r and s side by side in equal halves, while
    // EVP_PKEY_verify wants the DER form. For P-256 the value has 64 octets, so r is the first 32
    // and s the last 32; for P-521 it has 132, so each half is 66.
    const std::size_t half = signature.size() / 2;
    std::unique_ptr<ECDSA_SIG, pki::Freer<ECDSA_SIG, ECDSA_SIG_free>> sig(ECDSA_SIG_new());
    // ECDSA_SIG_set0 takes ownership of both numbers, so they are freed together with sig and not
    // separately.
    ECDSA_SIG_set0(sig.get(), BN_bin2bn(signature.data(), static_cast<int>(half), nullptr),
                   BN_bin2bn(signature.data() + half, static_cast<int>(half), nullptr));
    // With a null pointer i2d_ECDSA_SIG allocates the buffer itself, which is why it is released
    // with OPENSSL_free after the copy.
    unsigned char* out = nullptr;
    const int n = i2d_ECDSA_SIG(sig.get(), &out);
    value.assign(out, out + n);
    OPENSSL_free(out);
  }
  std::unique_ptr<EVP_PKEY_CTX, pki::Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> ctx(EVP_PKEY_CTX_new(key, nullptr));
  EVP_PKEY_verify_init(ctx.get());
  // Naming SHA-256 does not hash anything again: it tells OpenSSL which digest the 32 octets are,
  // so that it expects the matching DigestInfo inside the PKCS#1 padding.
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) {
    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256());
  }
  // Only 1 means verified; 0 is a wrong signature and a negative value another error, so a plain
  // truth test would accept errors.
  return EVP_PKEY_verify(ctx.get(), value.data(), value.size(), digest.data(), digest.size()) == 1;
}

// Four certificates cover the listing rules: A has an RSA key in the database, D a DSA key, B no
// key, and C arrives by import. Only A is listed at first; afterwards C follows it.
TEST(CertStore, ListsKeyedDatabaseCertificatesThenImportsEachOnce) {
  StoreHome home;
  home.make_database();
  const auto a = signing::make_pki("RSA", [](pki::CertRecipe& c) { c.subject = {pki::cn("A in de database")}; });
  const auto b = signing::make_pki("P-256", [](pki::CertRecipe& c) { c.subject = {pki::cn("B zonder sleutel")}; });
  const auto c = signing::make_pki("P-384", [](pki::CertRecipe& c) { c.subject = {pki::cn("C uit een bestand")}; });
  const auto dsa = pki::make_party("DSA", [](pki::CertRecipe& r) { r.subject = {pki::cn("D met DSA")}; });
  home.import_into_database("a", home.make_pfx("a", a.leaf.key.get(), a.leaf.cert.get(), {}, kPfxPassword), kPfxPassword);
  home.import_into_database("dsa", home.make_pfx("dsa", dsa.key.get(), dsa.cert.get(), {}, kPfxPassword), kPfxPassword);
  home.add_certificate("b", b.leaf.cert.get());

  EXPECT_EQ(names_of(listed()), std::vector<std::string>{"A in de database"});
  const List<PdfCertificate> first = listed();
  ASSERT_EQ(first.size(), 1u);
  // The id follows from the certificate's DER octets alone, so the test can compute it without
  // asking the store.
  EXPECT_EQ(first[0].id, certstore::certificate_id(a.leaf.der));
  EXPECT_FALSE(first[0].isEc);
  EXPECT_TRUE(first[0].canSign);

  // The file of C also carries its intermediate, which must not show up in the list as a
  // certificate of its own.
  const Bytes pfx_c = home.make_pfx("c", c.leaf.key.get(), c.leaf.cert.get(), {c.intermediate.cert.get()}, kPfxPassword);
  const Bytes pfx_a = home.make_pfx("a2", a.leaf.key.get(), a.leaf.cert.get(), {}, kPfxPassword);
  // C is imported twice, and A is imported although the database already has it. Each import
  // succeeds, yet the three add one name to the list, and A keeps its place among the database
  // entries.
  for (const Bytes* pfx : {&pfx_c, &pfx_a, &pfx_c}) {
    auto imported = call<PdfCertificate>(kImport, *pfx, Str(kPfxPassword));
    ASSERT_TRUE(imported.value) << imported.error;
  }
  EXPECT_EQ(names_of(listed()), (std::vector<std::string>{"A in de database", "C uit een bestand"}));
}

// Without a database the list is empty and a certificate is not found, and
// nothing is written in the home: no .pki, no database in an empty folder.
TEST(CertStore, MissingDatabaseListsNothingAndIsNotMade) {
  struct Case {
    const char* name;
    bool empty_folder;
  } cases[] = {{"no .pki at all", false}, {"an empty nssdb folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreHome home;
    // make_database is not called in this test, since it would create the very folder and files
    // whose absence is checked below.
    if (c.empty_folder) fs::create_directories(home.database());
    EXPECT_TRUE(listed().empty());
    const Str id(64, 'a');
    EXPECT_EQ(call<List<Bytes>>(kChain, id).error, "PDF-fout: het certificaat is niet meer gevonden");
    EXPECT_EQ(call<Bytes>(kSign, id, Bytes(32, 1), false).error, "PDF-fout: het certificaat is niet meer gevonden");
    if (c.empty_folder) {
      EXPECT_TRUE(fs::is_empty(home.database()));
    } else {
      EXPECT_FALSE(fs::exists(home.database().parent_path()));
    }
  }
}

// The order of the cases matters: the refused files come first and each expects an empty list,
// while the legacy file, the one that is imported, comes last. A successful case placed earlier
// would make the later checks for an empty list fail.
TEST(CertStore, ImportRefusalsAndDescribe) {
  StoreHome home;
  home.make_database();
  const auto p = signing::make_pki("RSA");
  const Bytes pfx = home.make_pfx("p", p.leaf.key.get(), p.leaf.cert.get(), {}, kPfxPassword);
  struct Case {
    const char* name;
    Bytes pfx;
    std::string password;
    std::string expected;  // empty: imported
  } cases[] = {
      {"wrong password", pfx, "fout", "PDF-fout: het wachtwoord van het certificaatbestand klopt niet"},
      {"no key", home.make_pfx("nokey", p.leaf.key.get(), p.leaf.cert.get(), {}, kPfxPassword, false, false),
       kPfxPassword, "PDF-fout: in dit bestand staat geen certificaat met sleutel"},
      {"not a PKCS#12 file", to_bytes("geen pfx"), "", "PDF-fout: het certificaatbestand kon niet worden gelezen (systeemfout "},
      {"legacy RC2 and 3DES", home.make_pfx("legacy", p.leaf.key.get(), p.leaf.cert.get(), {}, kPfxPassword, true),
       kPfxPassword, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = call<PdfCertificate>(kImport, c.pfx, Str(c.password));
    if (c.expected.empty()) {
      ASSERT_TRUE(a.value) << a.error;
      EXPECT_EQ(a.value->id, certstore::certificate_id(p.leaf.der));
      EXPECT_EQ(listed().size(), 1u);
    } else {
      // Only the beginning is compared, because the text for an unreadable file goes on with an
      // error number after the opening bracket.
      EXPECT_EQ(a.error.substr(0, c.expected.size()), c.expected);
      EXPECT_TRUE(listed().empty());
    }
  }
  auto described = call<PdfCertificate>(kDescribe, p.leaf.der);
  ASSERT_TRUE(described.value) << described.error;
  // Describing works on bare DER octets and leaves the id empty, even though this same certificate
  // was imported just above.
  EXPECT_EQ(described.value->id, "");
  EXPECT_EQ(described.value->name, "Jan de Tester RSA");
  EXPECT_EQ(call<PdfCertificate>(kDescribe, to_bytes("geen certificaat")).error, "PDF-fout: ondertekenen: ongeldig certificaat");
}

// Both sources get files that contain the root as well, so its absence from the answer shows that
// the store drops it. The self-signed certificate is the exception: it is its own root, but as the
// requested certificate it stays.
TEST(CertStore, ChainsLeaveTheRootOutAndUnknownIdsAreNotFound) {
  StoreHome home;
  home.make_database();
  const auto p = signing::make_pki("P-256");
  const auto self = pki::make_party("RSA", [](pki::CertRecipe& c) { c.subject = {pki::cn("Zelf")}; });
  home.import_into_database("p", home.make_pfx("p", p.leaf.key.get(), p.leaf.cert.get(),
                                               {p.intermediate.cert.get(), p.root.cert.get()}, kPfxPassword),
                            kPfxPassword);
  const auto imported = signing::make_pki("RSA");
  ASSERT_TRUE(call<PdfCertificate>(kImport,
                                   home.make_pfx("i", imported.leaf.key.get(), imported.leaf.cert.get(),
                                                 {imported.intermediate.cert.get(), imported.root.cert.get()}, kPfxPassword),
                                   Str(kPfxPassword)).value);
  ASSERT_TRUE(call<PdfCertificate>(kImport, home.make_pfx("s", self.key.get(), self.cert.get(), {}, kPfxPassword),
                                   Str(kPfxPassword)).value);
  struct Case {
    const char* name;
    std::string id;
    // The chain in order, beginning with the certificate itself, then its issuer; the comparison
    // below is exact, so another order fails.
    List<Bytes> expected;
  } cases[] = {
      {"database: leaf and intermediate", certstore::certificate_id(p.leaf.der), {p.leaf.der, p.intermediate.der}},
      {"imported: leaf and intermediate", certstore::certificate_id(imported.leaf.der),
       {imported.leaf.der, imported.intermediate.der}},
      {"self-signed: itself", certstore::certificate_id(self.der), {self.der}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chain = call<List<Bytes>>(kChain, Str(c.id));
    ASSERT_TRUE(chain.value) << chain.error;
    EXPECT_EQ(*chain.value, c.expected);
  }
  // A certificate listed, then removed from the database with its key, is gone.
  ASSERT_TRUE(call<List<PdfCertificate>>(kList).value);
  // certutil -F deletes the key together with its certificate. The nickname p comes from the -name
  // option that make_pfx gives to openssl.
  const ToolResult removed = run_tool("certutil -F -d '" + home.nss() + "' -n 'p'");
  ASSERT_EQ(removed.status, 0) << removed.output;
  // The id was valid in the listing just before, so this answer must come from the database as it
  // is now and not from what that listing found.
  EXPECT_EQ(call<List<Bytes>>(kChain, Str(certstore::certificate_id(p.leaf.der))).error,
            "PDF-fout: het certificaat is niet meer gevonden");
  const Str gone(64, 'a');
  EXPECT_EQ(call<List<Bytes>>(kChain, gone).error, "PDF-fout: het certificaat is niet meer gevonden");
  EXPECT_EQ(call<Bytes>(kSign, gone, Bytes(32, 1), false).error, "PDF-fout: het certificaat is niet meer gevonden");
}

// Every key type, from the database and from an imported file: the signed
// file is valid and trusted for pdfsig, verifies with openssl cms, passes
// qpdf --check and begins with the input, octet for octet.
TEST(CertStore, SignedFilesValidateForEveryKeyTypeAndSource) {
  StoreHome home;
  home.make_database();
  const Bytes input = make_pdf();
  for (const std::string kind : {"RSA", "P-256", "P-384", "P-521"}) {
    // Each round makes a new infrastructure, so the imported certificate is never also in the
    // database and its key can only come from the import. The flag becomes 1 or 0 in the folder
    // names, such as RSA1 and RSA0, which keeps the two rounds apart.
    for (const bool from_database : {true, false}) {
      SCOPED_TRACE(kind + (from_database ? " database" : " imported"));
      const auto p = signing::make_pki(kind);
      const Bytes pfx = home.make_pfx(kind + std::to_string(from_database), p.leaf.key.get(), p.leaf.cert.get(),
                                      {p.intermediate.cert.get(), p.root.cert.get()}, kPfxPassword);
      const std::string id = certstore::certificate_id(p.leaf.der);
      if (from_database) {
        home.import_into_database(kind, pfx, kPfxPassword);
      } else {
        ASSERT_TRUE(call<PdfCertificate>(kImport, pfx, Str(kPfxPassword)).value);
      }
      // The digest is 32 octets for every key type, the larger curves included. This call checks
      // the raw key signature by itself, so a failure here is told apart from one in building the
      // signed file.
      const Bytes digest(32, 0x5A);
      auto value = call<Bytes>(kSign, Str(id), digest, kind != "RSA");
      ASSERT_TRUE(value.value) << value.error;
      EXPECT_TRUE(verifies(p.leaf.cert.get(), digest, *value.value));

      auto signed_file = sign_pdf(input, id);
      ASSERT_TRUE(signed_file.value) << signed_file.error;
      EXPECT_TRUE(prefix_of(input, *signed_file.value));
      EXPECT_EQ(signing::independent_checks(*signed_file.value, p, home.root() / ("check-" + kind + std::to_string(from_database))), "");
    }
  }
}

// The user's database with two signers: `kind` leaf of a test
// infrastructure as "p", and an RSA leaf of its intermediate named `name`
// (nickname and common name).
struct TwoSigners {
  signing::Pki p;
  pki::Party other;
};

// Both signers have the same intermediate as issuer, so trust in the root of p covers both. An
// issuer and a serial number together identify a certificate, hence the caller supplies a serial
// for the second one.
TwoSigners two_signers(StoreHome& home, const std::string& kind, const std::string& name, long serial) {
  TwoSigners s{signing::make_pki(kind), {}};
  home.import_into_database("p", home.make_pfx("p", s.p.leaf.key.get(), s.p.leaf.cert.get(),
                                               {s.p.intermediate.cert.get(), s.p.root.cert.get()}, kPfxPassword),
                            kPfxPassword);
  s.other = pki::make_party("RSA", [&](pki::CertRecipe& c) {
    c.subject = {pki::cn(name)};
    c.key_usage = "critical,digitalSignature";
    c.serial = serial;
  }, &s.p.intermediate);
  // The name serves as nickname in the database too, which is how pdfsig selects this signer.
  home.import_into_database(name, home.make_pfx(name, s.other.key.get(), s.other.cert.get(),
                                                {s.p.intermediate.cert.get(), s.p.root.cert.get()}, kPfxPassword),
                            kPfxPassword);
  return s;
}

// The same document with a classic table and with object streams and a
// cross-reference stream (made by the qpdf command).
std::vector<std::pair<std::string, Bytes>> both_cross_reference_forms(const StoreHome& home) {
  const Bytes classic = make_pdf();
  const Bytes streamed = object_streams_of(classic, home.root() / "objstm");
  // This does not stop the test: when qpdf failed, the callers still run their classic case and
  // then meet an empty input.
  EXPECT_FALSE(streamed.empty());
  return {{"classic", classic}, {"object streams", streamed}};
}

// A second signature is an incremental update after the first, whether the
// file ends in a classic table or in a cross-reference stream: both
// signatures stay valid.
TEST(CertStore, SecondSignatureLeavesTheFirstValidForEitherCrossReferenceForm) {
  StoreHome home;
  home.make_database();
  const TwoSigners s = two_signers(home, "P-256", "Tweede Ondertekenaar", 9001);
  const auto& p = s.p;
  for (const auto& [name, input] : both_cross_reference_forms(home)) {
    SCOPED_TRACE(name);
    auto once = sign_pdf(input, certstore::certificate_id(p.leaf.der));
    ASSERT_TRUE(once.value) << once.error;
    EXPECT_TRUE(prefix_of(input, *once.value));
    EXPECT_EQ(signing::independent_checks(*once.value, p, home.root() / ("once-" + name)), "");
    // The input is the file that already has a signature, and the second signer has an RSA key, so
    // the P-256 case also mixes key types in one document.
    auto twice = sign_pdf(*once.value, certstore::certificate_id(s.other.der));
    ASSERT_TRUE(twice.value) << twice.error;
    // The first signature covers octets of the once-signed file, so any change inside that part
    // would break it; new content may only follow it.
    EXPECT_TRUE(prefix_of(*once.value, *twice.value));
    EXPECT_EQ(signing::independent_checks(*twice.value, p, home.root() / ("twice-" + name), 2), "");
  }
}

// A file signed before by another program (pdfsig with the user's NSS
// database, as "Eerste"), with a classic table or with object streams: our
// signature is appended and pdfsig finds both valid.
TEST(CertStore, SignatureOfAnotherProgramStaysValid) {
  StoreHome home;
  home.make_database();
  const TwoSigners s = two_signers(home, "RSA", "Eerste", 9002);
  const auto& p = s.p;
  const std::string id = certstore::certificate_id(p.leaf.der);
  for (const auto& [name, input] : both_cross_reference_forms(home)) {
    SCOPED_TRACE(name);
    const fs::path dir = home.root() / ("pdfsig-" + std::string(name));
    fs::create_directories(dir);
    pki::write_file(dir / "in.pdf", input);
    // Here the other program signs first, as Eerste; the certificate of p signs afterwards through
    // the bridge.
    const ToolResult made = run_tool("pdfsig -add-signature -nssdir '" + home.nss() + "' -nick Eerste -reason Eerste '" +
                                     (dir / "in.pdf").string() + "' '" + (dir / "signed.pdf").string() + "'");
    ASSERT_EQ(made.status, 0) << made.output;
    const Bytes signed_once = read_file((dir / "signed.pdf").string());
    // Confirms that pdfsig itself only appended to the input, before the same is asked of the
    // bridge's signature.
    ASSERT_TRUE(prefix_of(input, signed_once));

    auto ours = sign_pdf(signed_once, id);
    ASSERT_TRUE(ours.value) << ours.error;
    EXPECT_TRUE(prefix_of(signed_once, *ours.value));
    EXPECT_EQ(signing::independent_checks(*ours.value, p, dir / "check", 2), "");
  }
}

// The fake pinentry reads its answer from the environment on each prompt, so changing the
// variables between calls changes what the user seems to type. It must be installed before the
// first call that needs the password.
TEST(CertStore, DatabasePasswordIsAskedThroughPinentry) {
  StoreHome home;
  home.install_fake_pinentry();
  // The fixture remembers this password and passes it to pk12util for the import below, which
  // therefore needs no prompt.
  home.make_database("db-wachtwoord");
  const auto p = signing::make_pki("RSA");
  home.import_into_database("p", home.make_pfx("p", p.leaf.key.get(), p.leaf.cert.get(),
                                               {p.intermediate.cert.get(), p.root.cert.get()}, kPfxPassword),
                            kPfxPassword);
  const std::string id = certstore::certificate_id(p.leaf.der);

  ::setenv("FAKE_PINENTRY_PIN", "db-wachtwoord", 1);
  EXPECT_EQ(names_of(listed()), std::vector<std::string>{"Jan de Tester RSA"});
  auto signed_file = sign_pdf(make_pdf(), id);
  ASSERT_TRUE(signed_file.value) << signed_file.error;
  EXPECT_EQ(signing::independent_checks(*signed_file.value, p, home.root() / "pin"), "");
  EXPECT_GE(home.prompts(), 1);

  ::setenv("FAKE_PINENTRY_CANCEL", "1", 1);
  // The correct password is still set, but the script looks at the cancel variable first. The
  // expected error also shows that signing asks again, although an earlier signature with the
  // right password succeeded.
  EXPECT_EQ(call<Bytes>(kSign, Str(id), Bytes(32, 7), false).error, "PDF-fout: ondertekenen geannuleerd");
  ::unsetenv("FAKE_PINENTRY_CANCEL");

  ::setenv("FAKE_PINENTRY_PIN", "fout", 1);
  // The prompt log grows over the whole test, so only the difference counts: with 3 prompts
  // before, at most 9 may be logged after the call.
  const int before = home.prompts();
  // The wrong password must give some error, but its text is left open.
  EXPECT_NE(call<Bytes>(kSign, Str(id), Bytes(32, 7), false).error, "");
  EXPECT_LE(home.prompts() - before, 6) << "a wrong PIN is asked again only a few times";
}

}  // namespace
}  // namespace folvane::test::store
