// A signed file opened while a signing holds the user's certificate
// database (its PIN prompt not yet answered): the file opens at once with
// its signer's trust being checked, and the answer follows once the
// signing ends; never a "not confirmed" from a lookup that gave up. A
// database that cannot be read now (locked by another program, or hanging)
// makes the signer "not checkable", and is asked again until it answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

constexpr int kClose = 15, kInit = 25, kOpenBytes = 33, kSignatureState = 58;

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

// A database that cannot be read for now, in one of two ways; `hold`
// makes it so (it is readable before), `release` ends it.
struct Unreadable {
  const char* what;
  std::function<void(const fs::path& database)> hold;
  std::function<void(const fs::path& database)> release;
};

// Another program holds an exclusive sqlite transaction on cert9.db until
// its standard input closes.
FILE* g_locker = nullptr;

void lock_database(const fs::path& database) {
  const fs::path locked = database.parent_path() / "locked";
  const std::string command =
      "python3 -c 'import sqlite3, sys\n"
      "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
      "c.execute(\"BEGIN EXCLUSIVE\")\n"
      "open(sys.argv[2], \"w\").close()\n"
      "sys.stdin.read()' '" +
      (database / "cert9.db").string() + "' '" + locked.string() + "'";
  g_locker = ::popen(command.c_str(), "w");
  ASSERT_NE(g_locker, nullptr);
  ASSERT_TRUE(within_a_minute([&] { return fs::exists(locked); }));
}

void unlock_database(const fs::path&) {
  ASSERT_NE(g_locker, nullptr);
  EXPECT_EQ(::pclose(g_locker), 0);
  g_locker = nullptr;
}

// A file system that hangs: cert9.db is a FIFO that nobody writes, so that
// opening it for reading waits for good. Released by putting the database
// back and letting the stuck open end (a writer comes and goes).
void hang_database(const fs::path& database) {
  fs::rename(database / "cert9.db", database / "cert9.real");
  ASSERT_EQ(::mkfifo((database / "cert9.db").c_str(), 0600), 0);
}

void free_database(const fs::path& database) {
  const int writer = ::open((database / "cert9.db").c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(writer, 0) << "no reading waits in the database's open";
  fs::rename(database / "cert9.real", database / "cert9.db");
  if (writer >= 0) ::close(writer);
}

TEST(SignerTrustWhileUnreadable, NotCheckableUntilTheDatabaseAnswersAgain) {
  test::store::StoreHome home;
  const test::signing::Pki p = test::signing::make_pki("RSA");
  test::signing::make_trust_database(home.database(), p.root.cert.get());
  test::SignatureFieldRecipe field;
  field.sign = [&](const test::Octets& covered) {
    return pki::openssl_cms_sign(p.leaf.cert.get(), p.leaf.key.get(), {p.intermediate.cert.get()}, covered);
  };
  const bridge::Bytes pdf = test::pdf_with_signature_fields({field});
  ASSERT_EQ(core().call_async(kInit, CoreHarness::args(bridge::Opt<bridge::Str>{})).action, 0);

  const Unreadable cases[] = {
      {"locked by another program", lock_database, unlock_database},
      {"on a file system that hangs", hang_database, free_database},
  };
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.what);
    c.hold(home.database());
    const test::Reply opened = core().call_async(kOpenBytes, CoreHarness::args(pdf, bridge::Opt<bridge::Str>{}));
    ASSERT_EQ(opened.action, 0) << opened.text();
    const bridge::u32 doc = opened.value<bridge::PdfDocumentInfo>().handle;
    const auto trust = [&] {
      return core().call_sync(kSignatureState, CoreHarness::args(doc)).value<PdfSignatureState>().signatures.at(0).trust;
    };
    // Not an untrusted issuer: the signer could not be checked.
    ASSERT_TRUE(within_a_minute([&] { return trust() != PdfSignerTrust::checking; }));
    EXPECT_EQ(trust(), PdfSignerTrust::unavailable);
    EXPECT_FALSE(core().call_sync(kSignatureState, CoreHarness::args(doc)).value<PdfSignatureState>().signatures[0].trusted);

    // Asked again once the database can be read: confirmed.
    c.release(home.database());
    ASSERT_TRUE(within_a_minute([&] { return trust() != PdfSignerTrust::unavailable; }));
    EXPECT_EQ(trust(), PdfSignerTrust::confirmed);
    core().call_sync(kClose, CoreHarness::args(doc));
  }
}

}  // namespace
}  // namespace folvane::lock
