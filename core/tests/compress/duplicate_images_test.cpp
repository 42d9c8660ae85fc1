// Duplicate image merging, on the object model directly (which copy stays)
// and through the bridge (what the written file holds).
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>
#include <set>

#include "compress/duplicate_images.h"

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// The identifiers of every image shown, page by page.
std::vector<QPDFObjGen> shown_ids(QPDF& pdf) {
  std::vector<QPDFObjGen> ids;
  for (const ShownImage& s : shown_images(pdf)) ids.push_back(s.id);
  return ids;
}

int image_streams(QPDF& pdf) {
  int n = 0;
  for (QPDFObjectHandle o : pdf.getAllObjects()) {
    if (o.isStream() && o.getDict().getKey("/Subtype").isNameAndEquals("/Image")) ++n;
  }
  return n;
}

TEST(DuplicateImages, PagesWithOwnCopiesEndUpNamingTheLowestNumber) {
  FixturePdf f;
  std::vector<QPDFObjectHandle> copies;
  for (int i = 0; i < 3; ++i) copies.push_back(f.image(image_of(300, 200)));
  // Shown in reverse, so the first page names the highest number.
  for (int i = 2; i >= 0; --i) f.show(f.add_page(), copies[static_cast<std::size_t>(i)]);
  const Bytes input = f.bytes();

  auto parsed = parse(input);
  compress::merge_duplicate_images(parsed->pdf);
  const QPDFObjGen lowest = std::min({copies[0].getObjGen(), copies[1].getObjGen(), copies[2].getObjGen()});
  EXPECT_EQ(shown_ids(parsed->pdf), std::vector<QPDFObjGen>(3, lowest));

  const CompressAnswer a = compress_via_bridge(input, Level::lossless);
  ASSERT_TRUE(a.ok) << a.error;
  auto out = parse(a.value.bytes);
  EXPECT_EQ(image_streams(out->pdf), 1);
  EXPECT_EQ(pdfinfo_pages(a.value.bytes), 3);
}

TEST(DuplicateImages, ADocumentWithoutDuplicatesIsLeftAsItWas) {
  FixturePdf f;
  QPDFObjectHandle page = f.add_page();
  f.show(page, f.image(image_of(300, 200)));
  f.show(page, f.image(image_of(300, 200).seeded(2)));
  auto parsed = parse(f.bytes());
  std::vector<std::string> before;
  for (QPDFObjectHandle o : parsed->pdf.getAllObjects()) before.push_back(o.unparseResolved());
  compress::merge_duplicate_images(parsed->pdf);
  std::vector<std::string> after;
  for (QPDFObjectHandle o : parsed->pdf.getAllObjects()) after.push_back(o.unparseResolved());
  EXPECT_EQ(after, before);
}

struct PairCase {
  const char* what;
  std::function<QPDFObjectHandle(FixturePdf&)> first, second;
  bool merged;
};

TEST(DuplicateImages, MergesOnlyImagesStoredAlike) {
  const Bytes pixels = photo_pixels(200, 100, 3);
  const std::string dict = "<< /Subtype /Image /Width 200 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceRGB";
  auto stored = [&](std::string extra, std::string data) {
    return [=](FixturePdf& f) { return f.stream(dict + " " + extra + " >>", data); };
  };
  const std::string raw(pixels.begin(), pixels.end());
  const std::string packed = flate(pixels);
  const std::string packed_again = packed + '\n';  // same pixels, one byte longer
  const std::vector<PairCase> cases = {
      {"identical", stored("/Filter /FlateDecode", packed), stored("/Filter /FlateDecode", packed), true},
      {"same pixels, other filter", stored("/Filter /FlateDecode", packed), stored("", raw), false},
      {"same pixels, other Length", stored("/Filter /FlateDecode", packed),
       stored("/Filter /FlateDecode", packed_again), false},
      {"one more entry", stored("/Filter /FlateDecode", packed),
       stored("/Filter /FlateDecode /Interpolate true", packed), false},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixturePdf f;
    QPDFObjectHandle page = f.add_page();
    f.show(page, c.first(f));
    f.show(page, c.second(f));
    const CompressAnswer a = compress_via_bridge(f.bytes(), Level::lossless);
    ASSERT_TRUE(a.ok) << a.error;
    auto out = parse(a.value.bytes);
    EXPECT_EQ(image_streams(out->pdf), c.merged ? 1 : 2);
  }
}

