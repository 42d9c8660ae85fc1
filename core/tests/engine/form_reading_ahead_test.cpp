// The form's qpdf reading made on a thread beside PDFium's work gives the
// open what the same reading on the engine thread gives: whether the field
// tree is too long to hand to PDFium, and the signature fields in order,
// with the records of their values checked meanwhile.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_fixtures.h"
#include "engine/form_reading_ahead.h"
#include "engine/nested_form.h"
#include "engine/pdf_builder.h"
#include "lock/signature_list.h"

namespace folvane::test {
namespace {

// A page with two signature fields sharing one value, a text field and a
// third signature field with a value of its own.
Bytes signed_form() {
  PdfBuilder b;
  const int shared = b.add("<< /Type /Sig /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20 30] /Contents <3082AA> >>");
  const int own = b.add("<< /Type /Sig /SubFilter /ETSI.CAdES.detached /ByteRange [0 5 9 2] /Contents <3082BB> >>");
  const int a = b.add("<< /FT /Sig /T (A) /V " + ref(shared) + " >>");
  const int text = b.add("<< /FT /Tx /T (Naam) /V (Jan) >>");
  const int c = b.add("<< /FT /Sig /T (C) /V " + ref(own) + " >>");
  const int d = b.add("<< /FT /Sig /T (D) /V " + ref(shared) + " >>");
  b.catalog_entries("/AcroForm << /Fields [" + ref(a) + " " + ref(text) + " " + ref(c) + " " + ref(d) + "] >>");
  b.page({""});
  return b.build();
}

TEST(FormReadingAhead, AnswersAsTheReadingOnTheEngineThreadDoes) {
  struct Case {
    const char* what;
    Bytes file;
    bool too_long;
    std::optional<std::vector<std::size_t>> value_of_field;  // nothing: qpdf cannot tell
  };
  const Case cases[] = {
      {"two fields share a value", signed_form(), false, std::vector<std::size_t>{0, 1, 0}},
      {"kids doubled on 18 levels", nested_form(18, 2), true, std::vector<std::size_t>{}},
      {"a sound form without signatures", nested_form(3, 1), false, std::vector<std::size_t>{}},
      {"bytes qpdf cannot read", Bytes{'%', 'P', 'D', 'F'}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    engine::FormReadingAhead reading(c.file, std::nullopt);
    engine::FormAnswers ahead = reading.take();
    const engine::FormAnswers here = engine::read_form_answers(c.file, std::nullopt);
    EXPECT_EQ(ahead.too_long, c.too_long) << c.what;
    EXPECT_EQ(here.too_long, c.too_long) << c.what;
    ASSERT_EQ(ahead.signatures.has_value(), c.value_of_field.has_value()) << c.what;
    ASSERT_EQ(here.signatures.has_value(), c.value_of_field.has_value()) << c.what;
    if (!c.value_of_field) continue;
    EXPECT_EQ(ahead.signatures->of, *c.value_of_field) << c.what;
    EXPECT_EQ(ahead.signatures->values, here.signatures->values) << c.what;
    EXPECT_EQ(reading.records(ahead.signatures->values), lock::signature_list(ahead.signatures->values, c.file))
        << c.what;
  }
  const engine::FormAnswers form = engine::FormReadingAhead(signed_form(), std::nullopt).take();
  ASSERT_TRUE(form.signatures.has_value());
  ASSERT_EQ(form.signatures->values.size(), 2u);
  EXPECT_EQ(form.signatures->values[0].contents, (Bytes{0x30, 0x82, 0xAA}));
  EXPECT_EQ(form.signatures->values[1].sub_filter, "ETSI.CAdES.detached");
  EXPECT_EQ(form.signatures->values[1].byte_range, (std::vector<std::int64_t>{0, 5, 9, 2}));
}

// The reading may be waited for only when its answers are needed: a
// reading left unasked finishes before its file goes away.
TEST(FormReadingAhead, AReadingNotWaitedForEndsWithItsOwner) {
  for (int i = 0; i < 5; ++i) {
    const Bytes file = nested_form(16, 2);
    engine::FormReadingAhead reading(file, std::nullopt);
  }
}

}  // namespace
}  // namespace folvane::test
