// Preparing a PDF for signing: refusals of the signer certificate and the
// document with their texts, and the incremental update as written (field,
// page, form, trailer, byte range, reserved room) read back with qpdf.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstring>
#include <regex>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/abi.h"
#include "harness/core_harness.h"
#include "crypto/sha256.h"
#include "der/cms_signed_attributes.h"
#include "incremental/trailer_scan.h"
#include "sign/certificate.h"
#include "sign/sign_prepare.h"
#include "sign/sign_session.h"

namespace folvane::sign {
namespace {

namespace pki = test::pki;
using bridge::Bytes;
using test::to_bytes;
using test::to_text;

constexpr std::int64_t kNow = 1765000000;  // December 2025

// One set for the whole run, so that tests can compare lengths and attributes with the very leaf
// certificate that prepare() used.
const test::signing::Pki& rsa_pki() {
  static const test::signing::Pki p = test::signing::make_pki("RSA");
  return p;
}

// The signer's certificate comes first, followed by the intermediate one.
bridge::List<Bytes> chain_of(const test::signing::Pki& p) { return {p.leaf.der, p.intermediate.der}; }

// The document rewritten by qpdf with a cross-reference stream.
Bytes with_xref_stream(const Bytes& pdf) {
  QPDF doc;
  // qpdf reads from this buffer without copying it, so pdf has to outlive doc.
  doc.processMemoryFile("in", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFWriter w(doc);
  w.setOutputMemory();
  // Streams stay uncompressed, so that a text on a page, such as the /ByteRange of a case below,
  // can still be found in the bytes.
  w.setCompressStreams(false);
  // Objects packed in object streams cannot be listed in a classic table, so this also makes qpdf
  // write a cross-reference stream.
  w.setObjectStreamMode(qpdf_o_generate);
  w.write();
  auto buf = w.getBufferSharedPointer();
  return Bytes(buf->getBuffer(), buf->getBuffer() + buf->getSize());
}

// Changes the last occurrence, the one nearest the end of the file. A missing text throws, because
// a case would otherwise run on an unchanged document and prove nothing.
Bytes replaced(Bytes pdf, const std::string& from, const std::string& to) {
  std::string text = to_text(pdf);
  const std::size_t at = text.rfind(from);
  if (at == std::string::npos) throw std::runtime_error("not found: " + from);
  text.replace(at, from.size(), to);
  return to_bytes(text);
}

// The number after the last "startxref" replaced by `offset`.
Bytes with_startxref(const Bytes& pdf, const std::string& offset) {
  std::string text = to_text(pdf);
  // Ten characters for "startxref" and its line break, which puts the position on the first digit
  // of the offset.
  const std::size_t at = text.rfind("startxref\n") + 10;
  text.replace(at, text.find('\n', at) - at, offset);
  return to_bytes(text);
}

struct Prepared {
  bridge::PdfSignRequest request;
  SignSession session;
  std::string text;  // the prepared file
};

// Runs a preparation that has to succeed and takes its session out of the store to look inside.
// The id in the request can therefore no longer be finished afterwards.
Prepared prepare(Bytes pdf, std::optional<std::string> reason = {}, std::optional<std::string> location = {},
                 std::optional<std::string> contact = {}) {
  auto r = sign_prepare_document(std::move(pdf), chain_of(rsa_pki()), reason, location, contact, kNow);
  if (!r) throw std::runtime_error(r.error().message());
  Prepared p{r.value(), *take_sign_session(r->session), {}};
  const auto file = std::as_const(p.session.prepared).bytes();
  p.text.assign(file.begin(), file.end());
  return p;
}

// The text of the update: everything after the input's length.
std::string update_of(const Prepared& p, std::size_t input_size) { return p.text.substr(input_size); }

TEST(SignPrepare, RefusesCertificatesAndDocumentsWithTheirTexts) {
  const auto& p = rsa_pki();
  const auto not_yet = pki::make_party("RSA", [](pki::CertRecipe& c) { c.not_before = "20300101000000Z"; });
  const auto expired = pki::make_party("RSA", [](pki::CertRecipe& c) { c.not_after = "20241231235900Z"; });
  const auto ca_only = pki::make_party("RSA", [](pki::CertRecipe& c) { c.key_usage = "critical,keyCertSign"; });
  const auto dsa = pki::make_party("DSA");
  const std::int64_t expiry = 1735689540;  // 2024-12-31 23:59:00 UTC
  const Bytes plain = test::make_pdf();
  test::PdfRecipe empty_recipe;
  empty_recipe.pages = 0;
  test::PdfRecipe titled;
  // The page only mentions /ByteRange and carries no signature. With a readable cross-reference
  // section that is no obstacle; with a damaged startxref, where the file has to be written anew,
  // the same words get the document refused as signed already.
  titled.text = "/ByteRange in de tekst";

  struct Case {
    const char* name;
    Bytes pdf;
    bridge::List<Bytes> chain;
    // Set per case to pin the edge of validity: at not_after itself the certificate is accepted,
    // one second later it is refused.
    std::int64_t now;
    std::string expected;  // empty: accepted
  } cases[] = {
      {"empty chain", plain, {}, kNow, "geen certificaat"},
      {"not yet valid", plain, {not_yet.der}, kNow, "dit certificaat is nog niet geldig"},
      {"valid at not_after", plain, {expired.der}, expiry, ""},
      {"one second later", plain, {expired.der}, expiry + 1, "dit certificaat is verlopen (31-12-2024 23:59 UTC)"},
      {"keyCertSign only", plain, {ca_only.der}, kNow, "dit certificaat is niet bedoeld voor handtekeningen"},
      {"DSA key", plain, {dsa.der}, kNow, kUnsupportedKey},
      {"unreadable certificate", plain, {Bytes{0x30, 0x03, 0x02, 0x01, 0x01}}, kNow, kInvalidCertificate},
      {"encrypted, empty password", test::encrypted_pdf(plain, ""), chain_of(p), kNow,
       "het document is beveiligd met een wachtwoord en kan hier niet worden ondertekend"},
      {"encrypted, with a password", test::encrypted_pdf(plain, "geheim"), chain_of(p), kNow,
       "het document is beveiligd met een wachtwoord en kan hier niet worden ondertekend"},
      {"not a PDF", to_bytes("dit is geen pdf"), chain_of(p), kNow, "het document kon niet worden gelezen"},
      {"no startxref", replaced(plain, "startxref", "startxrex"), chain_of(p), kNow, "startxref niet gevonden"},
      {"xref stream with /ByteRange", with_xref_stream(test::make_pdf(titled)), chain_of(p), kNow, ""},
      {"damaged startxref with /ByteRange", with_startxref(test::make_pdf(titled), "9"), chain_of(p), kNow,
       "dit document heeft al een handtekening in een vorm die hier niet kan worden aangevuld"},
      {"no pages", test::make_pdf(empty_recipe), chain_of(p), kNow, "het document heeft geen pagina's"},
  };
  // An encrypted document is refused even if the empty password opens it. The expected texts leave
  // out the common prefix, which the check below adds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = sign_prepare_document(c.pdf, c.chain, {}, {}, {}, c.now);
    if (c.expected.empty()) {
      EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), "PDF-fout: ondertekenen: " + c.expected);
    }
  }
}

