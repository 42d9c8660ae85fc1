// A file signed by an NSS-based program (pdfsig -add-signature, with a
// certificate database made by certutil), whose CMS container uses BER
// indefinite lengths: its signer, date and reason through the boundary, and
// damaged copies of its container read within their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "der/ber_reader.h"
#include "engine/pdf_builder.h"
#include "fixtures/tool_run.h"
#include "harness/core_harness.h"
#include "lock/signature_list.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

using bridge::Opt;
using bridge::Str;
using bridge::u32;
using test::CoreHarness;
using test::core;

constexpr int kInit = 25, kOpenBytes = 33, kSignatureState = 58;
const char* kSigner = "Jan Proef";
const char* kReason = "Akkoord met de offerte";

// A one-page PDF signed by pdfsig as "Jan Proef", from a fresh NSS database
// holding a self-signed certificate and key; with `twice`, signed again in a
// second field. Empty when a tool failed (the failure is recorded).
bridge::Bytes nss_signed_pdf(bool twice = false) {
  const std::string db = test::scratch_path("nssdb");
  const auto step = [](const std::string& command) {
    const test::ToolResult r = test::run_tool(command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.output;
    return r.status == 0;
  };
  bridge::Bytes noise(2048);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  const std::string noise_path = test::write_scratch("noise.bin", noise);
  test::PdfBuilder builder;
  builder.page({"BT /F1 24 Tf 72 700 Td (Offerte) Tj ET"});
  const std::string unsigned_path = test::write_scratch("unsigned.pdf", builder.build());
  const std::string signed_path = test::scratch_path("signed.pdf");
  // A fresh database each time: certutil -N on an existing one asks for its
  // password.
  if (!step("rm -rf '" + db + "' && mkdir -p '" + db + "'") || !step("certutil -N -d 'sql:" + db + "' --empty-password") ||
      !step("certutil -S -d 'sql:" + db + "' -n jan -s 'CN=" + kSigner + ",O=Folvane Test' -x -t 'CTu,Cu,Cu' " +
            "-k rsa -g 2048 -Z SHA256 -v 12 -z '" + noise_path + "'") ||
      !step("pdfsig -add-signature -nssdir 'sql:" + db + "' -nick jan -reason '" + kReason + "' '" + unsigned_path +
            "' '" + signed_path + "'")) {
    return {};
  }
  if (!twice) return test::read_file(signed_path);
  const std::string twice_path = test::scratch_path("signed-twice.pdf");
  if (!step("pdfsig -add-signature -nssdir 'sql:" + db + "' -nick jan -new-signature-field-name tweede '" +
            signed_path + "' '" + twice_path + "'")) {
    return {};
  }
  return test::read_file(twice_path);
}

// The signature state of an opened document once the check of its signers
// against the user's certificate database has settled (it runs off the
// engine's thread after the open); fails the test when it does not settle
// within a minute.
bridge::PdfSignatureState settled_state(u32 doc) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    auto state = core().call_sync(kSignatureState, CoreHarness::args(doc)).value<bridge::PdfSignatureState>();
    const bool checking = std::any_of(state.signatures.begin(), state.signatures.end(), [](const auto& s) {
      return s.trust == bridge::PdfSignerTrust::checking;
    });
    if (!checking) return state;
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "the signer check did not settle";
      return state;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The signature's /Contents up to the end of its container (without the
// zero fill).
bridge::Bytes container_of(const bridge::Bytes& pdf) {
  const test::PdfiumReport report = test::pdfium_report(pdf);
  if (report.signatures.size() != 1) return {};
  const bridge::Bytes& contents = report.signatures[0].contents;
  const auto element = der::ber_read_element(contents);
  if (!element) return {};
  return bridge::Bytes(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(element->element.size()));
}

TEST(NssSignedFile, SignerDateAndReasonThroughTheBoundary) {
  const bridge::Bytes pdf = nss_signed_pdf();
  ASSERT_FALSE(pdf.empty());
  const std::string path = test::write_scratch("check.pdf", pdf);
  const test::ToolResult check = test::run_tool("pdfsig -nocert '" + path + "'");
  ASSERT_NE(check.output.find(std::string("Signer Certificate Common Name: ") + kSigner), std::string::npos)
      << check.output;
  const bridge::Bytes container = container_of(pdf);
  ASSERT_GE(container.size(), 2u);
  ASSERT_EQ(container[1], 0x80) << "the fixture's container has an indefinite length";

  ASSERT_EQ(core().call_async(kInit, CoreHarness::args(Opt<Str>{})).action, 0);
  const test::Reply opened = core().call_async(kOpenBytes, CoreHarness::args(pdf, Opt<Str>{}));
  ASSERT_EQ(opened.action, 0) << opened.text();
  const u32 doc = opened.value<bridge::PdfDocumentInfo>().handle;
  const auto state = settled_state(doc);
  ASSERT_EQ(state.signatures.size(), 1u);
  const bridge::PdfSignatureInfo& info = state.signatures[0];
  EXPECT_EQ(info.signer, Opt<Str>(kSigner));
  EXPECT_EQ(info.reason, Opt<Str>(kReason));
  ASSERT_TRUE(info.date.has_value());
  EXPECT_TRUE(std::regex_match(*info.date, std::regex(R"(\d\d-\d\d-20\d\d \d\d:\d\d( UTC| \(UTC[+-]\d\d:\d\d\))?)")))
      << *info.date;
  EXPECT_TRUE(info.verified);
  EXPECT_FALSE(info.trusted) << "a certificate made for this test is in no database the user trusts";
}

// Opened through the boundary: a file signed twice (the second signature in
// an appended update) verifies in both signatures; with the page's text
// changed by one octet inside the signed range, the same length, neither
// does, while signer and reason still read.
TEST(NssSignedFile, VerifiedAtOpenUnlessChangedAfterSigning) {
  const bridge::Bytes twice = nss_signed_pdf(true);
  ASSERT_FALSE(twice.empty());
  const std::string word = "(Offerte)";
  const auto at = std::search(twice.begin(), twice.end(), word.begin(), word.end());
  ASSERT_NE(at, twice.end());
  bridge::Bytes changed = twice;
  changed[static_cast<std::size_t>(at - twice.begin()) + 1] = 'o';

  ASSERT_EQ(core().call_async(kInit, CoreHarness::args(Opt<Str>{})).action, 0);
  const auto state_of = [](const bridge::Bytes& pdf) {
    const test::Reply opened = core().call_async(kOpenBytes, CoreHarness::args(pdf, Opt<Str>{}));
    EXPECT_EQ(opened.action, 0) << opened.text();
    const u32 doc = opened.value<bridge::PdfDocumentInfo>().handle;
    return settled_state(doc);
  };
  const auto as_signed = state_of(twice);
  ASSERT_EQ(as_signed.signatures.size(), 2u);
  for (const auto& info : as_signed.signatures) EXPECT_TRUE(info.verified) << info.signer.value_or("?");
  const auto as_changed = state_of(changed);
  ASSERT_EQ(as_changed.signatures.size(), 2u);
  for (const auto& info : as_changed.signatures) {
    EXPECT_FALSE(info.verified);
    EXPECT_EQ(info.signer, Opt<Str>(kSigner));
  }
}

// The signer is trusted only where an issuer of its certificate is: here
// its own self-signed certificate, as the user's database may trust it; and
// a signature that does not verify is still reported as from that signer,
// never confirmed.
TEST(NssSignedFile, TrustedOnlyWhereItsIssuerIs) {
  const bridge::Bytes pdf = nss_signed_pdf();
  ASSERT_FALSE(pdf.empty());
  const std::string der_path = test::scratch_path("jan.der");
  ASSERT_EQ(test::run_tool("certutil -L -d 'sql:" + test::scratch_path("nssdb") + "' -n jan -r > '" + der_path + "'")
                .status,
            0);
  const bridge::Bytes own = test::read_file(der_path);
  ASSERT_FALSE(own.empty());
  const std::vector<RawSignature> raw = test::pdfium_report(pdf).signatures;
  ASSERT_EQ(raw.size(), 1u);
  const struct {
    const char* what;
    std::vector<bridge::Bytes> issuers;
    bool trusted;
  } cases[] = {
      {"nothing trusted", {}, false},
      {"its own certificate trusted", {own}, true},
  };
  for (const auto& c : cases) {
    const SignerTrust trust(c.issuers);
    const auto list = signature_list(raw, pdf, &trust);
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].trusted, c.trusted) << c.what;
    EXPECT_EQ(list[0].trust == bridge::PdfSignerTrust::confirmed, c.trusted) << c.what;
    EXPECT_TRUE(list[0].verified) << c.what;
  }
  EXPECT_FALSE(signature_list(raw, pdf)[0].trusted) << "no trust given";
  const SignerTrust own_trust({own});
  const auto unchecked = signature_list(raw, {}, &own_trust);
  EXPECT_EQ(unchecked[0].signer, Opt<Str>(kSigner));
  EXPECT_FALSE(unchecked[0].trusted) << "a signature that does not verify vouches for nobody";
}

