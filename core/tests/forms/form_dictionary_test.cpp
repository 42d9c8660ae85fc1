// The catalog step: a new, referenced or inline form dictionary, extended
// by the batch's fields, fonts and default appearance. Each insertion before
// the closing brackets keeps the blank that stood there, so two blanks
// precede it.
#include <gtest/gtest.h>

#include "forms/form_dictionary.h"

namespace folvane::forms {
namespace {

// Checks how the text of PDF dictionaries is rewritten when a batch of form fields is added, by
// comparing whole result strings. merge_acroform extends the text of one form dictionary;
// catalog_step looks up the catalog in a small file, settles whether its form is new, referenced
// or inline, and returns the objects to write while advancing the next free number. The helper
// here builds the context they share: object 1 is the catalog, and 10 and 11 are the fonts that
// turn up as /Helv and /ZaDb. The file is passed as a view, so its string must outlive the call.
FormContext context(std::string_view file, std::string refs = "12 0 R 13 0 R") {
  return FormContext{file, 0, incremental::ObjectRef{1, 0}, std::move(refs), 10, 11};
}

// What is missing is added entry by entry: an absent /ZaDb goes to the front of an existing /Font,
// while a form without /DR or /DA gets them before its closing brackets. A /DR that is a reference
// or has no /Font is left as it is.
TEST(MergeAcroform, ExtendsFieldsFontsAndDefaultAppearance) {
  const struct {
    const char* what;
    std::string refs;
    const char* form;
    const char* merged;  // null: cannot be extended
  } cases[] = {
      {"usual form", "12 0 R 13 0 R", "<< /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>",
       "<< /Fields [4 0 R 12 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /ZaDb 11 0 R /Helv 5 0 R >> >> >>"},
      {"empty fields only", "12 0 R", "<< /Fields [] >>",
       "<< /Fields [ 12 0 R]  /DR << /Font << /Helv 10 0 R /ZaDb 11 0 R >> >>  /DA (/Helv 0 Tf 0 g) >>"},
      {"fonts given indirectly stay", "12 0 R", "<< /Fields [] /DR 15 0 R >>",
       "<< /Fields [ 12 0 R] /DR 15 0 R  /DA (/Helv 0 Tf 0 g) >>"},
      {"a longer name is no /Fields", "12 0 R", "<< /FieldsX [1 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> >>",
       "<< /FieldsX [1 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >>  /Fields [12 0 R] >>"},
      {"/Helv seen in the appearance counts", "12 0 R", "<< /Fields [] /DA (/Helv 9 Tf 0 g) /DR << /Font << /F1 3 0 R >> >> >>",
       "<< /Fields [ 12 0 R] /DA (/Helv 9 Tf 0 g) /DR << /Font << /ZaDb 11 0 R /F1 3 0 R >> >> >>"},
      {"resources without fonts stay", "12 0 R", "<< /Fields [] /DR << /ProcSet [/PDF] >> /DA (x) >>",
       "<< /Fields [ 12 0 R] /DR << /ProcSet [/PDF] >> /DA (x) >>"},
      {"empty batch", "", "<< /Fields [4 0 R] /DA (x) /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> >>",
       "<< /Fields [4 0 R ] /DA (x) /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> >>"},
      {"unclosed field list", "12 0 R", "<< /Fields [4 0 R >>", nullptr},
      {"fields neither list nor reference", "12 0 R", "<< /Fields null >>", nullptr},
      {"referenced fields missing", "12 0 R", "<< /Fields 7 0 R >>", nullptr},
  };
  for (const auto& c : cases) {
    // The file is empty, so no reference can be resolved: /Fields 7 0 R has to yield nullopt,
    // while /DR 15 0 R passes because its text is kept without a lookup.
    const auto merged = merge_acroform(context("", c.refs), c.form);
    if (c.merged) {
      EXPECT_EQ(merged, std::optional<std::string>(c.merged)) << c.what;
    } else {
      // The message is built on failure alone, and then merged holds a value, so the dereference
      // is valid.
      EXPECT_FALSE(merged.has_value()) << c.what << ": " << *merged;
    }
  }
}

TEST(MergeAcroform, ReferencedFieldListIsInlinedWithTheBatch) {
  const std::string file = "%PDF-1.7\n7 0 obj\n[ 4 0 R  5 0 R ]\nendobj\n";
  // The list of object 7 loses its outer blanks but keeps the two between its entries, and the
  // array takes the place of the reference. /DA and /DR are present, so nothing else changes.
  EXPECT_EQ(merge_acroform(context(file, "12 0 R"), "<< /Fields 7 0 R /DA (x) /DR 3 0 R >>"),
            std::optional<std::string>("<< /Fields [4 0 R  5 0 R 12 0 R] /DA (x) /DR 3 0 R >>"));
}

// A new form takes number 9 and comes first, followed by the catalog that now points to it. A
// referenced form is rewritten alone under its own number 6, without the comment after its
// dictionary. An inline form means the catalog is rewritten with the form inside it.
TEST(CatalogStep, NewFormDictionaryOrTheOldOneExtended) {
  const struct {
    const char* what;
    std::string file;  // object 1 is the catalog
    std::vector<incremental::UpdateObject> objects;
    std::uint64_t next;
  } cases[] = {
      {"no form yet", "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
       {{9, 0, "<< /Fields [12 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 10 0 R /ZaDb 11 0 R >> >> >>"},
        {1, 0, "<< /Type /Catalog /Pages 2 0 R  /AcroForm 9 0 R >>"}},
       10},
      {"form by reference",
       "1 0 obj\n<< /Type /Catalog /AcroForm 6 0 R >>\nendobj\n6 0 obj\n<< /Fields [] /DA (x) /DR 4 0 R >> % note\nendobj\n",
       {{6, 0, "<< /Fields [ 12 0 R 13 0 R] /DA (x) /DR 4 0 R >>"}},
       9},
      {"inline form",
       "1 0 obj\n<< /Type /Catalog /AcroForm\n<< /Fields [3 0 R] /DA (x) >> /Pages 2 0 R >>\nendobj\n",
       {{1, 0,
         "<< /Type /Catalog /AcroForm\n<< /Fields [3 0 R 12 0 R 13 0 R] /DA (x)  /DR << /Font << /Helv 10 0 R "
         "/ZaDb 11 0 R >> >> >> /Pages 2 0 R >>"}},
       9},
  };
  for (const auto& c : cases) {
    // Passed by reference and reset for each case: it moves to 10 when a form dictionary is
    // created and stays 9 otherwise.
    std::uint64_t next = 9;
    const auto step = catalog_step(context(c.file), next);
    ASSERT_TRUE(step.has_value()) << c.what << ": " << step.error();
    ASSERT_EQ(step.value().size(), c.objects.size()) << c.what;
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      EXPECT_EQ(step.value()[i].number, c.objects[i].number) << c.what;
      EXPECT_EQ(step.value()[i].body, c.objects[i].body) << c.what;
    }
    EXPECT_EQ(next, c.next) << c.what;
  }
}

// The three messages separate the stages: object 1 is not found, its dictionary cannot be read, or
// the form it names cannot be extended. The last covers a null, a missing object and a /Fields
// that is unclosed or leads nowhere.
TEST(CatalogStep, UnreadableCatalogsAndFormsAreRefused) {
  const struct {
    const char* what;
    std::string file;
    const char* detail;
  } cases[] = {
      {"no catalog", "2 0 obj\n<< >>\nendobj\n", "catalogus niet gevonden"},
      {"catalog never closed", "1 0 obj\n<< /Type /Catalog\nendobj\n", "catalogus onleesbaar"},
      {"catalog without dictionary", "1 0 obj\n[ ]\nendobj\n", "catalogus onleesbaar"},
      {"form is null", "1 0 obj\n<< /Type /Catalog /AcroForm null >>\nendobj\n", "formulier van het document onleesbaar"},
      {"referenced form missing", "1 0 obj\n<< /AcroForm 6 0 R >>\nendobj\n", "formulier van het document onleesbaar"},
      {"inline form whose field list is not closed", "1 0 obj\n<< /AcroForm << /Fields [3 0 R >> >>\nendobj\n",
       "formulier van het document onleesbaar"},
      {"form whose fields cannot be read", "1 0 obj\n<< /AcroForm << /Fields 5 0 R >> >>\nendobj\n",
       "formulier van het document onleesbaar"},
  };
  for (const auto& c : cases) {
    std::uint64_t next = 9;
    const auto step = catalog_step(context(c.file), next);
    ASSERT_FALSE(step.has_value()) << c.what;
    EXPECT_EQ(step.error(), c.detail) << c.what;
  }
}

TEST(InsertBeforeDictClose, InsertsBeforeTheClosingBrackets) {
  EXPECT_EQ(insert_before_dict_close("<< /A 1 >>", " /B 2"), "<< /A 1  /B 2 >>");
  EXPECT_EQ(insert_before_dict_close("<<>>", " /B 2"), "<< /B 2 >>");
}

}  // namespace
}  // namespace folvane::forms
