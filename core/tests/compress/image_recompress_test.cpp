// Image recompression through the bridge: sizes, the images that are never
// touched, masks, and opaque soft masks.
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// For recipes that need nothing from the file they end up in.
Bytes one_image_document(const char* box, const ImageRecipe& recipe) {
  FixturePdf f;
  f.show(f.add_page(box), f.image(recipe));
  return f.bytes();
}

// The recipe is made from the same file that then holds the image, so it can name objects of that
// file, as the ICC case does with its colour space.
Bytes one_image_document(const char* box, const std::function<ImageRecipe(FixturePdf&)>& recipe) {
  FixturePdf f;
  f.show(f.add_page(box), f.image(recipe(f)));
  return f.bytes();
}

using MakeRecipe = std::function<ImageRecipe(FixturePdf&)>;
// Wraps a ready recipe as a function that ignores the file, so that fixed and file-bound cases fit
// in one table. The recipe is copied into the lambda and outlives the parameter.
MakeRecipe fixed(ImageRecipe recipe) {
  return [recipe](FixturePdf&) { return recipe; };
}

struct SizeCase {
  const char* what;
  const char* box;
  MakeRecipe image;
  Level level;
  // These are the exact sides expected, also where the image keeps its size.
  std::uint32_t width, height;  // of the JPEG written
};

TEST(ImageRecompress, ShrinksLargeImagesToTheTargetAsJpeg) {
  // The longer side becomes the target and the shorter one follows in proportion, to the nearest
  // whole pixel: 2000 * 1754 / 3000 = 1169.3 gives 1169, 1000 * 1755 / 1756 = 999.4 gives 999, and
  // 3000 * 1754 / 4000 = 1315.5 gives 1316. Images already within the target keep their sides. The
  // last case has 128 * 128 = 16384 bytes, the smallest stored size that is still re-encoded.
  const std::vector<SizeCase> cases = {
      {"3000 x 2000 Flate RGB on A4", kA4, fixed(image_of(3000, 2000)), Level::standard, 1754, 1169},
      {"3000 x 2000 with the target 1755", kA4Rounded, fixed(image_of(3000, 2000)), Level::standard, 1755, 1170},
      {"1756 x 1000 with the target 1755", kA4Rounded, fixed(image_of(1756, 1000)), Level::standard, 1755, 999},
      {"3000 x 2000 at strong", kA4, fixed(image_of(3000, 2000)), Level::strong, 1170, 780},
      {"a fitting Flate image is re-encoded at its size", kA4, fixed(image_of(1200, 800)), Level::standard, 1200,
       800},
      {"4000 x 3000 JPEG", kA4, fixed(image_of(4000, 3000).as(Stored::dct)), Level::standard, 1754, 1316},
      {"greyscale", kA4, fixed(image_of(2000, 1000).space("/DeviceGray", 1)), Level::standard, 1754, 877},
      {"ICC based with three components", kA4,
       [](FixturePdf& f) { return image_of(1000, 800).space(f.icc_space(3), 3); }, Level::standard, 1000, 800},
      {"unfiltered, 16384 stored bytes", kA4, fixed(image_of(128, 128).space("/DeviceGray", 1).as(Stored::none)),
       Level::standard, 128, 128},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes input = one_image_document(c.box, c.image);
    const CompressAnswer a = compress_via_bridge(input, c.level);
    ASSERT_TRUE(a.ok) << a.error;
    // The counter covers re-encoding as such: the 1200 x 800 case keeps its sides and still counts
    // as one.
    EXPECT_EQ(a.value.imagesDownscaled, 1u);
    const auto listed = pdfimages_list(a.value.bytes);
    // Stops the case here if the count is off, as the checks below index the first entry.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].enc, "jpeg");
    EXPECT_EQ(listed[0].width, c.width);
    EXPECT_EQ(listed[0].height, c.height);
    // qpdf exits with 0 only if it finds neither errors nor warnings, so this also rules out a
    // file that had to be repaired.
    EXPECT_EQ(run_tool("qpdf --check {}", a.value.bytes).status, 0);
  }
}

