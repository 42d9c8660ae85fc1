// Streams that claim or inflate to far more than they hold: the run ends at
// once, leaves them as they were and stays far below what they claim in
// memory. The fixtures are made without ever holding the inflated data.
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <functional>
#include <stdexcept>

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// Being 64 bits wide, it keeps products such as 256 * kMiB (268435456) and their comparison with
// claims of 10800000000 bytes free of 32-bit wrapping.
constexpr std::uint64_t kMiB = 1u << 20;

// zlib data that inflates to `prefix` and then `size` bytes of `value`, made
// a chunk at a time.
std::string inflating_to(std::uint64_t size, std::uint8_t value, const std::string& prefix = "") {
  // Zeroed, so that the allocator fields are null and zlib uses its own; deflateInit reads them.
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("zlib");
  const std::string chunk(kMiB, static_cast<char>(value));
  std::string out;
  Bytes buffer(64 * 1024);
  // The loop has no condition of its own: it ends once zlib reports the end of the stream. For 256
  // MiB it makes 256 passes and `left` reaches 0 in the last. A size of 0 still makes one pass,
  // which writes the prefix alone.
  for (std::uint64_t left = size, first = 1; ; first = 0) {
    const std::uint64_t n = std::min<std::uint64_t>(left, chunk.size());
    left -= n;
    // The result is a temporary string which this reference keeps alive for the whole pass;
    // next_in points into it until the last deflate call below.
    const std::string& in = first ? prefix + chunk.substr(0, n) : chunk;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    // The first input has the prefix in front, so its full length counts. Later passes point at a
    // whole chunk and n cuts the last one short.
    z.avail_in = static_cast<uInt>(first ? in.size() : n);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    // A full output buffer means zlib may hold more, so it is emptied and deflate called again
    // until it leaves room. Moving on earlier would replace input that is not yet consumed.
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      rc = deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
    // Only a call with Z_FINISH can give this result, so all input has been handed over by then.
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

// A baseline JPEG whose frame header is rewritten to claim other sides.
std::string jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  std::string data = jpeg(photo_pixels(256, 256, 3), 256, 256, 3);
  // From the marker, two bytes of marker, two of length and one of precision come first, so the
  // height starts at +5 and the width at +7, high byte first: 60000 is stored as EA 60. The scan
  // data still holds only 256 x 256 pixels.
  const auto sof = data.find("\xFF\xC0");
  if (sof == std::string::npos) throw std::runtime_error("no SOF0");
  data[sof + 5] = static_cast<char>(height >> 8);
  data[sof + 6] = static_cast<char>(height & 0xFF);
  data[sof + 7] = static_cast<char>(width >> 8);
  data[sof + 8] = static_cast<char>(width & 0xFF);
  return data;
}

// Both strings are pasted in as PDF syntax, so `filter` can bring further entries along, as the
// predictor case does with /DecodeParms.
std::string image_dict(std::uint32_t width, std::uint32_t height, const char* space, const char* filter) {
  return "<< /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
         " /BitsPerComponent 8 /ColorSpace " + space + " /Filter " + filter + " >>";
}

// Linux gives ru_maxrss in KiB. It is a high-water mark for the whole process and never falls, so
// the difference of two readings cannot wrap below zero and counts just the memory above the
// earlier peak.
std::uint64_t peak_rss_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// Stored in fewer than 16384 bytes: never re-encoded, so all that can
// change about it is its mask.
const ImageRecipe kUntouchable = image_of(40, 40);

// The image is built inside the file it is given, so each case gets objects owned by its own fresh
// document.
struct Bomb {
  const char* what;
  std::function<QPDFObjectHandle(FixturePdf&)> image;  // the image shown
  std::uint64_t claim;                                 // bytes it would take
};

TEST(DecodeBombs, FinishAtOnceUntouchedAndFarBelowTheirClaims) {
  // The inner lambda copies both strings, as the parameters are gone by the time a case is built.
  auto stored = [](std::string dict, std::string data) {
    return [=](FixturePdf& f) { return f.stream(dict, data); };
  };
  auto masked_by = [](std::string dict, std::string data) {
    return [=](FixturePdf& f) {
      QPDFObjectHandle image = f.image(kUntouchable);
      image.getDict().replaceKey("/SMask", f.stream(dict, data));
      return image;
    };
  };
  // The ull suffix matters: 60000 * 60000 is 3600000000, too much for a 32-bit int. The declared
  // sizes that are exceeded are 9000000 bytes (2000 x 1500 x 3) and 25000000 bytes (5000 x 5000),
  // against 268435456 inflated. The predictor row is 1000000000 columns of 4 one-byte colours, and
  // the claim is two such rows; the fill value 2 doubles as the PNG row tag Up, which refers to
  // the row above.
  const std::vector<Bomb> bombs = {
      {"Flate image declaring 60000 x 60000 RGB",
       stored(image_dict(60000, 60000, "/DeviceRGB", "/FlateDecode"), inflating_to(256 * kMiB, 0)),
       60000ull * 60000 * 3},
      {"Flate image inflating to 30 times its declared size",
       stored(image_dict(2000, 1500, "/DeviceRGB", "/FlateDecode"), inflating_to(256 * kMiB, 0)), 256 * kMiB},
      {"JPEG whose header claims 60000 x 60000 against a smaller dictionary",
       stored(image_dict(4000, 3000, "/DeviceRGB", "/DCTDecode"), jpeg_claiming(60000, 60000)),
       60000ull * 60000 * 3},
      {"JPEG and dictionary both claiming 60000 x 60000",
       stored(image_dict(60000, 60000, "/DeviceRGB", "/DCTDecode"), jpeg_claiming(60000, 60000)),
       60000ull * 60000 * 3},
      {"Flate image whose predictor declares rows of 4 GB",
       stored(image_dict(3000, 2000, "/DeviceRGB",
                         "/FlateDecode /DecodeParms << /Predictor 12 /Columns 1000000000 /Colors 4 >>"),
              inflating_to(256 * kMiB, 2)),
       8000000000ull},
      {"soft mask declaring 60000 x 60000",
       masked_by(image_dict(60000, 60000, "/DeviceGray", "/FlateDecode"), inflating_to(256 * kMiB, 255)),
       60000ull * 60000},
      {"opaque soft mask inflating to 10 times its declared size",
       masked_by(image_dict(5000, 5000, "/DeviceGray", "/FlateDecode"), inflating_to(256 * kMiB, 255)), 256 * kMiB},
  };
  for (const Bomb& b : bombs) {
    FixturePdf f;
    f.show(f.add_page(), b.image(f));
    const Bytes input = f.bytes();
    // Deflate packs at most about 1032 to 1, so 256 MiB takes some 260 KB. This confirms that the
    // fixture really is small next to what it inflates to.
    ASSERT_LT(input.size(), 2 * kMiB);
    auto in = parse(input);
    const auto before = shown_images(in->pdf);
    for (Level level : {Level::lossless, Level::standard}) {
      SCOPED_TRACE(std::string(b.what) + (level == Level::lossless ? ", lossless" : ", standard"));
      // Read after the fixture was built and parsed, so that their memory is not charged to the
      // run.
      const std::uint64_t peak_before = peak_rss_bytes();
      const CompressAnswer a = compress_via_bridge(input, level);
      const std::uint64_t growth = peak_rss_bytes() - peak_before;

      ASSERT_TRUE(a.ok) << a.error;
      EXPECT_EQ(a.value.imagesDownscaled, 0u);
      // Less than the 256 MiB that the Flate streams really hold, so unpacking one of them whole
      // in memory fails here.
      EXPECT_LT(growth, 160 * kMiB) << "claimed " << b.claim / kMiB << " MiB";
      // Stricter than the line above for the two claims of 256 MiB, where growth must stay under
      // 128 MiB; for the larger claims the fixed limit decides.
      EXPECT_LT(growth * 2, b.claim);
      auto out = parse(a.value.bytes);
      const auto after = shown_images(out->pdf);
      ASSERT_EQ(after.size(), before.size());
      // Compared with == inside EXPECT_TRUE, so a mismatch does not print the raw stream data.
      EXPECT_TRUE(after[0].raw == before[0].raw);
      EXPECT_EQ(after[0].has_smask, before[0].has_smask);
      EXPECT_TRUE(after[0].smask_raw == before[0].smask_raw);
    }
  }
}

// A file whose cross-reference stream puts object 6 into object stream 4,
// which unpacks to 256 MiB; nothing refers to object 6.
Bytes object_stream_bomb() {
  // The start is the object stream's own index, object 6 at offset 0, followed by the object. "6 0
  // " is four bytes, hence /First 4 below. The spaces after it are plain white space in PDF
  // syntax.
  const std::string packed = inflating_to(256 * kMiB, ' ', "6 0 << /Bomb true >>");
  std::string file = "%PDF-1.5\n";
  std::vector<std::size_t> offsets;
  // Objects are numbered by the order of these calls, from 1, and the offset is noted before the
  // body is appended. The object stream must be the fourth, since the last cross-reference row
  // names it by that number.
  auto add = [&](const std::string& body) {
    offsets.push_back(file.size());
    file += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  add("<< /Type /Catalog /Pages 2 0 R >>");
  add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  add("<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
      " >>\nstream\n" + packed + "\nendstream");
  std::string rows;
  // One entry of 1 + 4 + 2 bytes, matching /W [1 4 2], high byte first: an offset of 300 becomes
  // 00 00 01 2C.
  auto row = [&](char type, std::uint32_t second, std::uint16_t third) {
    rows += type;
    for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>(second >> shift & 0xFF);
    rows += static_cast<char>(third >> 8);
    rows += static_cast<char>(third & 0xFF);
  };
  // Rows go in by object number from 0, which is the head of the free list. Seven rows make 49
  // bytes and agree with /Size 7.
  row(0, 0, 65535);
  for (std::size_t offset : offsets) row(1, static_cast<std::uint32_t>(offset), 0);
  // Taken before object 5 is appended, because the stream lists its own offset and startxref
  // repeats it. That is also why this object is not made with `add`.
  const std::size_t xref_at = file.size();
  row(1, static_cast<std::uint32_t>(xref_at), 0);
  // Type 2 means packed: the object is in stream 4, at index 0.
  row(2, 4, 0);
  file += "5 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) +
          " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  return Bytes(file.begin(), file.end());
}

TEST(DecodeBombs, AnObjectStreamUnpackingFarBeyondTheCapRefusesTheDocumentAtOnce) {
  const Bytes input = object_stream_bomb();
  ASSERT_LT(input.size(), 2 * kMiB);
  const std::uint64_t peak_before = peak_rss_bytes();
  const CompressAnswer a = compress_via_bridge(input, Level::lossless);
  const std::uint64_t growth = peak_rss_bytes() - peak_before;
  EXPECT_FALSE(a.ok);
  // The full text is compared, so a change in its wording has to be made here too.
  EXPECT_EQ(a.error, "PDF-fout: verkleinen mislukt: het document bevat een objectstroom die te groot is om te lezen");
  EXPECT_LT(growth, 160 * kMiB);
}

// The writer unpacks XMP metadata: a packed stream that inflates to 256 MiB
// is copied as stored instead.
TEST(DecodeBombs, MetadataInflatingFarBeyondTheCapIsWrittenAsStored) {
  FixturePdf f;
  // Gives the file content besides the metadata, which the size check below needs in order to see
  // any gain.
  f.append_content(f.add_page(), page_text(200));
  QPDFObjectHandle meta =
      f.stream("<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>", inflating_to(256 * kMiB, ' '));
  meta.setFilterOnWrite(false);  // the fixture keeps it packed
  f.pdf().getRoot().replaceKey("/Metadata", meta);
  const Bytes input = f.bytes();
  for (Level level : {Level::lossless, Level::standard}) {
    SCOPED_TRACE(level == Level::lossless ? "lossless" : "standard");
    const std::uint64_t peak_before = peak_rss_bytes();
    const CompressAnswer a = compress_via_bridge(input, level);
    const std::uint64_t growth = peak_rss_bytes() - peak_before;
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_LT(growth, 160 * kMiB);
    EXPECT_LT(a.value.newSize, a.value.originalSize) << "the rest of the file still shrinks";
    auto in = parse(input), out = parse(a.value.bytes);
    QPDFObjectHandle written = out->pdf.getRoot().getKey("/Metadata");
    ASSERT_TRUE(written.isStream());
    EXPECT_EQ(written.getDict().getKey("/Filter").unparse(), "/FlateDecode");
    // Reads the bytes before any filter is applied, so the comparison covers the packed form and
    // never inflates the 256 MiB.
    auto stored = [](QPDFObjectHandle stream) {
      const auto data = stream.getRawStreamData();
      return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    };
    EXPECT_TRUE(stored(written) == stored(in->pdf.getRoot().getKey("/Metadata")));
  }
}

}  // namespace
}  // namespace folvane::test
