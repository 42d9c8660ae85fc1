// The document-information update: the worked example byte for byte, its
// refusals, the blanking of the old objects, and real files read back by
// qpdf and pdfinfo.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <string>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "incremental/update_writer.h"
#include "meta/info_writer.h"

namespace folvane::meta {
namespace {

using test::to_bytes;
using test::to_text;

// A null pointer leaves its field out of the record altogether, which differs from storing an
// empty string; the one-argument form gives a record holding Title alone.
InfoRecord titled(const char* title, const char* author = nullptr) {
  InfoRecord r;
  if (title) r[InfoField::Title] = title;
  if (author) r[InfoField::Author] = author;
  return r;
}

// A buffer of `size` bytes ending in LF whose last section starts at
// `xref_at` with the given trailer.
std::string padded_file(std::size_t size, std::size_t xref_at, const std::string& section) {
  std::string file = "%PDF-1.4\n";
  // The minus one makes room for the line feed, so the section begins exactly at `xref_at`: the
  // header is 9 bytes, and for 5000 that gives 4990 percent signs plus LF. `xref_at` must be
  // larger than the header's size, or the unsigned subtraction wraps round. To a PDF reader the
  // run of percent signs is one comment line.
  file += std::string(xref_at - file.size() - 1, '%') + "\n";
  file += section;
  // The tail is filled up the same way, so `size` must leave room for at least the final line feed
  // after the section.
  file += std::string(size - file.size() - 1, '%') + "\n";
  return file;
}

TEST(InfoWriter, WorkedExampleByteForByte) {
  const std::string section =
      "xref\n0 1\n0000000000 65535 f\r\ntrailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n5000\n%%EOF\n";
  const std::string original = padded_file(6000, 5000, section);
  // The expected offsets below are literal numbers, so a padding mistake has to stop the test here
  // and not show up as a writer failure.
  ASSERT_EQ(original.size(), 6000u);
  bridge::Bytes file = to_bytes(original);
  // The writer changes the buffer in place and returns an error that is empty on success, so a
  // false result means the update was written.
  ASSERT_FALSE(info_writer(file, titled("Report", "Team")));
  // An incremental update may only append: the first 6000 bytes have to survive untouched, as the
  // old cross-reference offsets point into them.
  EXPECT_EQ(to_text(file).substr(0, 6000), original);
  // The new object takes the number in the old /Size, 10, and /Size grows to 11. It starts at the
  // old end, 6000, and is 53 bytes long (9 for the object line, 37 for the dictionary line, 7 for
  // endobj), so the new section lies at 6053. /Prev repeats the old startxref value, which chains
  // the two sections.
  EXPECT_EQ(to_text(file).substr(6000),
            "10 0 obj\n<< /Title (Report) /Author (Team) >>\nendobj\n"
            "xref\n10 1\n0000006000 00000 n\r\n"
            "trailer\n<< /Size 11 /Root 1 0 R /Info 10 0 R /Prev 5000 >>\nstartxref\n6053\n%%EOF\n");
}

TEST(InfoWriter, RecordShapes) {
  // The string inside /ID holds a closing bracket, so a search for the first "]" would cut the
  // array short. The missing final line feed makes the writer add one before its object.
  const std::string base = "xref\ntrailer\n<< /Size 4 /Root 1 0 R /ID [(a]b) <01>] >>\nstartxref\n0\n%%EOF";  // no LF
  InfoRecord full;
  // The accented letters force the hex form: FEFF followed by UTF-16 big-endian, so R becomes 0052
  // and é becomes 00E9. The date is plain ASCII and stays a literal string.
  full[InfoField::Keywords] = "R\xC3\xA9sum\xC3\xA9";
  full[InfoField::Subject] = "";  // an empty value is left out
  full[InfoField::ModDate] = "D:20240305143007Z";
  const struct {
    const char* what;
    InfoRecord record;
    std::string object;
  } cases[] = {
      {"no values", InfoRecord{}, "<< >>"},
      {"hex form, empty left out, key order", full,
       "<< /Keywords <FEFF005200E900730075006D00E9> /ModDate (D:20240305143007Z) >>"},
  };
  for (const auto& c : cases) {
    bridge::Bytes file = to_bytes(base);
    ASSERT_FALSE(info_writer(file, c.record)) << c.what;
    // Object offsets count from after the added line feed; taking `base.size()` itself would point
    // the cross-reference entry at that line feed.
    const std::size_t at = base.size() + 1;  // after the added line feed
    EXPECT_EQ(to_text(file).substr(base.size(), 1), "\n") << c.what;
    const std::string tail = to_text(file).substr(at);
    const std::string object = "4 0 obj\n" + c.object + "\nendobj\n";
    EXPECT_EQ(tail.substr(0, object.size()), object) << c.what;
    char entry[32];
    // A cross-reference entry is 20 bytes with its CR LF: a ten-digit offset, a five-digit
    // generation and the letter n. With "4 1\n" before it that makes 24 characters, which fit the
    // buffer with their terminator.
    std::snprintf(entry, sizeof entry, "4 1\n%010zu 00000 n\r\n", at);
    EXPECT_NE(tail.find(entry), std::string::npos) << c.what;
    // /ID must come through byte for byte, with the bracket in its string, and the /Prev of 0 is a
    // real offset here because the old section opens the file.
    EXPECT_NE(tail.find("/Prev 0 /ID [(a]b) <01>] >>"), std::string::npos) << c.what;
  }
}

// An /ID array that cannot be delimited is left out rather than cut, so the
// new trailer stays a dictionary.
TEST(InfoWriter, AnUndelimitedIdIsLeftOut) {
  // The array is never closed, so its first possible end lies beyond the dictionary. The file does
  // end in a line feed, so the update starts right at `base.size()`.
  const std::string base = "xref\ntrailer\n<< /Size 4 /Root 1 0 R /ID [<AB> <CD> >>\nstartxref\n0\n";
  bridge::Bytes file = to_bytes(base);
  ASSERT_FALSE(info_writer(file, titled("Nieuw")));
  const std::string update = to_text(file).substr(base.size());
  EXPECT_NE(update.find("<< /Size 5 /Root 1 0 R /Info 4 0 R /Prev 0 >>"), std::string::npos) << update;
  EXPECT_EQ(update.find("/ID"), std::string::npos);
}

TEST(InfoWriter, RefusalsLeaveTheBytesUnchanged) {
  // With its line feed the string takes 18 bytes, which is why the row using it gives 18 as
  // startxref.
  const std::string info5 = "5 0 obj<<>>endobj\n";  // 17 bytes: too short to blank
  // Each row breaks one condition: no startxref, an offset beyond the end, an encrypted file, a
  // missing /Size or /Root, no object number left, or old information that can't be found or
  // overwritten. In the last row the offset 69 is 37 bytes of catalog plus 32 of information
  // object.
  const struct {
    std::string file;
    const char* text;
  } cases[] = {
      {"%PDF-1.4 nothing", "startxref niet gevonden"},
      {"startxref\n9999\n", "trailer niet gevonden"},
      {"xref\ntrailer\n<< /Size 3 /Root 1 0 R /Encrypt 2 0 R >>\nstartxref\n0\n", "het document is beveiligd"},
      {"xref\ntrailer\n<< /Root 1 0 R >>\nstartxref\n0\n", "/Size ontbreekt"},
      {"xref\ntrailer\n<< /Size 3 >>\nstartxref\n0\n", "/Root ontbreekt"},
      {"xref\ntrailer\n<< /Size 8388608 /Root 1 0 R >>\nstartxref\n0\n", incremental::kNoFreeObjectNumbers},
      {"xref\ntrailer\n<< /Size 9 /Root 1 0 R /Info 5 0 R >>\nstartxref\n0\n",
       "oude documentgegevens niet gevonden om te wissen"},
      {info5 + "xref\ntrailer\n<< /Size 9 /Root 1 0 R /Info 5 0 R >>\nstartxref\n18\n",
       "oude documentgegevens wissen mislukt"},
      {"1 0 obj << /Metadata 6 0 R >> endobj\n5 0 obj << /Title (t) >> endobj\n"
       "xref\ntrailer\n<< /Size 9 /Root 1 0 R /Info 5 0 R >>\nstartxref\n69\n",
       "oude documentgegevens niet gevonden om te wissen"},  // the info object fits, the XMP stream is missing
  };
  for (const auto& c : cases) {
    bridge::Bytes file = to_bytes(c.file);
    const auto error = info_writer(file, titled("Nieuw"));
    ASSERT_TRUE(error) << c.file;
    EXPECT_EQ(error->message(), std::string("PDF-fout: metadata schrijven: ") + c.text) << c.file;
    // The last row is the one that proves the order: its information object could be blanked, but
    // the XMP stream is absent, so both targets have to be settled before the first byte is
    // changed.
    EXPECT_EQ(to_text(file), c.file) << "all or nothing";
  }
}

TEST(InfoWriter, BlanksOnlyWhatExists) {
  const std::string info = "5 0 obj\n<< /Title (Oud) >>\nendobj\n";
  const std::string catalog_plain = "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const std::string catalog_xmp = "1 0 obj\n<< /Type /Catalog /Metadata 6 0 R >>\nendobj\n";
  // The stream data contains the word endobj, so blanking up to the first endobj would leave part
  // of the old metadata behind. /Length is 13, the size of that data.
  const std::string xmp = "6 0 obj\n<< /Length 13 >>\nstream\n<x>endobj</x>\nendstream\nendobj\n";
  // A title that holds the word "stream", followed by a page's content.
  const std::string info_stream_word = "5 0 obj\n<< /Title (Mainstream) >>\nendobj\n";
  // This object directly follows the title that ends in "stream". Taking that word for the stream
  // keyword would carry the blanking on to this object's endstream and destroy the page content.
  const std::string content = "7 0 obj\n<< /Length 7 >>\nstream\nkeep me\nendstream\nendobj\n";
  // The two flags say which of objects 5 and 6 must read as null afterwards; the remaining objects
  // in a row must stay.
  const struct {
    const char* what;
    std::string body;
    const char* trailer_extra;
    bool info_blanked;
    bool xmp_blanked;
  } cases[] = {
      {"no /Info in the trailer: only the XMP stream", catalog_xmp + xmp, "", false, true},
      {"catalog without /Metadata: only the information", catalog_plain + info, " /Info 5 0 R", true, false},
      {"both", catalog_xmp + info + xmp, " /Info 5 0 R", true, true},
      {"the word stream in the old title: the next object stays", catalog_plain + info_stream_word + content,
       " /Info 5 0 R", true, false},
      {"/Info naming the catalog: the catalog stays", catalog_plain, " /Info 1 0 R", false, false},
  };
  for (const auto& c : cases) {
    const std::string head = "%PDF-1.4\n" + c.body;
    // The section follows the body directly, so `head.size()` is both the startxref value and the
    // /Prev expected later.
    const std::string original = head + "xref\ntrailer\n<< /Size 7 /Root 1 0 R" + c.trailer_extra +
                                 " >>\nstartxref\n" + std::to_string(head.size()) + "\n%%EOF\n";
    bridge::Bytes file = to_bytes(original);
    ASSERT_FALSE(info_writer(file, titled("Nieuw"))) << c.what;
    const std::string out = to_text(file);
    // Blanking has to keep the length of what it overwrites. If the old section moved by even one
    // byte, startxref and the offsets in the file would no longer fit.
    EXPECT_EQ(out.find("xref\ntrailer"), original.find("xref\ntrailer")) << "offsets stay valid: " << c.what;
    // A blanked object keeps its number and becomes null, so references to it still resolve.
    EXPECT_EQ(out.find("5 0 obj null") != std::string::npos, c.info_blanked) << c.what;
    EXPECT_EQ(out.find("6 0 obj null") != std::string::npos, c.xmp_blanked) << c.what;
    const bool had_xmp = c.body.find("<x>") != std::string::npos;
    EXPECT_EQ(out.find("<x>endobj</x>") != std::string::npos, had_xmp && !c.xmp_blanked) << c.what;
    // In the last row /Info points at object 1, which is also /Root. Blanking it would leave a
    // document without a catalog, so the writer must leave that object alone.
    EXPECT_NE(out.find("1 0 obj\n<< /Type /Catalog"), std::string::npos) << "never the catalog: " << c.what;
    if (c.body.find("keep me") != std::string::npos) EXPECT_NE(out.find("keep me"), std::string::npos) << c.what;
    // The new information object gets number 7 from the old /Size, and its /Info entry takes the
    // place of the old one.
    EXPECT_NE(out.find("/Info 7 0 R /Prev " + std::to_string(head.size()) + " >>"), std::string::npos) << c.what;
  }
}

TEST(InfoWriter, RealFileReadsBackInIndependentTools) {
  test::PdfRecipe recipe;
  recipe.info = {{"Title", "Oude titel"}, {"Producer", "PDFium"}};
  recipe.xmp = true;
  const bridge::Bytes original = test::make_pdf(recipe);
  bridge::Bytes file = original;
  InfoRecord next;
  next[InfoField::Title] = "Nieuwe titel";
  next[InfoField::Author] = "Jan Jansen";
  next[InfoField::Producer] = "Folvane";
  // The accented letters take this value through the UTF-16 form, so pdfinfo has to decode it back
  // to the same UTF-8 text.
  next[InfoField::Keywords] = "\xC3\xA9\xC3\xA9n, twee";
  ASSERT_FALSE(info_writer(file, next));
  // The old objects are overwritten in their place and the update comes after them, so the file
  // can only grow.
  EXPECT_GT(file.size(), original.size());

  const std::string path = test::write_scratch("info.pdf", file);
  const auto check = test::run_tool("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;
  const auto info = test::run_tool("pdfinfo '" + path + "'");
  EXPECT_EQ(test::pdfinfo_field(info.output, "Title"), "Nieuwe titel") << info.output;
  EXPECT_EQ(test::pdfinfo_field(info.output, "Author"), "Jan Jansen");
  EXPECT_EQ(test::pdfinfo_field(info.output, "Keywords"), "\xC3\xA9\xC3\xA9n, twee");
  EXPECT_EQ(test::pdfinfo_field(info.output, "Producer"), "Folvane");
  // The catalog still refers to the XMP stream by number, but that object is now null, so pdfinfo
  // finds no metadata stream.
  EXPECT_EQ(test::pdfinfo_field(info.output, "Metadata Stream"), "no");

  // The old objects are still there under their numbers, as null.
  QPDF before;
  before.processMemoryFile("before", reinterpret_cast<const char*>(original.data()), original.size());
  // The numbers come from the original file, because the trailer of the updated file already names
  // the new information object.
  const QPDFObjGen old_info = before.getTrailer().getKey("/Info").getObjGen();
  const QPDFObjGen old_xmp = before.getRoot().getKey("/Metadata").getObjGen();
  QPDF after;
  after.processMemoryFile("after", reinterpret_cast<const char*>(file.data()), file.size());
  EXPECT_TRUE(after.getObjectByObjGen(old_info).isNull());
  EXPECT_TRUE(after.getObjectByObjGen(old_xmp).isNull());
  EXPECT_EQ(after.getTrailer().getKey("/ID").unparse(), before.getTrailer().getKey("/ID").unparse());
  // This searches the raw bytes. An object that reads as null through the cross-reference table
  // isn't enough if its old text is still in the file.
  EXPECT_EQ(test::to_text(file).find("Oude XMP-titel"), std::string::npos);
}

}  // namespace
}  // namespace folvane::meta