// Every cut of the container loses an end-of-contents and gives no signer;
// altered octets are read within bounds (the sanitizer build checks), and
// altering an indefinite length or the last end-of-contents gives no signer.
TEST(NssSignedFile, DamagedIndefiniteLengthContainers) {
  const bridge::Bytes whole = container_of(nss_signed_pdf());
  ASSERT_GT(whole.size(), 4u);
  ASSERT_EQ(signature_list({RawSignature{whole, "", ""}})[0].signer, Opt<Str>(kSigner));

  std::vector<RawSignature> cuts;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    cuts.push_back({bridge::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), "", ""});
  }
  const auto cut_list = signature_list(cuts);
  ASSERT_EQ(cut_list.size(), cuts.size());
  for (std::size_t n = 0; n < cut_list.size(); ++n) EXPECT_EQ(cut_list[n].signer, std::nullopt) << "cut at " << n;

  std::vector<RawSignature> altered;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    for (std::uint8_t v : {0x00, 0x80, 0x84, 0xFF}) {
      bridge::Bytes damaged = whole;
      damaged[i] = v;
      altered.push_back({std::move(damaged), "", ""});
    }
  }
  EXPECT_EQ(signature_list(altered).size(), altered.size());

  const struct {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  } broken[] = {
      {"outer length made definite and short", 1, 0x01},
      {"outer length with too many octets", 1, 0x85},
      {"last end-of-contents altered", whole.size() - 1, 0x01},
      {"second-last end-of-contents altered", whole.size() - 3, 0x05},
  };
  for (const auto& b : broken) {
    bridge::Bytes damaged = whole;
    damaged[b.at] = b.value;
    EXPECT_EQ(signature_list({RawSignature{damaged, "", ""}})[0].signer, std::nullopt) << b.what;
  }
}

}  // namespace
}  // namespace folvane::lock
