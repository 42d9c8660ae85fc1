// The form-field writer on small files made here: placeholder annotations
// become widgets in one incremental update that qpdf reads and checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdf_builder.h"
#include "forms/form_field_writer.h"
#include "forms/forms_fixtures.h"

namespace folvane::forms {
namespace {

using test::PdfBuilder;

// A Letter page carrying one Square placeholder annotation per name.
bridge::Bytes placeholders_pdf(const std::vector<std::string>& names, const std::string& catalog = "",
                               const std::string& info = "") {
  PdfBuilder b;
  std::string annots;
  for (const std::string& name : names) {
    // The name goes into a literal string unescaped, so it must not hold parentheses or
    // backslashes. Placeholders are added before the page, which gives them consecutive object
    // numbers in the order of the names.
    annots += test::ref(b.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /Contents (" + name + ") >>")) + " ";
  }
  b.page({"", "[0 0 612 792]", std::nullopt, 0, "/Annots [" + annots + "]"});
  b.catalog_entries(catalog);
  b.info_entries(info);
  return b.build();
}

// Takes a corner and a size but stores two corners: 72, 700, 160, 20 becomes the rectangle 72 700
// 232 720.
FieldPlaceholder text_field(const std::string& name, float x0, float y0, float w, float h) {
  return FieldPlaceholder{name, x0, y0, x0 + w, y0 + h, FieldKind::text, 0};
}
// The box is 13 by 13 points, the size from which the expected check box drawing below follows.
FieldPlaceholder check_box(const std::string& name, bool on) {
  return FieldPlaceholder{name, 100, 100, 113, 113, on ? FieldKind::check_box_on : FieldKind::check_box_off, 0};
}

// A failure is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with empty bytes.
bridge::Bytes written(bridge::Bytes file, const std::vector<FieldPlaceholder>& fields) {
  auto out = form_field_writer(std::move(file), fields);
  EXPECT_TRUE(out.has_value()) << (out ? "" : out.error().message());
  return out ? out.value() : bridge::Bytes{};
}

TEST(FormFieldWriter, TextFieldsAndCheckBoxesAreWhatQpdfReads) {
  const bridge::Bytes out = written(placeholders_pdf({"f-0", "f-1", "f-2"}),
                                    {text_field("f-0", 72, 700, 160, 20), check_box("f-1", true), check_box("f-2", false)});
  // qpdf exits with a status other than 0 for warnings too, so this also rejects files it could
  // repair. Its output is fetched by a second run, on failure only.
  EXPECT_TRUE(qpdf_check(out)) << qpdf_check_output(out);
  const std::vector<FieldFacts> fields = read_fields(out);
  ASSERT_EQ(fields.size(), 3u);
  // Names are counted per kind, so the check box that is second in the batch is still number 1.
  EXPECT_EQ(fields[0].name, "Tekstveld 1");
  EXPECT_EQ(fields[0].type, "/Tx");
  // An empty string has to be present here: for an absent /V, read_fields would give "null".
  EXPECT_EQ(fields[0].value, "");
  EXPECT_EQ(fields[0].flags, 0);
  EXPECT_EQ(fields[0].default_appearance, "/Helv 11.2 Tf 0 g");
  EXPECT_EQ(fields[0].rect, "[ 72 700 232 720 ]");
  // The border is drawn inward by half its width so that it stays inside the box: width 1.2 gives
  // an offset of 0.6 and a size of 160 - 1.2 = 158.8 by 20 - 1.2 = 18.8.
  EXPECT_EQ(fields[0].normal_appearance, "1 g 0 0 160 20 re f\n1.2 w 0 G 0.6 0.6 158.8 18.8 re S\n/Tx BMC EMC\n");
  EXPECT_EQ(fields[1].name, "Selectievakje 1");
  EXPECT_EQ(fields[1].type, "/Btn");
  EXPECT_EQ(fields[1].value, "/Yes");
  EXPECT_EQ(fields[1].appearance_state, "/Yes");
  // The same inset with width 0.78: offset 0.39 and side 13 - 0.78 = 12.22. In both drawings the
  // width is 0.06 of the height, 0.06 * 20 = 1.2 and 0.06 * 13 = 0.78.
  EXPECT_EQ(fields[1].on_appearance,
            "1 g 0 0 13 13 re f\n0.78 w 0 G 0.39 0.39 12.22 12.22 re S\nq 1.17 w 1 J 1 j 0 G 3.12 6.24 m 5.46 3.64 l "
            "10.14 9.62 l S Q\n\n");
  EXPECT_EQ(fields[2].name, "Selectievakje 2");
  EXPECT_EQ(fields[2].value, "/Off");
  EXPECT_EQ(fields[2].appearance_state, "/Off");
  // qpdf returns the keys as a sorted set, so this holds whatever order the fonts were written in.
  EXPECT_EQ(form_fonts(out), "/Helv /ZaDb");
}

// PDFium writes the annotations it adds straight into the page's /Annots
// array, back to back: each becomes a widget object of its own, and the page
// refers to it in the placeholder's place.
TEST(FormFieldWriter, PlaceholdersWrittenInsideThePageBecomeObjectsOfTheirOwn) {
  PdfBuilder b;
  // The third placeholder is a separate object, so one page mixes both ways of storing an
  // annotation.
  const int own = b.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /Contents (f-2) >>");
  b.page({"", "[0 0 612 792]", std::nullopt, 0,
          "/Annots[<</Contents(f-0)/Rect[ 1 2 3 4]/Subtype/Square/Type/Annot>><</Contents(f-1)/Subtype/Square>> " +
              test::ref(own) + "]"});
  const bridge::Bytes out = written(b.build(), {text_field("f-0", 10, 10, 100, 20), check_box("f-1", true),
                                                text_field("f-2", 10, 50, 100, 20)});
  EXPECT_TRUE(qpdf_check(out)) << qpdf_check_output(out);
  const std::vector<FieldFacts> fields = read_fields(out);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name, "Tekstveld 1");
  EXPECT_EQ(fields[1].name, "Selectievakje 1");
  EXPECT_EQ(fields[2].name, "Tekstveld 2");
  EXPECT_EQ(fields[2].object, own);  // an object of its own is rewritten in place
  // The order in /Annots is kept: the two objects made from inline dictionaries stand before the
  // reference that was already there.
  EXPECT_EQ(page_annotations(out), (std::vector<int>{fields[0].object, fields[1].object, own}));
}

TEST(FormFieldWriter, NumberingContinuesInTheNextBatch) {
  // All four placeholders exist from the start. The first batch leaves b-0 and b-1 untouched, and
  // the second works on its output, so it must count the names already in the form.
  const bridge::Bytes base = placeholders_pdf({"a-0", "a-1", "b-0", "b-1"});
  const bridge::Bytes first = written(base, {text_field("a-0", 10, 10, 100, 20), text_field("a-1", 10, 40, 100, 20)});
  const bridge::Bytes second = written(first, {text_field("b-0", 10, 70, 100, 20), check_box("b-1", false)});
  EXPECT_TRUE(qpdf_check(second)) << qpdf_check_output(second);
  std::vector<std::string> names;
  for (const FieldFacts& f : read_fields(second)) names.push_back(f.name);
  // The third text field continues from two, while the first check box starts at 1 because the
  // earlier batch had none.
  EXPECT_EQ(names, (std::vector<std::string>{"Tekstveld 1", "Tekstveld 2", "Tekstveld 3", "Selectievakje 1"}));
}

// "f-1" is the start of "f-10" and "f-11", whose objects come first.
TEST(FormFieldWriter, BatchOfTwelveFindsEveryPlaceholderByItsWholeName) {
  std::vector<std::string> names;
  std::vector<FieldPlaceholder> fields;
  // Written in falling order, so that a search for "f-1" meets "f-11" and "f-10" first.
  for (int i = 11; i >= 0; --i) names.push_back("f-" + std::to_string(i));
  // A step of 30 with a height of 20 gives each field its own rectangle: field 3 is [ 10 100 110
  // 120 ].
  for (int i = 0; i < 12; ++i) fields.push_back(text_field("f-" + std::to_string(i), 10, 10 + 30.0f * i, 100, 20));
  const bridge::Bytes out = written(placeholders_pdf(names), fields);
  EXPECT_TRUE(qpdf_check(out)) << qpdf_check_output(out);
  const std::vector<FieldFacts> read = read_fields(out);
  ASSERT_EQ(read.size(), 12u);
  // The first placeholder added becomes object 3. That is f-11, and 14 - 11 = 3; f-0 comes last
  // and is object 14.
  for (int i = 0; i < 12; ++i) {
    // Field i sits in the object that held placeholder "f-i".
    EXPECT_EQ(read[static_cast<std::size_t>(i)].object, 14 - i) << i;
    EXPECT_EQ(read[static_cast<std::size_t>(i)].rect, "[ 10 " + std::to_string(10 + 30 * i) + " 110 " +
                                                          std::to_string(30 + 30 * i) + " ]")
        << i;
  }
}

TEST(FormFieldWriter, UpdateLayout) {
  // No line break at the end of the file; a trailer with /Info and /ID.
  bridge::Bytes file = placeholders_pdf({"f-0"}, "", "/Title (T)");
  std::string text(file.begin(), file.end());
  // Added after the cross-reference table, so the offsets in that table and the one after
  // startxref stay valid.
  text.insert(text.rfind(" >>\nstartxref"), " /ID [<01><02>]");
  text.pop_back();
  file.assign(text.begin(), text.end());
  const std::string original = text;
  const bridge::Bytes out = written(file, {text_field("f-0", 10, 10, 100, 20)});
  // An incremental update appends, so what lies beyond the original length is the update. It has
  // to begin with the line break that the file lacked.
  const std::string update(out.begin() + static_cast<long>(original.size()), out.end());
  EXPECT_EQ(update.substr(0, 1), "\n");
  // Widget, two fonts, appearance, new form dictionary and catalog: six
  // one-entry subsections.
  std::size_t subsections = 0;
  // A subsection header is a first object number and a count, so a one-entry subsection shows up
  // as a line ending in " 1". The count relies on no other line in the update ending that way.
  for (std::size_t at = update.find(" 1\n"); at != std::string::npos; at = update.find(" 1\n", at + 1)) ++subsections;
  EXPECT_EQ(subsections, 6u);
  // The new trailer carries over /Info and the /ID text from the old one.
  EXPECT_NE(update.find("/Info 7 0 R /ID [<01><02>] >>\nstartxref\n"), std::string::npos) << update;
  EXPECT_TRUE(qpdf_check(out)) << qpdf_check_output(out);

  const bridge::Bytes plain = written(placeholders_pdf({"f-0"}), {text_field("f-0", 10, 10, 100, 20)});
  const std::string plain_text(plain.begin(), plain.end());
  // Searching from the last "trailer" limits the check to the trailer of the update, which must
  // not make up keys the old one lacked.
  EXPECT_EQ(plain_text.find("/Info", plain_text.rfind("trailer")), std::string::npos);
  EXPECT_EQ(plain_text.find("/ID", plain_text.rfind("trailer")), std::string::npos);
}

TEST(FormFieldWriter, EmptyBatchWritesFontsAndTheFormDictionary) {
  const bridge::Bytes out = written(placeholders_pdf({}), {});
  EXPECT_TRUE(qpdf_check(out)) << qpdf_check_output(out);
  // read_fields also returns nothing when there is no /Fields array, so the font check below is
  // what shows that a form was written.
  EXPECT_TRUE(read_fields(out).empty());
  EXPECT_EQ(form_fonts(out), "/Helv /ZaDb");
}

TEST(FormFieldWriter, FailuresWriteNothing) {
  bridge::Bytes encrypted = placeholders_pdf({"f-0"});
  std::string text(encrypted.begin(), encrypted.end());
  // The /Encrypt entry in the trailer is enough for the refusal; the batch for this case is empty,
  // so no placeholder lookup can be the cause.
  text.insert(text.rfind(" >>\nstartxref"), " /Encrypt 9 0 R");
  encrypted.assign(text.begin(), text.end());
  const struct {
    const char* what;
    bridge::Bytes file;
    std::vector<FieldPlaceholder> fields;
    const char* error;
  } cases[] = {
      {"encrypted", encrypted, {}, "PDF-fout: formuliervelden schrijven: het document is beveiligd"},
      {"no startxref", bridge::Bytes{'%', 'P', 'D', 'F'}, {}, "PDF-fout: formuliervelden schrijven: startxref niet gevonden"},
      {"placeholder missing", placeholders_pdf({"f-0"}), {text_field("f-0", 0, 0, 9, 9), text_field("f-9", 0, 0, 9, 9)},
       "PDF-fout: formuliervelden schrijven: veld niet teruggevonden"},
      {"name only in part", placeholders_pdf({"f-10"}), {text_field("f-1", 0, 0, 9, 9)},
       "PDF-fout: formuliervelden schrijven: veld niet teruggevonden"},
      {"form unreadable", placeholders_pdf({"f-0"}, "/AcroForm null"), {text_field("f-0", 0, 0, 9, 9)},
       "PDF-fout: formuliervelden schrijven: formulier van het document onleesbaar"},
  };
  // One missing name fails the whole batch, even though f-0 is there. The reason from the catalog
  // step comes through unchanged behind the common prefix.
  for (const auto& c : cases) {
    const auto out = form_field_writer(c.file, c.fields);
    ASSERT_FALSE(out.has_value()) << c.what;
    EXPECT_EQ(out.error().message(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace folvane::forms
