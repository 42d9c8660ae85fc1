// Step B of the lock pass: the lock written as AES-256 encryption that
// every reader opens without a password.
#include <gtest/gtest.h>

#include <qpdf/QPDFWriter.hh>

#include <map>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "lock/lock_encryption.h"
#include "lock/lock_pass.h"
#include "lock/lock_registry.h"
#include "lockpass/lock_fixtures.h"

namespace folvane::lock {
namespace {

using bridge::PdfLock;

// "key = value" lines of qpdf --show-encryption.
std::map<std::string, std::string> show_encryption(const std::string& path) {
  // Runs qpdf on the file and splits its output into lines, then each line at its first separator.
  // Lines with neither separator are dropped, and a repeated key keeps its last value.
  std::map<std::string, std::string> out;
  const std::string text = test::run_tool("qpdf --show-encryption '" + path + "'").output;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // The order matters for a line that holds both separators: " = " wins. "P = -1068" gives key
    // "P" and value "-1068"; "modify forms: allowed" has only the colon and splits there.
    for (const char* sep : {" = ", ": "}) {
      if (const std::size_t s = line.find(sep); s != std::string::npos) {
        out[line.substr(0, s)] = line.substr(s + std::string(sep).size());
        break;
      }
    }
    // After a last line without a newline, end equals the text size, so this steps past it and
    // ends the loop.
    at = end + 1;
  }
  return out;
}

// The levels differ by 256, the form-filling permission bit: 2836 - 256 = 2580. The written value
// also sets the reserved bits that PDF wants as ones, and is read as a signed 32-bit number: 2836
// is 0xB14, which becomes 0xFFFFFBD4, or -1068. In the same way 2580 gives -1324.
TEST(PermissionWords, Values) {
  EXPECT_EQ(permission_word(PdfLock::signOnly), 2836u);
  EXPECT_EQ(permission_word(PdfLock::sealed), 2580u);
  EXPECT_EQ(written_permissions(PdfLock::signOnly), -1068);
  EXPECT_EQ(written_permissions(PdfLock::sealed), -1324);
}

TEST(EncryptForLock, LevelsReadBackInIndependentTools) {
  const struct {
    PdfLock level;
    const char* p;
    const char* forms;
  } cases[] = {{PdfLock::signOnly, "-1068", "allowed"}, {PdfLock::sealed, "-1324", "not allowed"}};
  for (const auto& c : cases) {
    bridge::Bytes bytes = test::make_pdf();
    // encrypt_for_lock rewrites the bytes in place and returns an error only on failure, so a
    // false result means success.
    ASSERT_FALSE(encrypt_for_lock(bytes, c.level));
    // The outside tools read from disk, so the locked bytes go to a scratch file first.
    const std::string path = test::write_scratch("locked.pdf", bytes);
    auto enc = show_encryption(path);
    EXPECT_EQ(enc["R"], "6") << c.p;
    EXPECT_EQ(enc["P"], c.p);
    EXPECT_EQ(enc["User password"], "");
    EXPECT_EQ(enc["stream encryption method"], "AESv3");
    EXPECT_EQ(enc["string encryption method"], "AESv3");
    EXPECT_EQ(enc["modify forms"], c.forms);
    EXPECT_EQ(enc["modify other"], "not allowed");
    EXPECT_EQ(enc["modify annotations"], "not allowed");
    EXPECT_EQ(enc["modify document assembly"], "not allowed");
    EXPECT_EQ(enc["print high resolution"], "allowed");
    EXPECT_EQ(enc["extract for any purpose"], "allowed");
    const auto check = test::run_tool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const auto info = test::run_tool("pdfinfo '" + path + "'");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_EQ(test::pdfinfo_field(info.output, "Encrypted").substr(0, 3), "yes") << info.output;
    // No password is passed, so finding the text shows that the file opens without one. The next
    // check looks for the same text in the raw bytes, where it must not appear.
    EXPECT_NE(test::run_tool("pdftotext '" + path + "' -").output.find("Hallo wereld 1"), std::string::npos);
    EXPECT_EQ(test::to_text(bytes).find("Hallo wereld"), std::string::npos) << "the content is encrypted";
  }
}

TEST(EncryptForLock, RelockingReplacesTheKeysAndKeepsTheFirstId) {
  bridge::Bytes first = test::make_pdf();
  ASSERT_FALSE(encrypt_for_lock(first, PdfLock::signOnly));
  bridge::Bytes second = first;
  ASSERT_FALSE(encrypt_for_lock(second, PdfLock::sealed));
  // Starts from the same locked bytes as second and asks for the same level, so any difference
  // between the two results comes from the encryption itself and not from the input.
  bridge::Bytes third = first;
  ASSERT_FALSE(encrypt_for_lock(third, PdfLock::sealed));
  auto a = reread(first);
  auto b = reread(second);
  auto c = reread(third);
  // Only the first element of /ID is compared: it identifies the document across rewrites, while
  // the second may change with each one.
  EXPECT_EQ(b->getTrailer().getKey("/ID").getArrayItem(0).unparse(),
            a->getTrailer().getKey("/ID").getArrayItem(0).unparse());
  QPDFObjectHandle eb = b->getTrailer().getKey("/Encrypt");
  QPDFObjectHandle ec = c->getTrailer().getKey("/Encrypt");
  EXPECT_EQ(eb.getKey("/P").getIntValue(), -1324);
  // Each entry must differ both from the other relock of the same input and from the lock it
  // replaced, so neither reused nor fixed key material would pass.
  for (const char* key : {"/O", "/U", "/OE", "/UE", "/Perms"}) {
    EXPECT_NE(eb.getKey(key).getStringValue(), ec.getKey(key).getStringValue()) << key;
    EXPECT_NE(eb.getKey(key).getStringValue(), a->getTrailer().getKey("/Encrypt").getKey(key).getStringValue())
        << key;
  }
  EXPECT_NE(second, third);
}

TEST(EncryptForLock, AFileWithoutIdGetsARandomOne) {
  QPDF pdf;
  pdf.emptyPDF();
  test::fixture_detail::add_text_page(pdf, "zonder id");
  QPDFWriter w(pdf);
  w.setOutputMemory();
  w.write();
  auto buf = w.getBufferSharedPointer();
  bridge::Bytes bytes(buf->getBuffer(), buf->getBuffer() + buf->getSize());
  // qpdf always writes an /ID; take it out of the trailer text.
  std::string text = test::to_text(bytes);
  // Searches from the end, because the trailer comes after the objects.
  const std::size_t id = text.rfind("/ID [");
  ASSERT_NE(id, std::string::npos);
  const std::size_t end = text.find(']', id);
  // Overwrites with spaces of the same length instead of erasing, so that no byte moves and the
  // offsets in the cross-reference table stay valid.
  text.replace(id, end + 1 - id, std::string(end + 1 - id, ' '));
  bytes = test::to_bytes(text);
  // Makes sure the /ID is really gone; otherwise the test would pass on the one qpdf wrote.
  ASSERT_FALSE(reread(bytes)->getTrailer().hasKey("/ID"));
  ASSERT_FALSE(encrypt_for_lock(bytes, PdfLock::sealed));
  QPDFObjectHandle ids = reread(bytes)->getTrailer().getKey("/ID");
  ASSERT_TRUE(ids.isArray());
  EXPECT_EQ(ids.getArrayItem(0).getStringValue().size(), 16u);
}

TEST(EncryptForLock, SignatureContentsStayInTheClear) {
  test::PdfRecipe recipe;
  recipe.signature = test::SignatureField::merged;
  bridge::Bytes bytes = test::make_pdf(recipe);
  const std::string text = test::to_text(bytes);
  // The 11 is the length of "/Contents <", so at points to the first hex digit of the signature.
  const std::size_t at = text.find("/Contents <") + 11;
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // 64 hex digits are the first 32 bytes of the signature. Both sides are lowercased because a
  // rewrite may change the case of hex digits without changing the value.
  const std::string cms_start = lower(text.substr(at, 64));
  ASSERT_FALSE(encrypt_for_lock(bytes, PdfLock::sealed));
  // PDF exempts a signature's /Contents from string encryption, so its bytes must survive, unlike
  // the string checked next.
  EXPECT_NE(lower(test::to_text(bytes)).find(cms_start), std::string::npos);
  EXPECT_EQ(test::to_text(bytes).find("Goedgekeurd"), std::string::npos) << "other strings are encrypted";
}

TEST(EncryptForLock, Refusals) {
  const bridge::Bytes with_password = test::encrypted_pdf(test::make_pdf(), "geheim");
  const struct {
    const char* what;
    bridge::Bytes bytes;
    std::string text;
  } cases[] = {
      {"a user password", with_password, "PDF-fout: dit document is met een wachtwoord beveiligd"},
      {"not a PDF", test::to_bytes("%PDF-1.4 kapot"), "PDF-fout: vergrendelen mislukt: "},
  };
  for (const auto& c : cases) {
    // The table is const and encrypt_for_lock works in place, so each case hands it a copy.
    bridge::Bytes bytes = c.bytes;
    const auto error = encrypt_for_lock(bytes, PdfLock::signOnly);
    ASSERT_TRUE(error) << c.what;
    // Compares only the start of the message, as long as the expected text, because the text after
    // "vergrendelen mislukt: " varies with the cause.
    EXPECT_EQ(error->message().substr(0, c.text.size()), c.text) << c.what << ": " << error->message();
  }
}

TEST(LockPass, SignedAndRemovedThenSealed) {
  test::PdfRecipe recipe;
  recipe.signature = test::SignatureField::merged;
  bridge::Bytes bytes = test::make_pdf(recipe);
  // lock_pass gets the id, the bytes and the level, so what is registered under id 5 has to be in
  // place before the call. The bytes themselves still contain the signature field at this point.
  register_signatures(5, {bridge::PdfSignatureInfo{}}, true, true);
  ASSERT_FALSE(lock_pass(5, bytes, PdfLock::sealed));
  auto pdf = reread(bytes);
  EXPECT_TRUE(pdf->isEncrypted());
  // The signature must be gone from the written file as well as from the registry's view; pdfsig
  // confirms this below as an independent reader.
  EXPECT_EQ(signature_objects(*pdf), 0);
  const std::string path = test::write_scratch("removed-sealed.pdf", bytes);
  EXPECT_EQ(show_encryption(path)["P"], "-1324");
  EXPECT_NE(test::run_tool("pdfsig '" + path + "'").output.find("does not contain any signatures"), std::string::npos);
}

}  // namespace
}  // namespace folvane::lock