// The image as stored in the input and in the output: same filter, same
// size, same bytes.
void expect_untouched(const Bytes& input, const Bytes& output) {
  // Images are paired by the order in which they are shown, so both files must show the same
  // number, which is asserted before the loop indexes `after`.
  auto in = parse(input), out = parse(output);
  const auto before = shown_images(in->pdf), after = shown_images(out->pdf);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].filter, before[i].filter);
    EXPECT_EQ(after[i].width, before[i].width);
    EXPECT_EQ(after[i].height, before[i].height);
    EXPECT_TRUE(after[i].raw == before[i].raw) << "image " << i << " was rewritten";
  }
}

// Holds a function that makes the image itself instead of a recipe, because some cases need a
// hand-made stream or a second object in the same file.
struct UntouchedCase {
  const char* what;
  std::function<QPDFObjectHandle(FixturePdf&)> image;
};

// These two convert between the text form used for streams and JPEG data and the byte form used
// for samples. Lengths come from the iterators, so zero bytes survive.
std::string as_string(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes as_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A JPEG `width` x 1200 with `components` components.
std::string jpeg_of(std::uint32_t width, int components) {
  // The height is the 1200 that rgb_stored declares, so a case can be wrong in its width or its
  // components alone.
  return jpeg(photo_pixels(width, 1200, components), width, 1200, components);
}

// An image stream that declares 1800 x 1200 RGB, with the given /Filter
// (PDF syntax) and stored bytes.
std::function<QPDFObjectHandle(FixturePdf&)> rgb_stored(const std::string& filter, const std::string& data) {
  // Filter and data are captured by copy, since the function runs long after the arguments are
  // gone. The filter is inserted unquoted, which lets a case pass an array or, with "5", a number.
  return [=](FixturePdf& f) {
    return f.stream("<< /Subtype /Image /Width 1800 /Height 1200 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                    "/Filter " + filter + " >>",
                    data);
  };
}

TEST(ImageRecompress, LeavesImagesItMustNotOrCannotReencode) {
  // Every one of these but the small JPEG is larger than the target (1754),
  // so only the rule named keeps it as it is.
  auto recipe = [] { return image_of(1800, 1200); };
  // Turns a recipe into the kind of function the table holds, for cases that need nothing else
  // from the file.
  auto plain = [](ImageRecipe s) { return [s](FixturePdf& f) { return f.image(s); }; };
  // 256 colours of three bytes, two hex digits each: 1536 digits, as many as an index limit of 255
  // calls for.
  const std::string palette = "<" + std::string(256 * 6, 'A') + ">";
  // Several cases miss by the smallest step: the JPEG is 1799 pixels wide against 1800 declared,
  // and the short Flate data lacks one row of 5400 bytes out of 6480000. The small JPEG stays
  // because it already fits, while a Flate image of the same 1200 x 800 is re-encoded in the test
  // above.
  const std::vector<UntouchedCase> cases = {
      {"CMYK", plain(recipe().space("/DeviceCMYK", 4))},
      {"indexed", plain(recipe().space("[/Indexed /DeviceRGB 255 " + palette + "]", 1))},
      {"1 bit", plain(recipe().space("/DeviceGray", 1).bpc(1))},
      {"16 bit", plain(recipe().bpc(16))},
      {"a stencil mask", plain(recipe().space("/DeviceGray", 1).with("/ImageMask true"))},
      {"a Decode array", plain(recipe().with("/Decode [1 0 1 0 1 0]"))},
      {"a colour-key Mask array", plain(recipe().with("/Mask [0 10 0 10 0 10]"))},
      {"SMaskInData", plain(recipe().with("/SMaskInData 1"))},
      {"ICC based with four components",
       [recipe](FixturePdf& f) { return f.image(recipe().space(f.icc_space(4), 4)); }},
      {"no colour space", plain(recipe().space("", 3))},
      {"CMYK JPEG", plain(recipe().space("/DeviceCMYK", 4).as(Stored::dct))},
      {"a small JPEG", plain(image_of(1200, 800).as(Stored::dct))},
      {"DCT inside a filter chain", rgb_stored("[/FlateDecode /DCTDecode]", flate(as_bytes(jpeg_of(1800, 3))))},
      {"a filter that is no name", rgb_stored("5", as_string(photo_pixels(1800, 1200, 3)))},
      {"a JPEG whose size disagrees with its dictionary", rgb_stored("/DCTDecode", jpeg_of(1799, 3))},
      {"a grey JPEG declared RGB", rgb_stored("/DCTDecode", jpeg_of(1800, 1))},
      {"Flate data shorter than the image", rgb_stored("/FlateDecode", flate(photo_pixels(1800, 1199, 3)))},
      {"a JPEG whose colours are stored untransformed",
       plain(recipe().as(Stored::dct).with("/DecodeParms << /ColorTransform 0 >>"))},
      {"a soft mask with Matte, which must keep the image's size",
       [recipe](FixturePdf& f) {
         // The mask must be in the file first: unparse on an indirect object gives its reference,
         // such as "4 0 R", and that text goes into the image's dictionary.
         QPDFObjectHandle mask = f.image(recipe().space("/DeviceGray", 1).seeded(3).with("/Matte [0 0 0]"));
         return f.image(recipe().with("/SMask " + mask.unparse()));
       }},
  };
  for (const UntouchedCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixturePdf f;
    f.show(f.add_page(), c.image(f));
    const Bytes input = f.bytes();
    const CompressAnswer a = compress_via_bridge(input, Level::standard);
    ASSERT_TRUE(a.ok) << a.error;
    // The count alone would miss a stream rewritten without being counted, so the stored bytes are
    // compared as well.
    EXPECT_EQ(a.value.imagesDownscaled, 0u);
    expect_untouched(input, a.value.bytes);
  }
}

TEST(ImageRecompress, NeverTouchesImagesStoredInFewerThan16384Bytes) {
  // 127 x 129 grey samples, unfiltered: 16383 bytes.
  const Bytes input = one_image_document(kA4, image_of(127, 129).space("/DeviceGray", 1).as(Stored::none));
  // Run at strong, the level with the smaller target of the two used for re-encoding here. The
  // image is one byte short of the 128 x 128 case that does get re-encoded.
  const CompressAnswer a = compress_via_bridge(input, Level::strong);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value.imagesDownscaled, 0u);
  auto out = parse(a.value.bytes);
  const auto images = shown_images(out->pdf);
  ASSERT_EQ(images.size(), 1u);
  // Rules out a JPEG only: the samples came in unfiltered, and packing them without loss is left
  // open.
  EXPECT_NE(images[0].filter, "/DCTDecode");
}

