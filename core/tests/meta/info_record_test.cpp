// The document-information rules: PDFium's own name, the properties edit and
// the bridge record; and the snapshot registry.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "meta/info_record.h"
#include "meta/metadata_snapshots.h"
#include "pdfstr/pdf_strings.h"

namespace folvane::meta {
namespace {

using O = std::optional<std::string>;

// Checks the rules that turn one information record into another, and the registry that keeps
// records by document id. Normalising replaces PDFium's name, an edit gives a new record or
// nothing when no value changes, and conversion turns the stored dates into display text. The
// registry is shared by the whole process, so its tests keep to document ids of their own.
InfoRecord record(O creator, O producer, O title = std::nullopt) {
  InfoRecord r;
  r[InfoField::Title] = title;
  r[InfoField::Creator] = creator;
  r[InfoField::Producer] = producer;
  return r;
}

TEST(NormaliseProducer, Cases) {
  const struct {
    const char* what;
    O creator, producer;
    O want_creator, want_producer;
  } cases[] = {
      {"producer pdfium in any case with spaces, creator absent", std::nullopt, " PDFium ", "Folvane", "Folvane"},
      {"creator pdfium, producer another program", "pdfium", "Writer 2", "Folvane", "Writer 2"},
      {"a version number after the name changes nothing", std::nullopt, "PDFium 6312", std::nullopt, "PDFium 6312"},
      {"neither names PDFium", "Editor", "Maker", "Editor", "Maker"},
      {"other values stay untrimmed", " Editor ", "pdfium", " Editor ", "Folvane"},
      {"both absent", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // The trimmed value must equal the name in full, so "PDFium 6312" stays. An absent creator is
  // filled in only when the producer is replaced, as the first and last cases show.
  for (const auto& c : cases) {
    const InfoRecord in = record(c.creator, c.producer, "Titel");
    const InfoRecord out = normalise_producer(in);
    EXPECT_EQ(out[InfoField::Creator], c.want_creator) << c.what;
    EXPECT_EQ(out[InfoField::Producer], c.want_producer) << c.what;
    EXPECT_EQ(out[InfoField::Title], "Titel") << c.what;
  }
}

TEST(ApplyMetadataEdit, Cases) {
  InfoRecord current;
  current[InfoField::Title] = "Rapport";
  current[InfoField::Author] = "Team";
  current[InfoField::CreationDate] = "D:20200101000000Z";
  current[InfoField::ModDate] = "D:20210101000000Z";
  const std::string now = pdfstr::pdf_date_utc(1709649007);  // 5 March 2024, 14:30:07 UTC

  // Values are compared after trimming: "  Team\t" equals the stored "Team", so no new record is
  // made and ModDate does not move.
  bridge::PdfMetadataEdit same;
  same.title = "Rapport";
  same.author = "  Team\t";
  EXPECT_EQ(apply_metadata_edit(current, same, now), std::nullopt) << "unchanged values store nothing";

  // A title of spaces trims to nothing and removes the stored one. That counts as a change, so
  // ModDate becomes now while CreationDate stays.
  bridge::PdfMetadataEdit blank_title = same;
  blank_title.title = "   ";
  const auto cleared = apply_metadata_edit(current, blank_title, now);
  ASSERT_TRUE(cleared);
  EXPECT_EQ((*cleared)[InfoField::Title], std::nullopt);
  EXPECT_EQ((*cleared)[InfoField::Author], "Team");
  EXPECT_EQ((*cleared)[InfoField::CreationDate], "D:20200101000000Z");
  EXPECT_EQ((*cleared)[InfoField::ModDate], "D:20240305143007Z");
  EXPECT_EQ(to_pdf_metadata(*cleared, true).modified, "05-03-2024 14:30 UTC");

  // A field absent from the edit is cleared, not left as it was.
  const auto all_absent = apply_metadata_edit(current, bridge::PdfMetadataEdit{}, now);
  ASSERT_TRUE(all_absent);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(all_absent->values[i], std::nullopt) << kInfoKeys[i];

  bridge::PdfMetadataEdit spaced = same;
  spaced.subject = "\xC2\xA0 Jaarcijfers \xE3\x80\x80";  // Unicode white space around
  const auto trimmed = apply_metadata_edit(current, spaced, now);
  ASSERT_TRUE(trimmed);
  EXPECT_EQ((*trimmed)[InfoField::Subject], "Jaarcijfers");
}

TEST(ToPdfMetadata, DatesAsDisplayText) {
  InfoRecord r;
  r[InfoField::Keywords] = "a, b";
  // The time is shown as written, with its offset beside it: 14:30 at +01'00' is not converted to
  // 13:30. Text that is no PDF date, as in ModDate, passes through unchanged.
  r[InfoField::CreationDate] = "D:20240305143007+01'00'";
  r[InfoField::ModDate] = "gisteren";
  const bridge::PdfMetadata m = to_pdf_metadata(r, false);
  EXPECT_EQ(m.keywords, "a, b");
  EXPECT_EQ(m.created, "05-03-2024 14:30 (UTC+01:00)");
  EXPECT_EQ(m.modified, "gisteren");
  EXPECT_EQ(m.title, std::nullopt);
  EXPECT_FALSE(m.editable);
}

TEST(MetadataSnapshots, StoreReplaceForget) {
  EXPECT_EQ(find_snapshot(7), std::nullopt);
  forget_snapshot(7);  // nothing to forget: no effect
  store_snapshot(7, record("a", "b"));
  store_snapshot(7, record("c", "d"));
  store_snapshot(8, record("e", "f"));
  EXPECT_EQ(find_snapshot(7), record("c", "d"));
  forget_snapshot(7);
  EXPECT_EQ(find_snapshot(7), std::nullopt);
  EXPECT_EQ(find_snapshot(8), record("e", "f"));
}

TEST(MetadataSnapshots, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (bridge::u32 t = 0; t < 8; ++t) {
    // Each thread has its own id, 100 to 107, so no other thread can forget its snapshot between
    // the store and the find. t is captured by value because the loop goes on changing it.
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        const bridge::u32 doc = 100 + t;
        store_snapshot(doc, record(std::to_string(i), std::nullopt));
        EXPECT_TRUE(find_snapshot(doc).has_value());
        // Forgetting at every third step mixes new entries with replacements: after the forget at
        // 0, step 1 inserts and step 2 replaces.
        if (i % 3 == 0) forget_snapshot(doc);
      }
    });
  }
  for (auto& th : threads) th.join();
}

}  // namespace
}  // namespace folvane::meta
