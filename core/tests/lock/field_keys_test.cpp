// The fields' keys read straight from a plain field object are what qpdf
// reads for them, and any object outside the plain syntax is left to qpdf.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <optional>
#include <string>
#include <vector>

#include "lock/field_keys.h"
#include "lock/qpdf_io.h"
#include "pdf_updates.h"

namespace folvane::lock {
namespace {

using Handle = QPDFObjectHandle;

// What a walk of the form reads of one field.
struct Reading {
  bool dictionary = false;
  std::optional<std::string> type;
  // Set only when /V is a reference; a direct value leaves it empty, the same as no /V.
  std::optional<QPDFObjGen> value;
  // An empty /Kids array gives an empty vector, which differs from having no /Kids array at all.
  std::optional<std::vector<QPDFObjGen>> kids;
  bool operator==(const Reading&) const = default;
};

Reading reading_of(Handle field) {
  Reading r;
  // A stream is not a dictionary to qpdf, so its dictionary is taken first; without this the
  // stream case would read as no field.
  if (field.isStream()) field = field.getDict();
  r.dictionary = field.isDictionary();
  if (!r.dictionary) return r;
  // isName looks through a reference, so an /FT of 30 0 R reads as /Sig.
  if (Handle t = field.getKey("/FT"); t.isName()) r.type = t.getName();
  if (Handle v = field.getKey("/V"); v.isIndirect()) r.value = v.getObjGen();
  if (Handle k = field.getKey("/Kids"); k.isArray()) {
    r.kids.emplace();
    for (Handle kid : k.aitems()) r.kids->push_back(kid.getObjGen());
  }
  return r;
}

std::unique_ptr<QPDF> loaded(const test::Octets& pdf) {
  auto read = load_pdf(pdf);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<QPDF>>(read));
  // If the load was refused, the expectation above records it and std::get then throws, which ends
  // the test.
  return std::move(std::get<std::unique_ptr<QPDF>>(read));
}

TEST(FieldKeys, ReadsWhatQpdfReadsAndLeavesTheRestToIt) {
  struct Case {
    const char* what;
    std::string field;  // object 10
    bool plain;         // read from the bytes, not by qpdf
  };
  // The plain cases cover what the direct reader must get past unaided: escaped and nested
  // parentheses, a hex string with an odd number of digits, and numbers such as -.5 and +2. with a
  // digit missing on one side. The others each hold one thing that must send the object to qpdf.
  const std::vector<Case> cases = {
      {"spaced keys", "<< /FT /Sig /T (A) /V 20 0 R /Kids [11 0 R 12 0 R] >>", true},
      {"no spaces, nested values, strings with parentheses",
       "<</FT/Sig/V 20 0 R/Rect[0 0 1 1]/DA(/Helv 0 Tf \\) \\( (x) )/MK<</BG[1.5 -.5 +2.]>>/AP<</N 21 0 R>>"
       "/X<41 42 4>/B true/C null/Kids[]>>",
       true},
      {"no /FT of its own", "<< /Parent 11 0 R /V 20 0 R >>", true},
      {"a stream", "<< /FT /Sig /V 20 0 R /Length 3 >>\nstream\nabc\nendstream", false},
      {"a key spelled with #", "<< /F#54 /Sig /V 20 0 R >>", false},
      {"a type spelled with #", "<< /FT /S#69g /V 20 0 R >>", false},
      {"/FT twice", "<< /FT /Sig /FT /Tx /V 20 0 R >>", false},
      {"a direct value", "<< /FT /Sig /V << /Contents <3082> >> >>", false},
      {"a comment", "<< /FT /Sig % opmerking\n /V 20 0 R >>", false},
      {"a value not in the file", "<< /FT /Sig /V 99 0 R >>", false},
      {"another generation", "<< /FT /Sig /V 20 1 R >>", false},
      {"a kid that is no reference", "<< /FT /Sig /Kids [11 0 R 5] >>", false},
      {"a kid not in the file", "<< /FT /Sig /Kids [11 0 R 98 0 R] >>", false},
      {"a malformed number", "<< /FT /Sig /V 20 0 R /X 1.2.3 >>", false},
      {"the type by reference", "<< /FT 30 0 R /V 20 0 R >>", false},
      {"a key without a value", "<< /FT /Sig /V >>", false},
      {"no dictionary", "[/FT /Sig]", false},
  };
  for (const Case& c : cases) {
    // Objects 11, 12, 20 and 21 exist so that the plain cases refer to something real. Nothing
    // defines 98 or 99, and 20 exists under generation 0 only, which the refused references rely
    // on.
    const test::Octets pdf = test::with_update(
        test::text_page_pdf("Factuur"),
        {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] >> >>"},
         {10, c.field},
         {11, "<< /T (Ouder) >>"},
         {12, "<< /T (Kind) >>"},
         {20, "<< /Type /Sig /Contents <3082> >>"},
         {21, "<< >>"},
         {30, "/Sig"}});
    // The expected reading comes from a QPDF of its own, so nothing it resolves can affect the one
    // that FieldKeys works on.
    const auto by_qpdf = loaded(pdf);
    const Reading expected = reading_of(by_qpdf->getObject(10, 0));
    const auto pdf_for_keys = loaded(pdf);
    FieldKeys keys(*pdf_for_keys, pdf);
    const Handle read = keys.of(pdf_for_keys->getObject(10, 0));
    // The handle shows which route was taken: a field read from the bytes comes back as a direct
    // object, one left to qpdf as the reference that was passed in.
    EXPECT_EQ(!read.isIndirect(), c.plain) << c.what;
    // Checked for both routes, so a case that is wrongly read from the bytes also fails on what it
    // read.
    EXPECT_EQ(reading_of(read), expected) << c.what;
  }
}

}  // namespace
}  // namespace folvane::lock
