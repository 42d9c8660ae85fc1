// A signed file opened while a signing holds the user's certificate
// database (its PIN prompt not yet answered): the file opens at once with
// its signer's trust being checked, and the answer follows once the
// signing ends; never a "not confirmed" from a lookup that gave up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "certstore/store_fixture.h"
#include "fixtures/signing_pki.h"
#include "pdf_fixtures.h"

namespace folvane::lock {
namespace {

namespace fs = std::filesystem;
namespace pki = test::pki;
using bridge::PdfSignatureState;
using bridge::PdfSignerTrust;
using test::CoreHarness;
using test::core;

constexpr int kInit = 25, kOpenBytes = 33, kSignatureState = 58;

// Polls `done` until it holds or a minute has passed.
template <class F>
bool within_a_minute(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(SignerTrustWhileBusy, AnswerFollowsOnceTheSigningEnds) {
  test::store::StoreHome home;
  home.make_database("geheim");
  home.install_fake_pinentry();
  ::setenv("FAKE_PINENTRY_PIN", "geheim", 1);
  ::unsetenv("FAKE_PINENTRY_CANCEL");
  const test::signing::Pki p = test::signing::make_pki("RSA");
  home.import_into_database(
      "jan", home.make_pfx("jan", p.leaf.key.get(), p.leaf.cert.get(), {p.intermediate.cert.get()}, "x"), "x");
  test::signing::write_text(home.root() / "root.pem", test::signing::pem_of(p.root.cert.get()));
  const test::ToolResult trusted =
      test::run_tool("certutil -A -d '" + home.nss() + "' -n proefroot -t 'CT,C,C' -a -i '" +
                     (home.root() / "root.pem").string() + "' -f '" + (home.root() / "dbpass.txt").string() + "'");
  ASSERT_EQ(trusted.status, 0) << trusted.output;

  test::SignatureFieldRecipe field;
  field.sign = [&](const test::Octets& covered) {
    return pki::openssl_cms_sign(p.leaf.cert.get(), p.leaf.key.get(), {p.intermediate.cert.get()}, covered);
  };
  const bridge::Bytes pdf = test::pdf_with_signature_fields({field});

  const auto listed = test::store::call<bridge::List<bridge::PdfCertificate>>(test::store::kList);
  ASSERT_TRUE(listed.value && listed.value->size() == 1) << listed.error;
  const std::string id = listed.value->front().id;

  // A signing that waits for its PIN holds the database.
  const fs::path hold = home.root() / "hold";
  test::signing::write_text(hold, "");
  ::setenv("FAKE_PINENTRY_HOLD", hold.c_str(), 1);
  const int prompts_before = home.prompts();
  std::atomic<int> signing_ended{0};  // 1: signed, 2: failed
  std::thread signing([&] {
    const auto r = test::store::call<bridge::Bytes>(test::store::kSign, bridge::Str(id), bridge::Bytes(32, 7), false);
    signing_ended = r.value ? 1 : 2;
  });
  ASSERT_TRUE(within_a_minute([&] { return home.prompts() > prompts_before; }));

  ASSERT_EQ(core().call_async(kInit, CoreHarness::args(bridge::Opt<bridge::Str>{})).action, 0);
  const test::Reply opened = core().call_async(kOpenBytes, CoreHarness::args(pdf, bridge::Opt<bridge::Str>{}));
  ASSERT_EQ(opened.action, 0) << opened.text();
  const bridge::u32 doc = opened.value<bridge::PdfDocumentInfo>().handle;
  const auto state = [&] {
    return core().call_sync(kSignatureState, CoreHarness::args(doc)).value<PdfSignatureState>();
  };
  // Opened while the signing still waits: the signer is being checked.
  EXPECT_TRUE(fs::exists(hold));
  EXPECT_EQ(signing_ended, 0);
  const PdfSignatureState while_busy = state();
  ASSERT_EQ(while_busy.signatures.size(), 1u);
  EXPECT_TRUE(while_busy.signatures[0].verified);
  EXPECT_EQ(while_busy.signatures[0].signer, bridge::Opt<bridge::Str>("Jan de Tester RSA"));
  EXPECT_EQ(while_busy.signatures[0].trust, PdfSignerTrust::checking);
  EXPECT_FALSE(while_busy.signatures[0].trusted);

  fs::remove(hold);
  signing.join();
  EXPECT_EQ(signing_ended, 1);
  ASSERT_TRUE(within_a_minute([&] { return state().signatures[0].trust != PdfSignerTrust::checking; }));
  const PdfSignatureState after = state();
  EXPECT_EQ(after.signatures[0].trust, PdfSignerTrust::confirmed);
  EXPECT_TRUE(after.signatures[0].trusted);
}

}  // namespace
}  // namespace folvane::lock