// The mask object an image names, in a parsed file.
QPDFObjectHandle mask_of(QPDF& pdf, const char* key) {
  // Takes the first image that has the key, page by page, and gives null if there is none, so
  // callers check the result before using it. The handle belongs to `pdf`, which must stay alive
  // as long as the result is used.
  for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    for (auto& [name, image] : page.getImages()) {
      if (image.getDict().hasKey(key)) return image.getDict().getKey(key);
    }
  }
  return QPDFObjectHandle::newNull();
}

TEST(ImageRecompress, NeverReencodesMasksOfOtherImages) {
  // /SMask and /Mask are separate ways to name a mask, and both have to protect the object they
  // point to.
  for (const char* key : {"/SMask", "/Mask"}) {
    SCOPED_TRACE(key);
    FixturePdf f;
    // At 1800 pixels this mask is over the target of 1754, and as an ordinary grey image it would
    // be re-encoded.
    QPDFObjectHandle mask = f.image(image_of(1800, 1200).space("/DeviceGray", 1).seeded(7));
    QPDFObjectHandle image = f.image(image_of(1800, 1200));
    image.getDict().replaceKey(key, mask);
    f.show(f.add_page(), image);
    const CompressAnswer a = compress_via_bridge(f.bytes(), Level::standard);
    ASSERT_TRUE(a.ok) << a.error;
    // One, not two: the image itself is re-encoded and its mask is not. The filter and width below
    // confirm that the mask kept its form.
    EXPECT_EQ(a.value.imagesDownscaled, 1u);
    auto out = parse(a.value.bytes);
    QPDFObjectHandle written = mask_of(out->pdf, key);
    ASSERT_TRUE(written.isStream());
    EXPECT_EQ(written.getDict().getKey("/Filter").unparse(), "/FlateDecode");
    EXPECT_EQ(written.getDict().getKey("/Width").getIntValue(), 1800);
  }
}