// Expects the counter at its start, so no preparation may have succeeded earlier in the same
// process. The refusal in between uses up no number: the ids are 1 and 2.
TEST(SignPrepare, SessionIdsCountSuccessfulPreparationsOnly) {
  const Bytes pdf = test::make_pdf();
  auto first = sign_prepare_document(pdf, chain_of(rsa_pki()), {}, {}, {}, kNow);
  auto failed = sign_prepare_document(pdf, {}, {}, {}, {}, kNow);
  auto second = sign_prepare_document(pdf, chain_of(rsa_pki()), {}, {}, {}, kNow);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(failed);
  EXPECT_EQ(first->session, 1u);
  EXPECT_EQ(second->session, 2u);
}

TEST(SignPrepare, AppendsFieldFormAndTrailerAfterTheUntouchedInput) {
  const Bytes input = test::make_pdf();
  const Prepared p = prepare(input);
  ASSERT_EQ(p.text.compare(0, input.size(), to_text(input)), 0) << "the input is a prefix";
  const std::string update = update_of(p, input.size());

  // The offset of the input's last section, which the new trailer has to name in /Prev.
  const auto root = incremental::find_startxref(to_text(input));
  ASSERT_TRUE(root);
  QPDF before;
  before.processMemoryFile("in", reinterpret_cast<const char*>(input.data()), input.size());
  const int highest = static_cast<int>(before.getObjectCount());
  // The first free object number, N: the larger of /Size and the highest number plus one. With
  // objects up to 7 and /Size 8 it is 8; with /Size 40 it is 40.
  const int n = std::max(highest + 1, before.getTrailer().getKey("/Size").getIntValueAsInt());

  // Signature dictionary, field, then the queued objects; no /AcroForm in
  // the input: a new form N+2 and the catalog rewritten, /Size N+3.
  const std::string sig_head = std::to_string(n) + " 0 obj\n<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /ByteRange [0 ";
  EXPECT_EQ(update.find(sig_head), 0u) << update.substr(0, 200);
  EXPECT_NE(update.find(std::to_string(n + 2) + " 0 obj\n<< /Fields [" + std::to_string(n + 1) + " 0 R] /SigFlags 3 >>"),
            std::string::npos);
  std::smatch field;
  // A pattern, because the eight hexadecimal digits in the field name differ from run to run. The
  // empty rectangle gives the field no visible place on the page.
  ASSERT_TRUE(std::regex_search(update, field,
                                std::regex(std::to_string(n + 1) +
                                           " 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Sig /T \\(Handtekening [0-9A-F]{8}\\) /V " +
                                           std::to_string(n) + " 0 R /F 132 /Rect \\[0 0 0 0\\] /P \\d+ 0 R >>")));
  EXPECT_NE(update.find("trailer\n<< /Size " + std::to_string(n + 3) + " /Root "), std::string::npos);
  EXPECT_NE(update.find(" /Prev " + std::to_string(*root) + " /ID ["), std::string::npos);
  EXPECT_TRUE(update.ends_with("%%EOF\n"));
  EXPECT_NE(update.find(" /M (D:20251206"), std::string::npos);
  EXPECT_NE(update.find(" /Name (Jan de Tester RSA)"), std::string::npos);

  // Byte range: around the hexadecimal run, padded to 36 characters.
  const std::size_t range_at = p.text.find("/ByteRange [", input.size()) + 11;
  const std::string range = p.text.substr(range_at, 36);
  EXPECT_EQ(range.back(), ']');
  long long a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(std::sscanf(range.c_str(), "[%lld %lld %lld %lld", &a, &b, &c, &d), 4);
  EXPECT_EQ(a, 0);
  // The first range ends just before '<' and the second starts just after '>', so the brackets
  // stay outside the digest along with the digits. With b = 1000 and 8192 digits, c is 1000 + 8192
  // + 2 = 9194.
  EXPECT_EQ(p.text[static_cast<std::size_t>(b)], '<');
  EXPECT_EQ(p.text[static_cast<std::size_t>(c) - 1], '>');
  EXPECT_EQ(static_cast<std::uint64_t>(c - b - 2), p.session.contents_length);
  EXPECT_EQ(p.session.contents_start, static_cast<std::uint64_t>(b + 1));
  // The second range reaches the last octet of the file, so nothing but the bracketed run is left
  // out of the digest.
  EXPECT_EQ(static_cast<std::size_t>(c + d), p.text.size());
  EXPECT_EQ(p.session.contents_length, 8192 + 2 * (rsa_pki().leaf.der.size() + rsa_pki().intermediate.der.size()));
  EXPECT_EQ(p.text.substr(p.session.contents_start, p.session.contents_length),
            std::string(p.session.contents_length, '0'));

  // Digest over the two ranges, signed attributes over it, toSign over those.
  crypto::Sha256 h;
  // The two pieces are hashed as one message. Since the run is left out, filling it in later does
  // not change this digest.
  h.update(std::span<const std::uint8_t>(std::as_const(p.session.prepared).bytes().data(), static_cast<std::size_t>(b)));
  h.update(std::span<const std::uint8_t>(std::as_const(p.session.prepared).bytes().data() + c, static_cast<std::size_t>(d)));
  const auto digest = h.finish();
  EXPECT_EQ(p.request.signedAttributes, der::build_signed_attributes(digest, rsa_pki().leaf.der));
  // toSign is already the SHA-256 of the attributes, so a signer applies its key to it without
  // hashing again.
  const auto to_sign = crypto::sha256(p.request.signedAttributes);
  EXPECT_EQ(p.request.toSign, Bytes(to_sign.begin(), to_sign.end()));
  EXPECT_FALSE(p.request.isEc);
  EXPECT_EQ(p.session.signed_attributes, p.request.signedAttributes);

  // qpdf reads the prepared file and finds the field in the form and on page 1.
  QPDF after;
  after.processMemoryFile("out", p.text.data(), p.text.size());
  EXPECT_EQ(after.getRoot().getKey("/AcroForm").getKey("/SigFlags").getIntValue(), 3);
  // The form and the page must point at the same object: the field and its widget are one.
  EXPECT_EQ(after.getRoot().getKey("/AcroForm").getKey("/Fields").getArrayItem(0).getObjectID(), n + 1);
  QPDFObjectHandle first_page = after.getAllPages().front();
  EXPECT_EQ(first_page.getKey("/Annots").getArrayItem(0).getObjectID(), n + 1);
}