// A file written by hand, so that two image dictionaries can hold the same
// entries in a different order. qpdf prints dictionaries with sorted keys,
// so their digests agree and the two merge: the same image either way.
Bytes hand_written(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t at : offsets) {
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return Bytes(out.begin(), out.end());
}

TEST(DuplicateImages, DictionariesDifferingOnlyInKeyOrderMerge) {
  const std::string pixels(64 * 64, '\x80');
  auto image = [&](const std::string& entries) {
    return "<< " + entries + " /Length " + std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
  };
  const Bytes input = hand_written({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /A 4 0 R /B 5 0 R >> >> "
      "/Contents 6 0 R >>",
      image("/Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8"),
      image("/BitsPerComponent 8 /ColorSpace /DeviceGray /Height 64 /Width 64 /Subtype /Image"),
      "<< /Length 38 >>\nstream\nq 64 0 0 64 0 0 cm /A Do /B Do Q     \nendstream",
  });
  const CompressAnswer a = compress_via_bridge(input, Level::lossless);
  ASSERT_TRUE(a.ok) << a.error;
  auto out = parse(a.value.bytes);
  EXPECT_EQ(image_streams(out->pdf), 1);
  EXPECT_EQ(run_tool("qpdf --check {}", a.value.bytes).status, 0);
}

TEST(DuplicateImages, ImagesReencodedAlikeMergeToo) {
  FixturePdf f;
  f.show(f.add_page(), f.image(image_of(1200, 800)));
  f.show(f.add_page(), f.image(image_of(1200, 800)));
  // Different stored bytes (another Flate level), same pixels and dictionary:
  // apart before re-encoding, alike after it.
  QPDFObjectHandle third = f.image(image_of(1200, 800));
  third.replaceStreamData(flate(photo_pixels(1200, 800, 3)) + "\n\n", QPDFObjectHandle::newName("/FlateDecode"),
                          QPDFObjectHandle::newNull());
  f.show(f.add_page(), third);
  const CompressAnswer a = compress_via_bridge(f.bytes(), Level::standard);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value.imagesDownscaled, 3u);  // merging comes after re-encoding
  auto out = parse(a.value.bytes);
  EXPECT_EQ(image_streams(out->pdf), 1);
}

// Images are digested before any reference is rewritten: copies whose
// soft masks are separate (identical) objects still differ in /SMask, so
// only the masks merge; a second run then merges the images.
TEST(DuplicateImages, ImagesWithSeparateIdenticalMasksMergeOnTheSecondRun) {
  FixturePdf f;
  for (int i = 0; i < 2; ++i) {
    QPDFObjectHandle image = f.image(image_of(300, 200));
    image.getDict().replaceKey("/SMask", f.image(image_of(300, 200).space("/DeviceGray", 1).seeded(9)));
    f.show(f.add_page(), image);
  }
  const CompressAnswer first = compress_via_bridge(f.bytes(), Level::lossless);
  ASSERT_TRUE(first.ok) << first.error;
  {
    auto out = parse(first.value.bytes);
    EXPECT_EQ(image_streams(out->pdf), 3);  // two images, one mask
    std::set<QPDFObjGen> masks;
    for (QPDFObjGen id : shown_ids(out->pdf)) {
      masks.insert(out->pdf.getObject(id).getDict().getKey("/SMask").getObjGen());
    }
    EXPECT_EQ(masks.size(), 1u);
  }
  const CompressAnswer second = compress_via_bridge(first.value.bytes, Level::lossless);
  ASSERT_TRUE(second.ok) << second.error;
  auto out = parse(second.value.bytes);
  EXPECT_EQ(image_streams(out->pdf), 2);  // one image, one mask
}

}  // namespace
}  // namespace folvane::test
