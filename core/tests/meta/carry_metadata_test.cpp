// When a save appends the document information.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "meta/carry_metadata.h"
#include "meta/metadata_snapshots.h"

namespace folvane::meta {
namespace {

// Drives carry_metadata over a byte buffer it may change in place, with the document's stored
// snapshot, if any, and two callbacks that tell its current record and whether it is unprotected.
// A snapshot is written without asking about protection. With none, the read record is written
// only when it names PDFium and the document is unprotected. The last test checks that a failed
// write returns an error and leaves the buffer as it was.
InfoRecord producer(const char* value) {
  InfoRecord r;
  r[InfoField::Title] = "Titel";
  if (value) r[InfoField::Producer] = value;
  return r;
}

TEST(CarryMetadata, Decisions) {
  const struct {
    const char* what;
    std::optional<InfoRecord> snapshot;
    InfoRecord read;
    bool unprotected;
    bool written;
    const char* producer_written;
  } cases[] = {
      {"a snapshot is always written", producer("Maker"), producer("Other"), false, true, "Maker"},
      {"a snapshot naming PDFium is normalised", producer("PDFium"), producer(nullptr), true, true, "Folvane"},
      {"PDFium as producer, no security handler", std::nullopt, producer("pdfium"), true, true, "Folvane"},
      {"PDFium as producer, protected document", std::nullopt, producer("pdfium"), false, false, nullptr},
      {"nothing to replace", std::nullopt, producer("Maker"), true, false, nullptr},
  };
  bridge::u32 doc = 40;
  // Ids run from 41 to 45, one per case, so a snapshot stored for one case cannot be found by the
  // next.
  for (const auto& c : cases) {
    ++doc;
    if (c.snapshot) store_snapshot(doc, *c.snapshot);
    const bridge::Bytes original = test::make_pdf();
    bridge::Bytes bytes = original;
    int security_queries = 0;
    const OpenDocumentFacts facts{[&] { return c.read; },
                                  [&] {
                                    ++security_queries;
                                    return c.unprotected;
                                  }};
    ASSERT_FALSE(carry_metadata(doc, bytes, facts)) << c.what;
    EXPECT_EQ(bytes != original, c.written) << c.what;
    // producer_written is null in the cases that write nothing, so it may be compared only here.
    if (c.written) {
      const auto info = test::run_tool("pdfinfo '" + test::write_scratch("carried.pdf", bytes) + "'");
      EXPECT_EQ(test::pdfinfo_field(info.output, "Producer"), c.producer_written) << c.what;
    }
    if (c.snapshot) EXPECT_EQ(security_queries, 0) << "a snapshot needs no query: " << c.what;
  }
}

TEST(CarryMetadata, AFailedWriteFailsTheSave) {
  // The snapshot forces a write, which then fails because the bytes hold no startxref.
  store_snapshot(90, producer("Maker"));
  bridge::Bytes bytes = test::to_bytes("not a pdf");
  const auto error = carry_metadata(90, bytes, OpenDocumentFacts{[] { return InfoRecord{}; }, [] { return true; }});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "PDF-fout: metadata schrijven: startxref niet gevonden");
  EXPECT_EQ(test::to_text(bytes), "not a pdf");
}

}  // namespace
}  // namespace folvane::meta