TEST(SignPrepare, TextsOfTheSignatureDictionary) {
  const Bytes input = test::make_pdf();
  // Absent, empty and blank texts give no key at all. Other texts are trimmed; plain text becomes
  // a literal string with parentheses and backslashes escaped, and text with a character such as É
  // becomes UTF-16 in hexadecimal, where FEFF is the byte order mark and 00C9 the É.
  struct Case {
    std::optional<std::string> reason, location, contact;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {{}, {}, {}, {}, {"/Reason", "/Location", "/ContactInfo"}},
      {"   \t ", "", {}, {}, {"/Reason", "/Location"}},
      {"  goed (gekeurd) \\ akkoord ", {}, {}, {" /Reason (goed \\(gekeurd\\) \\\\ akkoord) >>"}, {}},
      {{}, "Éindhoven", "jan@example.nl",
       {" /Location <FEFF00C90069006E00640068006F00760065006E> /ContactInfo (jan@example.nl) >>"}, {}},
  };
  for (const Case& c : cases) {
    const std::string update = update_of(prepare(input, c.reason, c.location, c.contact), input.size());
    for (const auto& s : c.present) EXPECT_NE(update.find(s), std::string::npos) << s;
    for (const auto& s : c.absent) EXPECT_EQ(update.find(s), std::string::npos) << s;
  }
}

