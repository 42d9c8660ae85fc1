// Locating an object's bytes through the classic table, and by search when
// the table does not lead to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "incremental/object_locate.h"

namespace folvane::incremental {
namespace {

// A file built object by object, with the offsets remembered.
struct FileBuilder {
  // The header takes 9 bytes, so the first object added starts at offset 9.
  std::string text = "%PDF-1.4\n";
  // Keyed by a label, not the object number, so the two versions of object 5 can be told apart.
  std::map<std::string, std::size_t> at;
  void object(const std::string& name, const std::string& body) {
    at[name] = text.size();
    text += body;
  }
  // Each entry is exactly 20 bytes, the fixed width of a classic table, which lets a reader
  // compute where an entry lies. Offset 9 of kind n gives "0000000009 00000 n" and a CR LF.
  static std::string entry(std::size_t offset, char kind) {
    char e[32];
    std::snprintf(e, sizeof e, "%010zu 00000 %c\r\n", offset, kind);
    return e;
  }
};

struct Located {
  std::string file;
  std::uint64_t xref = 0;
  std::map<std::string, std::size_t> at;
};

Located sample() {
  FileBuilder b;
  b.object("1", "1 0 obj\n<< /Type /Catalog >>\nendobj\n");
  b.object("2", "2 0 obj\n<< /Length 15 >>\nstream\nxx endobj yy\n\nendstream\nendobj\n");
  b.object("211", "211 0 obj\n(two hundred eleven)\nendobj\n");
  b.object("3", "3 0 obj\n(free in the table)\nendobj\n");
  b.object("5-old", "5 0 obj\n(old five)\nendobj\n");
  b.object("5-new", "5 0 obj\n(new five)\nendobj\n");
  b.object("11", "11 0 obj\n(eleven)\nendobj\n");
  b.object("12", "12 0 obj\n<< /Title (Mainstream report) >>\nendobj\n");
  b.object("13", "13 0 obj<</Contents(a endobj b)>>endobj\n");
  // Holds both closing keywords inside stream data. Object 14 gives the length directly, so its
  // end can be found past them; object 15 refers to an object 99 that the file lacks, so its range
  // ends at the endobj inside the data.
  const std::string xmp = "<x>endstream\nendobj trailer</x>";
  b.object("14", "14 0 obj\n<< /Type /Metadata /Length " + std::to_string(xmp.size()) + " >>\nstream\r\n" + xmp +
                     "\nendstream\nendobj\n");
  b.object("15", "15 0 obj\n<< /Length 99 0 R >>\nstream\n" + xmp + "\nendstream\nendobj\n");
  // Has to be the last object: with another one after it, a search would run on to that object's
  // endobj.
  b.object("9", "9 0 obj\n(no end)\n");
  const std::size_t xref = b.text.size();
  // The first subsection covers objects 0 to 5: 1 and 2 point at themselves, 3 is marked free
  // although its body exists, and 5 leads to the wrong object. The second holds only 11. Objects 9
  // and 12 to 15 have no entry and can be found only by search.
  b.text += "xref\n0 6\n" + FileBuilder::entry(0, 'f') + FileBuilder::entry(b.at["1"], 'n') +
            FileBuilder::entry(b.at["2"], 'n') + FileBuilder::entry(b.at["3"], 'f') + FileBuilder::entry(0, 'f') +
            FileBuilder::entry(b.at["1"], 'n') +  // object 5 points at object 1
            "11 1\n" + FileBuilder::entry(b.at["11"], 'n') + "trailer\n<< /Size 12 >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
  return {b.text, xref, b.at};
}

TEST(FindObject, Table) {
  const Located f = sample();
  // The 6 is the length of "endobj", since a range ends just past the keyword. This fits objects
  // whose first endobj is the real one; the rows for 2, 13 and 14 work out their ends separately.
  const auto end_of = [&](const std::string& name) { return f.file.find("endobj", f.at.at(name)) + 6; };
  const struct {
    const char* what;
    std::uint64_t number;
    std::uint64_t xref;
    std::optional<ByteRange> range;
  } cases[] = {
      {"through the table", 1, f.xref, ByteRange{f.at.at("1"), end_of("1")}},
      {"stream data holding endobj", 2, f.xref,
       ByteRange{f.at.at("2"), f.file.find("endobj", f.file.find("endstream", f.at.at("2"))) + 6}},
      {"second subsection", 11, f.xref, ByteRange{f.at.at("11"), end_of("11")}},
      {"free entry falls back to the search", 3, f.xref, ByteRange{f.at.at("3"), end_of("3")}},
      {"entry at another object: the last header wins", 5, f.xref,
       ByteRange{f.at.at("5-new"), end_of("5-new")}},
      {"cross-reference stream: search only", 11, 0, ByteRange{f.at.at("11"), end_of("11")}},
      {"the word stream in a dictionary's string", 12, 0, ByteRange{f.at.at("12"), end_of("12")}},
      {"the word endobj in a dictionary's string", 13, 0,
       ByteRange{f.at.at("13"), f.file.find(">>endobj", f.at.at("13")) + 8}},
      {"stream data holding endstream and endobj: its /Length counts", 14, 0,
       ByteRange{f.at.at("14"), f.file.find("endobj", f.file.find("</x>", f.at.at("14"))) + 6}},
      {"a /Length in another object: the first endstream", 15, 0,
       ByteRange{f.at.at("15"), f.file.find("endobj", f.at.at("15")) + 6}},
      {"no endobj", 9, f.xref, std::nullopt},
      {"not in the file", 42, f.xref, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_object(f.file, c.xref, c.number, 0), c.range) << c.what;
}

TEST(FindObject, HeaderInsideALongerNumberDoesNotCount) {
  // "11 0 obj" also appears at offset 6, as the tail of 211's header, and the digit before it
  // rules it out. The second check has a header at offset 0, with no byte before it to look at;
  // its range covers all 28 bytes.
  const std::string file = "%PDF\n211 0 obj\n(x)\nendobj\n";
  EXPECT_EQ(find_object(file, 0, 11, 0), std::nullopt);
  EXPECT_EQ(find_object("11 0 obj (first byte) endobj", 0, 11, 0), (ByteRange{0, 28}));
}

TEST(FindObject, TableEntryBeyondTheEndFallsBackToSearch) {
  // The table starts at 17 and announces 9 entries but holds one. Entry 4 would begin at 26 + 4 *
  // 20 = 106, beyond the file's 46 bytes, so object 4 is found by search, and 7, which has no body
  // either, gives nothing.
  const std::string file = "4 0 obj\n1\nendobj\nxref\n0 9\n0000000000 65535 f\r\n";
  EXPECT_EQ(find_object(file, 17, 4, 0), (ByteRange{0, 16}));
  EXPECT_EQ(find_object(file, 17, 7, 0), std::nullopt);
}

TEST(ParseXrefOffset, Cases) {
  // The field must be exactly ten characters. A leading plus counts as one of them, while a minus,
  // an inner space or a ninth-character end is refused. The last value does not fit in 32 bits.
  const struct {
    const char* ten;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0000001234", 1234}, {"+000001234", 1234}, {"00000012 4", std::nullopt},
      {"000000123", std::nullopt}, {"-000001234", std::nullopt}, {"9999999999", 9999999999ull},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_xref_offset(c.ten), c.value) << c.ten;
}

}  // namespace
}  // namespace folvane::incremental