// Each case but the first departs from a plain opaque 8-bit mask in one respect, which must be
// enough to keep it.
struct MaskCase {
  const char* what;
  std::string extra;  // dictionary entries of the mask
  int odd_sample;     // a sample other than 255 at this index, or -1
  bool dropped;
};

TEST(ImageRecompress, DropsFullyOpaqueSoftMasksAtEveryLevel) {
  const std::vector<MaskCase> cases = {
      {"every sample 255", "", -1, true},
      {"one sample 254", "", 5000, false},
      {"a Matte entry", "/Matte [0 0 0]", -1, false},
      {"a Decode entry", "/Decode [0 1]", -1, false},
      {"1 bit per sample", "", -1, false},
  };
  for (const MaskCase& c : cases) {
    for (Level level : {Level::lossless, Level::standard}) {
      SCOPED_TRACE(std::string(c.what) + (level == Level::lossless ? " lossless" : " standard"));
      FixturePdf f;
      // The case is recognised by its label, so the text here and in the table must stay the same;
      // otherwise it would be built with 8 bits and be dropped as opaque.
      const int bits = std::string(c.what) == "1 bit per sample" ? 1 : 8;
      // 20000 bytes at 8 bits, 2500 at 1 bit. A row of 200 one-bit samples fills exactly 25 bytes,
      // so there is no padding, and 255 sets every sample to 1.
      Bytes samples(200 * 100 * bits / 8, 255);
      // Index 5000 is the first sample of row 25. A value one below opaque shows that the mask is
      // judged on every sample without tolerance, and not by its first ones alone.
      if (c.odd_sample >= 0) samples[c.odd_sample] = 254;
      QPDFObjectHandle mask = f.stream("<< /Subtype /Image /Width 200 /Height 100 /ColorSpace /DeviceGray "
                                       "/BitsPerComponent " + std::to_string(bits) + " /Filter /FlateDecode " +
                                           c.extra + " >>",
                                       flate(samples));
      QPDFObjectHandle image = f.image(image_of(200, 100));
      image.getDict().replaceKey("/SMask", mask);
      f.show(f.add_page(), image);
      const CompressAnswer a = compress_via_bridge(f.bytes(), level);
      ASSERT_TRUE(a.ok) << a.error;
      auto out = parse(a.value.bytes);
      const auto images = shown_images(out->pdf);
      ASSERT_EQ(images.size(), 1u);
      // Both sides are "the mask is gone", so the same check serves dropped and kept cases.
      EXPECT_EQ(!images[0].has_smask, c.dropped);
    }
  }
}

// Masks are collected after the opaque ones were dropped: a dropped mask
// that a page also shows is an ordinary image then.
TEST(ImageRecompress, ADroppedMaskIsNoLongerProtected) {
  FixturePdf f;
  QPDFObjectHandle page = f.add_page();
  // Fully opaque, so the image's reference to it is dropped, and 16384 bytes unfiltered, just
  // enough to be re-encoded once it counts as an image of its own.
  QPDFObjectHandle mask = f.image(image_of(128, 128).space("/DeviceGray", 1).as(Stored::none).filled(255));
  QPDFObjectHandle image = f.image(image_of(300, 200));
  image.getDict().replaceKey("/SMask", mask);
  f.show(page, image);
  // Shown after the image, so it is the second entry in the list checked below.
  f.show(page, mask);
  const CompressAnswer a = compress_via_bridge(f.bytes(), Level::standard);
  ASSERT_TRUE(a.ok) << a.error;
  auto out = parse(a.value.bytes);
  const auto images = shown_images(out->pdf);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_FALSE(images[0].has_smask);
  EXPECT_EQ(images[1].filter, "/DCTDecode");
  // Both the image and the former mask. Had the masks been collected before the drop, the second
  // would be protected: the count would be 1 and its filter not /DCTDecode.
  EXPECT_EQ(a.value.imagesDownscaled, 2u);
}

}  // namespace
}  // namespace folvane::test