TEST(SignPrepare, ObjectNumbersAndRewrittenObjects) {
  // /Size 40 while the file's objects end lower: N is 40.
  const Bytes plain = test::make_pdf();
  QPDF doc;
  doc.processMemoryFile("in", reinterpret_cast<const char*>(plain.data()), plain.size());
  // The text as it stands in the trailer. The trailer follows the table, so a longer number there
  // does not shift the place that startxref points to.
  const std::string size_text = "/Size " + std::to_string(doc.getTrailer().getKey("/Size").getIntValue());
  const Bytes size40 = replaced(plain, size_text, "/Size 40");
  EXPECT_EQ(update_of(prepare(size40), size40.size()).find("40 0 obj\n<< /Type /Sig"), 0u);

  // A file without a final line break gets one before the new objects.
  Bytes unterminated = plain;
  while (unterminated.back() == '\n' || unterminated.back() == '\r') unterminated.pop_back();
  const Prepared joined = prepare(unterminated);
  EXPECT_EQ(joined.text[unterminated.size()], '\n');
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(joined.text[unterminated.size() + 1])));

  // An indirect /AcroForm and an indirect /Annots array: those objects are
  // rewritten, the catalog and the page are not; /Size is N+2.
  QPDF forms;
  forms.processMemoryFile("in", reinterpret_cast<const char*>(plain.data()), plain.size());
  QPDFObjectHandle page = forms.getAllPages().front();
  // Made indirect so that the page holds a reference and the array can be rewritten under its own
  // number.
  QPDFObjectHandle annots = forms.makeIndirectObject(QPDFObjectHandle::newArray());
  page.replaceKey("/Annots", annots);
  // Starts with /SigFlags 1, so that the 3 found below shows the flags were updated.
  QPDFObjectHandle form = forms.makeIndirectObject(QPDFObjectHandle::parse("<< /Fields [] /SigFlags 1 >>"));
  forms.getRoot().replaceKey("/AcroForm", form);
  const Bytes indirect = test::fixture_detail::write_memory(forms);
  // Writing can renumber the objects, so the numbers are read back from the written file instead
  // of from forms.
  QPDF reread;
  reread.processMemoryFile("in", reinterpret_cast<const char*>(indirect.data()), indirect.size());
  QPDFObjectHandle reread_page = reread.getAllPages().front();
  const int page_id = reread_page.getObjectID();
  const int annots_id = reread_page.getKey("/Annots").getObjectID();
  const int form_id = reread.getRoot().getKey("/AcroForm").getObjectID();
  const int root_id = reread.getRoot().getObjectID();
  const int n = std::max(static_cast<int>(reread.getObjectCount()) + 1, reread.getTrailer().getKey("/Size").getIntValueAsInt());
  const std::string update = update_of(prepare(indirect), indirect.size());
  // The leading line break keeps a number such as 5 from matching the end of 15.
  EXPECT_NE(update.find("\n" + std::to_string(annots_id) + " 0 obj\n[ " + std::to_string(n + 1) + " 0 R ]"), std::string::npos)
      << update;
  EXPECT_NE(update.find("\n" + std::to_string(form_id) + " 0 obj\n"), std::string::npos);
  EXPECT_NE(update.find("/SigFlags 3"), std::string::npos);
  // The page and the catalog hold references to the changed objects, and those stay right, so
  // neither needs a new version.
  EXPECT_EQ(update.find("\n" + std::to_string(page_id) + " 0 obj\n"), std::string::npos);
  EXPECT_EQ(update.find("\n" + std::to_string(root_id) + " 0 obj\n"), std::string::npos);
  EXPECT_NE(update.find("trailer\n<< /Size " + std::to_string(n + 2) + " "), std::string::npos);
}

