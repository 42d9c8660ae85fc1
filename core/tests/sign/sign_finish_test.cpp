// Completing a signature: the session is spent by the first finish, the
// value is wrapped and written into the reserved run, and the result is read
// back before it is returned, so a wrong value or key is refused.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/signing_pki.h"
#include "sign/sign_finish.h"
#include "sign/sign_prepare.h"
#include "sign/sign_session.h"

namespace folvane::sign {
namespace {

namespace pki = test::pki;
namespace signing = test::signing;
using bridge::Bytes;

constexpr std::int64_t kNow = 1765000000;

// Builds the keys and certificates of a kind on first use and keeps them for the rest of the run.
// A std::map does not move its elements on insertion, so a reference held for "RSA" stays valid
// when "P-256" is added.
const signing::Pki& pki_of(const std::string& kind) {
  static std::map<std::string, signing::Pki> made;
  auto at = made.find(kind);
  if (at == made.end()) at = made.emplace(kind, signing::make_pki(kind)).first;
  return at->second;
}

// Opens a new session with the leaf first in the chain. A refusal is thrown, so a test stops with
// the message instead of going on without a request.
bridge::PdfSignRequest prepare_with(const signing::Pki& p) {
  auto r = sign_prepare_document(test::make_pdf(), {p.leaf.der, p.intermediate.der}, {}, {}, {}, kNow);
  if (!r) throw std::runtime_error(r.error().message());
  return r.value();
}

// An empty string stands for success, so a comparison with an expected text also fails when a
// finish succeeds that should not.
std::string error_of(const engine::Result<Bytes>& r) { return r ? std::string() : r.error().message(); }

TEST(SignFinish, SessionIsSpentByTheFirstFinishOrACancel) {
  const auto& p = pki_of("RSA");
  const auto request = prepare_with(p);
  EXPECT_EQ(error_of(sign_finish_document(request.session, {})), "PDF-fout: ondertekenen: geen handtekening ontvangen");
  // A correct value for this session, so the refusal that follows comes from the session being
  // gone: the empty value has already spent it.
  const Bytes value = signing::sign_digest(p.leaf.key.get(), request.toSign);
  EXPECT_EQ(error_of(sign_finish_document(request.session, value)),
            "PDF-fout: ondertekenen: onbekende of verlopen ondertekening");

  const auto second = prepare_with(p);
  const Bytes good = signing::sign_digest(p.leaf.key.get(), second.toSign);
  EXPECT_TRUE(sign_finish_document(second.session, good));
  EXPECT_EQ(error_of(sign_finish_document(second.session, good)),
            "PDF-fout: ondertekenen: onbekende of verlopen ondertekening");

  const auto third = prepare_with(p);
  sign_cancel(third.session);
  sign_cancel(third.session);  // already gone: ignored
  sign_cancel(4242);           // never issued: ignored
  EXPECT_EQ(error_of(sign_finish_document(third.session, signing::sign_digest(p.leaf.key.get(), third.toSign))),
            "PDF-fout: ondertekenen: onbekende of verlopen ondertekening");
}

TEST(SignFinish, WrongValuesAreRefusedAfterTheReadBack) {
  const auto& rsa = pki_of("RSA");
  const auto& ec = pki_of("P-256");
  const auto other = pki::make_party("RSA");
  const std::string invalid = "PDF-fout: ondertekenen: de handtekening is ongeldig";
  struct Case {
    const char* name;
    const signing::Pki* pki;
    // A function, because the digest to sign is known only once the loop has prepared a session
    // for the case.
    std::function<Bytes(const Bytes& to_sign)> value;
    std::string expected;
  } cases[] = {
      {"value of another key", &rsa, [&](const Bytes& t) { return signing::sign_digest(other.key.get(), t); }, invalid},
      {"a flipped octet", &rsa,
       [&](const Bytes& t) {
         Bytes v = signing::sign_digest(rsa.leaf.key.get(), t);
         v[v.size() / 2] ^= 0x01;
         return v;
       },
       invalid},
      {"value over another digest", &ec,
       [&](const Bytes& t) {
         Bytes d = t;
         // The change is made in the digest, not in the signature: the result is a well-formed EC
         // value that fits d but not the session's digest.
         d[0] ^= 0x80;
         return signing::sign_digest(ec.leaf.key.get(), d);
       },
       invalid},
      {"RSA value for an EC session", &ec, [&](const Bytes& t) { return signing::sign_digest(rsa.leaf.key.get(), t); },
       "PDF-fout: ondertekenen: ongeldige ECDSA-handtekening"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto request = prepare_with(*c.pki);
    EXPECT_EQ(error_of(sign_finish_document(request.session, c.value(request.toSign))), c.expected);
    // A refused value spends the session as well, so a caller has to prepare again before another
    // attempt.
    EXPECT_EQ(error_of(sign_finish_document(request.session, c.value(request.toSign))),
              "PDF-fout: ondertekenen: onbekende of verlopen ondertekening");
  }
}

TEST(SignFinish, EcValuesRawOrDerAndTheFileChangesOnlyInsideTheRun) {
  for (const std::string kind : {"P-256", "P-384", "P-521", "RSA"}) {
    SCOPED_TRACE(kind);
    const auto& p = pki_of(kind);
    for (const bool der : {false, true}) {
      const auto request = prepare_with(p);
      ASSERT_EQ(request.isEc, kind != "RSA");
      // Takes the session out to copy the file as prepared and the place of the run, then stores
      // it under the same id, so that the finish below still finds it.
      SignSession copy = *take_sign_session(request.session);
      const auto file = std::as_const(copy.prepared).bytes();
      const Bytes prepared(file.begin(), file.end());
      const std::uint64_t start = copy.contents_start, length = copy.contents_length;
      store_sign_session(request.session, std::move(copy));

      Bytes value = signing::sign_digest(p.leaf.key.get(), request.toSign);
      if (der && request.isEc) {
        // OpenSSL's own DER form of a fresh signature over the same digest.
        std::unique_ptr<EVP_PKEY_CTX, pki::Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> ctx(EVP_PKEY_CTX_new(p.leaf.key.get(), nullptr));
        // The first call, without a buffer, gives the largest size. The length of a DER signature
        // varies, so the second call sets n to the real one and the value is cut to it.
        size_t n = 0;
        ASSERT_TRUE(EVP_PKEY_sign_init(ctx.get()) == 1 &&
                    EVP_PKEY_sign(ctx.get(), nullptr, &n, request.toSign.data(), request.toSign.size()) == 1);
        value.assign(n, 0);
        ASSERT_EQ(EVP_PKEY_sign(ctx.get(), value.data(), &n, request.toSign.data(), request.toSign.size()), 1);
        value.resize(n);
      }
      auto signed_file = sign_finish_document(request.session, value);
      ASSERT_TRUE(signed_file) << error_of(signed_file);
      ASSERT_EQ(signed_file->size(), prepared.size());
      for (std::size_t i = 0; i < prepared.size(); ++i) {
        // The brackets stand just before start and at start + length, so they are among the octets
        // that must stay the same.
        if (i < start || i >= start + length) ASSERT_EQ((*signed_file)[i], prepared[i]) << "octet " << i;
      }
      const auto parts = signing::last_signature(*signed_file);
      const std::string run(signed_file->begin() + static_cast<long>(start), signed_file->begin() + static_cast<long>(start + length));
      // An octet takes two digits, so a container of 3000 octets fills 6000 and the search begins
      // at index 6000.
      EXPECT_EQ(run.find_first_not_of('0', 2 * parts.contents.size()), std::string::npos) << "zeros after the container";
    }
  }
}

TEST(SignFinish, ContainerFitsExactlyOrIsRefused) {
  const Bytes container = {0x30, 0x03, 0x02, 0x01, 0xAB};
  struct Case {
    // Counted in hexadecimal digits: the five octets of the container need ten, so 10 and 12 fit,
    // while 9 is refused with the zeros left as they were.
    std::uint64_t room;
    bool fits;
    std::string after;  // the run afterwards
  } cases[] = {
      {10, true, "300302 01AB"},
      {12, true, "30030201AB00"},
      {9, false, "000000000"},
      {0, false, ""},
  };
  for (const Case& c : cases) {
    // Puts the run at offset 3 instead of 0, with a '>' right behind it that shows a write running
    // too far.
    Bytes file(3, 'x');
    file.insert(file.end(), c.room, '0');
    file.push_back('>');
    const bool fits = write_container(file, 3, c.room, container);
    EXPECT_EQ(fits, c.fits) << c.room;
    std::string expected = c.after;
    std::erase(expected, ' ');
    EXPECT_EQ(std::string(file.begin() + 3, file.end() - 1), expected) << c.room;
    EXPECT_EQ(file.back(), '>');
  }
}

}  // namespace
}  // namespace folvane::sign
