// Document properties through the bridge: set, saved, read back by the core
// and by independent tools; and the refusals.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "save/save_bridge.h"

namespace folvane::test {
namespace {

// The recipe holds what the tests below rely on: a title and an author to keep, change or clear, a
// producer with spaces around it, a creation date in UTC, and an XMP stream beside the information
// dictionary. It names no Creator and no ModDate.
Bytes old_information_pdf() {
  PdfRecipe recipe;
  recipe.info = {{"Title", "Oude titel"}, {"Author", "Oude auteur"}, {"Producer", " PDFium "},
               {"CreationDate", "D:20200102030405Z"}};
  recipe.xmp = true;
  return make_pdf(recipe);
}

TEST(MetadataSave, SetSavedReopened) {
  start_engine();
  const Bytes original = old_information_pdf();
  const u32 doc = open_doc(original);
  PdfMetadataEdit edit;
  // Two spaces before and one after: the reply below must show the title without them.
  edit.title = "  Jaarverslag 2024 ";
  edit.author = "Anna de Vries";
  // These bytes are UTF-8 for "één, twee", so text outside ASCII makes the whole trip through
  // edit, save and reopening.
  edit.keywords = "\xC3\xA9\xC3\xA9n, twee";
  // An edit replaces the whole set of properties instead of patching it: subject, creator and
  // producer are not filled in here, and that counts as clearing them. The reply carries the
  // properties as they stand afterwards.
  const PdfMetadata set = ok<PdfMetadata>(set_metadata(doc, edit));
  EXPECT_EQ(set.title, "Jaarverslag 2024");
  EXPECT_EQ(set.producer, std::nullopt) << "the edit clears what it leaves absent";
  // The creation date is not part of the edit and survives it. D:20200102030405Z is shown day
  // first and without its seconds: 02-01-2020 03:04 UTC.
  EXPECT_EQ(set.created, "02-01-2020 03:04 UTC");
  // Asserted, not expected, because the next line dereferences the value.
  ASSERT_TRUE(set.modified.has_value());
  EXPECT_TRUE(set.modified->ends_with(" UTC"));
  // Nothing is saved yet, so this title can only come from the open document's own state.
  EXPECT_EQ(get_metadata(doc).title, "Jaarverslag 2024") << "the snapshot stands for the document";

  const std::string path = scratch_path("metadata.pdf");
  ASSERT_EQ(save_locked(doc, path, PdfLock::none).action, 0);
  // Closed before the file is opened again, so what is read back below comes from the file and not
  // from the edited document in memory.
  close_doc(doc);

  const Reply reopened = core().call_async(kOpenFile, CoreHarness::args(Str(path), Opt<Str>{}));
  ASSERT_EQ(reopened.action, 0) << reopened.text();
  const auto info = reopened.value<bridge::PdfDocumentInfo>();
  EXPECT_EQ(info.title, "Jaarverslag 2024");
  const PdfMetadata back = get_metadata(info.handle);
  EXPECT_EQ(back.author, "Anna de Vries");
  EXPECT_EQ(back.keywords, "\xC3\xA9\xC3\xA9n, twee");
  // The file must hold the same modification date that the edit reported.
  EXPECT_EQ(back.modified, set.modified);
  EXPECT_TRUE(back.editable);

  // From here on other programs read the file, so an error that the core makes both in writing and
  // in reading cannot hide itself.
  const auto pdfinfo = run_tool("pdfinfo '" + path + "'");
  EXPECT_EQ(pdfinfo_field(pdfinfo.output, "Title"), "Jaarverslag 2024") << pdfinfo.output;
  EXPECT_EQ(pdfinfo_field(pdfinfo.output, "Author"), "Anna de Vries");
  EXPECT_EQ(pdfinfo_field(pdfinfo.output, "Metadata Stream"), "no") << "the old XMP stream is blanked";
  const auto check = run_tool("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;

  // The old information object is still there, blanked: no reader finds the old texts.
  const Bytes written = read_file(path);
  // The raw bytes are searched because a PDF reader follows only the references in force and would
  // not show an object left over from before the edit.
  EXPECT_EQ(to_text(written).find("Oude titel"), std::string::npos);
  EXPECT_EQ(to_text(written).find("Oude XMP-titel"), std::string::npos);
}

// No edit is made here: the replacement must happen both when the properties are shown and in a
// plain save, while the title stays as the file had it.
TEST(MetadataSave, PdfiumAsProducerIsReplacedAtSave) {
  start_engine();
  const u32 doc = open_doc(old_information_pdf());
  const PdfMetadata shown = get_metadata(doc);
  // The file says " PDFium ", so the spaces around the name do not keep it from being replaced.
  EXPECT_EQ(shown.producer, "Folvane");
  EXPECT_EQ(shown.creator, "Folvane");
  const auto info = run_tool("pdfinfo '" + write_scratch("producer.pdf", saved_bytes(doc)) + "'");
  EXPECT_EQ(pdfinfo_field(info.output, "Producer"), "Folvane") << info.output;
  EXPECT_EQ(pdfinfo_field(info.output, "Title"), "Oude titel");
}

TEST(MetadataSave, EditCases) {
  start_engine();
  // These are the values as get_metadata() shows them, not as the file stores them: creator and
  // producer read "Folvane" although the recipe holds no such text. Sending them back must count
  // as no change.
  PdfMetadataEdit unchanged;
  unchanged.title = "Oude titel";
  unchanged.author = "Oude auteur";
  unchanged.creator = "Folvane";
  unchanged.producer = "Folvane";
  PdfMetadataEdit spaces_title = unchanged;
  spaces_title.title = "   ";
  const struct {
    const char* what;
    PdfMetadataEdit edit;
    Opt<Str> title;
    Opt<Str> author;
    // Whether the edit gives the document another modification date; an edit equal to what is
    // shown must leave the date alone.
    bool modified_changes;
  } cases[] = {
      {"the values as shown: nothing stored", unchanged, "Oude titel", "Oude auteur", false},
      {"all six absent clear all six", PdfMetadataEdit{}, std::nullopt, std::nullopt, true},
      {"a title of spaces clears the title", spaces_title, std::nullopt, "Oude auteur", true},
  };
  for (const auto& c : cases) {
    // Each case opens its own copy, since an edit stays in the open document and would alter the
    // next case's starting values.
    const u32 doc = open_doc(old_information_pdf());
    const PdfMetadata before = get_metadata(doc);
    const PdfMetadata after = ok<PdfMetadata>(set_metadata(doc, c.edit));
    EXPECT_EQ(after.title, c.title) << c.what;
    EXPECT_EQ(after.author, c.author) << c.what;
    // Optionals are compared, so a date that appears where there was none counts as a change.
    EXPECT_EQ(after.modified != before.modified, c.modified_changes) << c.what;
    EXPECT_EQ(after.created, before.created) << c.what;
    EXPECT_EQ(get_metadata(doc).title, c.title) << c.what;
    close_doc(doc);
  }
}

TEST(MetadataSave, Refusals) {
  start_engine();
  const Bytes plain = old_information_pdf();
  const Bytes protected_bytes = encrypted_pdf(plain, "");  // every change allowed: level none
  PdfMetadataEdit edit;
  edit.title = "Nieuw";
  const struct {
    const char* what;
    Bytes bytes;
    // Absent for the encrypted file: there the refusal comes from the encryption, with no lock
    // raised.
    Opt<PdfLock> raise;
    const char* text;
  } cases[] = {
      {"sealed", plain, PdfLock::sealed,
       "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd"},
      {"sign-only", plain, PdfLock::signOnly,
       "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten"},
      {"a security handler", protected_bytes, std::nullopt,
       "PDF-fout: de eigenschappen van een beveiligd document kunnen niet worden gewijzigd"},
  };
  for (const auto& c : cases) {
    const u32 doc = open_doc(c.bytes);
    if (c.raise) core().call_sync(kRaiseLock, CoreHarness::args(doc, *c.raise));
    // The same edit is tried in each case, so the reply differs only by what protects the
    // document.
    const Reply refused = set_metadata(doc, edit);
    EXPECT_EQ(refused.action, 1) << c.what;
    EXPECT_EQ(refused.text(), c.text) << c.what;
    const PdfMetadata still = get_metadata(doc);
    EXPECT_EQ(still.title, "Oude titel") << c.what;
    // The flag stays true under a raised lock and is false only for the encrypted document. A
    // caller therefore cannot tell from it alone whether an edit will be accepted; the lock level
    // matters too.
    EXPECT_EQ(still.editable, c.raise.has_value()) << c.what;
    close_doc(doc);
  }
  const Reply unknown = set_metadata(999, edit);
  EXPECT_EQ(unknown.text(), "onbekend document (999)");
  // Written as u32{999} because a bare 999 would reach args() as an int.
  EXPECT_EQ(core().call_async(kGetMetadata, CoreHarness::args(u32{999})).text(), "onbekend document (999)");
}

// An edit belongs to the open handle. The same bytes opened again must show the old title, so
// nothing may be kept per content or carried over to a later handle.
TEST(MetadataSave, AfterCloseTheFileSpeaksAgain) {
  start_engine();
  const Bytes original = old_information_pdf();
  const u32 first = open_doc(original);
  PdfMetadataEdit edit;
  edit.title = "Alleen in het geheugen";
  ASSERT_EQ(set_metadata(first, edit).action, 0);
  close_doc(first);
  const u32 second = open_doc(original);
  EXPECT_EQ(get_metadata(second).title, "Oude titel");
}

// start_engine() is left out on purpose, and the test needs a core in which it has not run before.
// Handle 1 was never opened here, yet the replies speak of the engine and not of an unknown
// document: the engine check comes before the lookup of the handle.
TEST(MetadataSave, BeforeTheEngineStarts) {
  const Bytes pdf = make_pdf();
  const struct {
    int id;
    Bytes args;
  } calls[] = {
      {kGetMetadata, CoreHarness::args(u32{1})},
      {kSetMetadata, CoreHarness::args(u32{1}, PdfMetadataEdit{})},
      {kSaveBytes, CoreHarness::args(u32{1})},
      {kSave, CoreHarness::args(u32{1}, Str(scratch_path("x.pdf")))},
      {kSaveBytesLocked, CoreHarness::args(u32{1}, PdfLock::sealed)},
      {kSaveLocked, CoreHarness::args(u32{1}, Str(scratch_path("x.pdf")), PdfLock::none)},
      {kInspectLock, CoreHarness::args(pdf)},
      {kAdopt, CoreHarness::args(u32{1}, pdf)},
  };
  for (const auto& c : calls) {
    const Reply r = core().call_async(c.id, c.args);
    EXPECT_EQ(r.action, 1) << c.id;
    EXPECT_EQ(r.text(), "de PDF-engine is nog niet gestart") << c.id;
  }
}

}  // namespace
}  // namespace folvane::test