// The update ends in a section of the input's own kind; the input stays a
// prefix unless its last section cannot be found, which qpdf repairs first.
TEST(SignPrepare, UpdateContinuesTheLastCrossReferenceSection) {
  const Bytes classic = test::make_pdf();
  const Bytes streamed = with_xref_stream(classic);
  // Makes sure the fixture really has object streams; without them the second case would prove
  // nothing.
  ASSERT_NE(to_text(streamed).find("/ObjStm"), std::string::npos);
  struct Case {
    const char* name;
    Bytes input;
    bool prefix;
    std::string section;  // how the new last section starts
  } cases[] = {
      {"classic table", classic, true, "xref\n"},
      {"object streams and a cross-reference stream", streamed, true, " 0 obj\n<< /Type /XRef /Size "},
      {"damaged startxref", with_startxref(classic, "9"), false, "xref\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared p = prepare(c.input);
    EXPECT_EQ(p.text.compare(0, c.input.size(), to_text(c.input)) == 0, c.prefix);
    const auto last = incremental::find_startxref(p.text);
    ASSERT_TRUE(last);
    const std::string section = p.text.substr(*last);
    EXPECT_NE(section.find(c.section), std::string::npos) << section.substr(0, 120);
    // The table keyword stands at offset 0, but a stream object starts with its number: in "12 0
    // obj" the match begins at 2. The limit leaves room for a number yet rules out a match further
    // on.
    EXPECT_LT(section.find(c.section), 12u);

    // /Prev is the section before; /Root and /ID are those of the input.
    const std::string before = p.text.substr(0, p.text.rfind("%%EOF", *last) + 5);
    // The text searched ends at the last %%EOF ahead of the new section, so it is the document as
    // it stood before the update. For the damaged input that is the repaired file, not c.input.
    const auto prev = incremental::find_startxref(before);
    ASSERT_TRUE(prev);
    EXPECT_NE(section.find(" /Prev " + std::to_string(*prev)), std::string::npos);
    QPDF in, out;
    in.processMemoryFile("in", before.data(), before.size());
    out.processMemoryFile("out", p.text.data(), p.text.size());
    EXPECT_EQ(out.getTrailer().getKey("/ID").unparse(), in.getTrailer().getKey("/ID").unparse());
    EXPECT_EQ(out.getRoot().getObjGen(), in.getRoot().getObjGen());
    // /Size is one past every object number in use, the stream's own included.
    int highest = 0;
    for (const auto& [id, entry] : out.getXRefTable()) highest = std::max(highest, id.getObj());
    EXPECT_EQ(out.getTrailer().getKey("/Size").getIntValueAsInt(), highest + 1);
    QPDFObjectHandle first_page = out.getAllPages().front();
    EXPECT_EQ(first_page.getKey("/Annots").getArrayItem(0).getKey("/FT").getName(), "/Sig");

    const std::string path = test::write_scratch("prepared.pdf", to_bytes(p.text));
    const test::ToolResult check = test::run_tool("qpdf --check '" + path + "'");
    // qpdf exits with 0 when it has neither errors nor warnings, so a file that it must first
    // repair fails here.
    EXPECT_EQ(check.status, 0) << check.output;
  }
}

// The document read in place from the call's message: the message's block
// becomes the prepared file, which is byte for byte the file a copy of the
// input gives (but for the random field name); a document that is written
// anew first goes to a block of its own and the message keeps its vector.
TEST(SignPrepare, FileKeptInTheCallsMessageIsTheFileACopyGives) {
  const Bytes classic = test::make_pdf();
  Bytes unterminated = classic;
  while (unterminated.back() == '\n' || unterminated.back() == '\r') unterminated.pop_back();
  struct Case {
    const char* name;
    Bytes input;
    bool kept_in_message;
  } cases[] = {
      {"classic table", classic, true},
      {"object streams and a cross-reference stream", with_xref_stream(classic), true},
      {"no line break at the end", unterminated, true},
      {"damaged startxref", with_startxref(classic, "9"), false},
  };
  // 14 is the length of "(Handtekening "; the eight digits after it are the random part. Searching
  // from the end finds the field of the update.
  const auto field_name = [](const std::string& file) { return file.substr(file.rfind("(Handtekening ") + 14, 8); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared copied = prepare(c.input);

    // The message as the dispatcher holds it: the document first, then the
    // chain and three absent texts.
    const bridge::List<Bytes> chain = chain_of(rsa_pki());
    const bridge::Opt<bridge::Str> none;
    const Bytes encoded = test::CoreHarness::args(bridge::ByteView{c.input.data(), c.input.size()}, chain, none, none, none);
    const auto length = static_cast<std::int32_t>(encoded.size());
    std::uint8_t* vector = core_vec_new(length);
    std::memcpy(vector, encoded.data(), encoded.size());
    bridge::ArgumentMessage message(vector, length, length);
    // The document's own octets begin 4 octets into the message. The span points into the vector
    // itself, so the file is read where it lies, and passing the message lets the call take the
    // block over.
    auto r = sign_prepare_document(std::span<const std::uint8_t>(vector + 4, c.input.size()), chain, none, none, none, kNow,
                                   &message);
    ASSERT_TRUE(r) << r.error().message();
    // Once the block has become the prepared file, the message must no longer hold it, or it would
    // have two owners.
    EXPECT_EQ(message.holds_vector(), !c.kept_in_message);
    const SignSession session = *take_sign_session(r->session);
    const auto file = session.prepared.bytes();
    std::string kept(file.begin(), file.end());

    const std::string name = field_name(copied.text);
    // Eight characters replace eight, so no offset in the file shifts and the rest can be compared
    // octet by octet.
    kept.replace(kept.rfind("(Handtekening ") + 14, 8, name);
    EXPECT_EQ(kept, copied.text);
  }
}

TEST(SignPrepare, ReservedRoomGrowsWithTheChain) {
  // 2 × 2700 = 5400 digits for the certificates plus 8192 makes 13592; an empty chain leaves the
  // fixed part.
  EXPECT_EQ(reserved_digits(1500 + 1200), 13592u);
  EXPECT_EQ(reserved_digits(0), 8192u);
}

}  // namespace
}  // namespace folvane::sign
