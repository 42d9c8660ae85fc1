// The compression run through the bridge: refusals, the rewrite and its
// structure, the answer record, the version and the input coming back.
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstring>
#include <functional>
#include <future>
#include <regex>

#include "harness/core_harness.h"

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// Builds a text document of the given version whose trailer shows no /ID. More lines per page give
// the rewrite more to save.
Bytes text_document(const std::string& version, int pages, int lines_per_page) {
  FixturePdf f(version);
  for (int i = 0; i < pages; ++i) f.append_content(f.add_page(), page_text(lines_per_page));
  Bytes bytes = f.bytes();
  // The fixture writer's fixed /ID goes, so that any /ID seen is the rewrite's.
  const std::string text(bytes.begin(), bytes.end());
  const auto id = text.find("/ID [");
  if (id != std::string::npos) {
    const auto end = text.find(']', id);
    // Overwrites with spaces up to and including the bracket instead of erasing, so that the
    // length and the offsets in the cross-reference table stay right.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(id), bytes.begin() + static_cast<std::ptrdiff_t>(end + 1), ' ');
  }
  return bytes;
}

struct Refusal {
  const char* what;
  // A function, so that each document is built inside its own case, under that case's trace.
  std::function<Bytes()> make;
  const char* error;  // empty: the document is compressed
};

// The last bit of /SigFlags is enough to refuse: 3 and 1 have it set. With 2 it is clear, and the
// document is refused only if a signature dictionary is present as well; such a dictionary without
// a form does not count.
TEST(CompressRun, RefusesEncryptedSignedAndUnreadableDocuments) {
  const char* unreadable = "PDF-fout: verkleinen mislukt: het bestand is geen PDF-document of is te zwaar beschadigd";
  const char* encrypted = "PDF-fout: dit document is beveiligd en kan niet worden verkleind";
  const char* signed_doc =
      "PDF-fout: dit document is digitaal ondertekend: verkleinen zou de handtekening ongeldig maken";
  // Returns a maker for a document with an optional form and an optional loose object; nullptr
  // leaves that part out. The lambda copies the pointers, which stay valid because the callers
  // pass string literals.
  auto with_form = [](const char* form, const char* extra_object) {
    return [=] {
      FixturePdf f;
      f.append_content(f.add_page(), page_text(40));
      if (form) f.pdf().getRoot().replaceKey("/AcroForm", QPDFObjectHandle::parse(&f.pdf(), form));
      if (extra_object) f.object(extra_object);
      return f.bytes();
    };
  };
  const std::vector<Refusal> cases = {
      {"bytes that are no PDF", [] { return Bytes{'g', 'e', 'e', 'n', ' ', 'p', 'd', 'f'}; }, unreadable},
      {"no bytes at all", [] { return Bytes{}; }, unreadable},
      {"encrypted, opens without password",
       [] {
         FixturePdf f;
         f.append_content(f.add_page(), page_text(40));
         return f.encrypted_bytes("");
       },
       encrypted},
      {"encrypted with a user password",
       [] {
         FixturePdf f;
         f.append_content(f.add_page(), page_text(40));
         return f.encrypted_bytes("geheim");
       },
       encrypted},
      {"SigFlags 3", with_form("<< /Fields [] /SigFlags 3 >>", nullptr), signed_doc},
      {"SigFlags 1 in an indirect form",
       [] {
         FixturePdf f;
         f.append_content(f.add_page(), page_text(40));
         f.pdf().getRoot().replaceKey("/AcroForm", f.object("<< /Fields [] /SigFlags 1 >>"));
         return f.bytes();
       },
       signed_doc},
      {"SigFlags 2 and a signature dictionary",
       with_form("<< /Fields [] /SigFlags 2 >>", "<< /Type /Sig /Filter /Adobe.PPKLite >>"), signed_doc},
      {"SigFlags 2 alone", with_form("<< /Fields [] /SigFlags 2 >>", nullptr), ""},
      {"signature dictionary without a form", with_form(nullptr, "<< /Type /Sig /Filter /Adobe.PPKLite >>"), ""},
      {"SigFlags stored as a reference",
       [] {
         FixturePdf f;
         f.append_content(f.add_page(), page_text(40));
         QPDFObjectHandle flags = f.object("3");
         QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] >>");
         form.replaceKey("/SigFlags", flags);
         f.pdf().getRoot().replaceKey("/AcroForm", form);
         return f.bytes();
       },
       ""},
      {"a stream of type Sig does not count",
       [] {
         FixturePdf f;
         f.append_content(f.add_page(), page_text(40));
         f.pdf().getRoot().replaceKey("/AcroForm", QPDFObjectHandle::parse("<< /Fields [] /SigFlags 2 >>"));
         f.stream("<< /Type /Sig >>", "handtekening");
         return f.bytes();
       },
       ""},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const CompressAnswer a = compress_via_bridge(c.make(), Level::lossless);
    // Tests the first character: an empty string marks a document that must be compressed.
    if (*c.error) {
      EXPECT_FALSE(a.ok);
      EXPECT_EQ(a.error, c.error);
    } else {
      EXPECT_TRUE(a.ok) << a.error;
    }
  }
}

// Checks three savings on one document: equal images become one object, an object that nothing
// refers to disappears, and long content gets a filter. Lossless must not scale any image.
TEST(CompressRun, LosslessMergesCopiesDropsUnreferencedAndFlatesContent) {
  FixturePdf f;
  QPDFObjectHandle page1 = f.add_page();
  QPDFObjectHandle page2 = f.add_page();
  const ImageRecipe recipe = image_of(300, 200);
  f.show(page1, f.image(recipe));
  f.show(page2, f.image(recipe));
  f.append_content(page1, page_text(60));
  // The word in this string is searched for in the output below, so it must appear nowhere else in
  // the document.
  f.object("(verweesd object dat niemand noemt)");
  const Bytes input = f.bytes();

  const CompressAnswer a = compress_via_bridge(input, Level::lossless);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value.imagesDownscaled, 0u);
  EXPECT_LT(a.value.newSize, a.value.originalSize);
  auto out = parse(a.value.bytes);
  const std::vector<ShownImage> images = shown_images(out->pdf);
  ASSERT_EQ(images.size(), 2u);
  // Both pages must refer to the same object, not to two equal ones.
  EXPECT_EQ(images[0].id, images[1].id);
  EXPECT_EQ(images[0].filter, "/FlateDecode");
  for (QPDFObjectHandle o : out->pdf.getAllObjects()) {
    EXPECT_EQ(o.unparseResolved().find("verweesd"), std::string::npos);
  }
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(out->pdf).getAllPages();
  QPDFObjectHandle long_content = pages[0].getObjectHandle().getKey("/Contents");
  QPDFObjectHandle short_content = pages[1].getObjectHandle().getKey("/Contents");
  EXPECT_EQ(long_content.getDict().getKey("/Filter").unparse(), "/FlateDecode");
  // A few bytes of content would not pay for the filter entry: left as is.
  EXPECT_FALSE(short_content.getDict().hasKey("/Filter"));
}

// Follows the file as a reader would: from startxref at the end to the offset it names, where a
// cross-reference stream must begin.
TEST(CompressRun, WritesObjectStreamsAndEndsWithACrossReferenceStream) {
  const Bytes input = text_document("1.4", 250, 3);
  const CompressAnswer a = compress_via_bridge(input, Level::lossless);
  ASSERT_TRUE(a.ok) << a.error;
  const Bytes& out = a.value.bytes;
  EXPECT_EQ(run_tool("qpdf --check {}", out).status, 0);
  EXPECT_EQ(pdfinfo_pages(out), 250);

  const std::string text(out.begin(), out.end());
  std::smatch tail;
  // Anchored at the end of the file, so an earlier startxref cannot match; the group captures the
  // offset.
  ASSERT_TRUE(std::regex_search(text, tail, std::regex("startxref\\r?\\n(\\d+)\\r?\\n%%EOF\\r?\\n?$")));
  const std::size_t xref_at = std::stoul(tail[1]);
  // Needed before substr, which throws when the start lies past the end.
  ASSERT_LT(xref_at, text.size());
  // Takes the object's header and dictionary, up to the stream keyword.
  const std::string xref_object = text.substr(xref_at, text.find("stream", xref_at) - xref_at);
  EXPECT_TRUE(std::regex_search(xref_object, std::regex("^\\d+ 0 obj")));
  EXPECT_NE(xref_object.find("/Type /XRef"), std::string::npos);
  // A cross-reference stream takes over the role of the trailer, so the classic keyword must be
  // gone.
  EXPECT_EQ(text.find("\ntrailer"), std::string::npos);

  auto parsed = parse(out);
  // qpdf's writer adds an /ID, which the input did not have.
  EXPECT_TRUE(parsed->pdf.getTrailer().getKey("/ID").isArray());
  int object_streams = 0;
  for (QPDFObjectHandle o : parsed->pdf.getAllObjects()) {
    if (!o.isStream() || !o.getDict().getKey("/Type").isNameAndEquals("/ObjStm")) continue;
    ++object_streams;
    // With at most 100 objects in each, the 252 counted below need at least three streams.
    EXPECT_LE(o.getDict().getKey("/N").getIntValue(), 100);
  }
  EXPECT_GE(object_streams, 3);  // 250 page dictionaries, the catalog and the page tree
}

TEST(CompressRun, RaisesOldVersionsTo15AndKeepsNewerOnes) {
  // Object streams and cross-reference streams came with PDF 1.5, so a lower header would not
  // match the contents; a higher one may stay.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"1.3", "%PDF-1.5"}, {"1.4", "%PDF-1.5"}, {"1.7", "%PDF-1.7"}, {"2.0", "%PDF-2.0"}};
  for (const auto& [version, header] : cases) {
    SCOPED_TRACE(version);
    const CompressAnswer a = compress_via_bridge(text_document(version, 3, 80), Level::lossless);
    ASSERT_TRUE(a.ok) << a.error;
    // If the rewrite were not smaller the input would come back with its old header, and the next
    // check would say nothing about raising the version.
    ASSERT_LT(a.value.newSize, a.value.originalSize);
    EXPECT_EQ(std::string(a.value.bytes.begin(), a.value.bytes.begin() + 8), header);
  }
}

// A rewrite that is not shorter gives back the input itself.
TEST(CompressRun, ReturnsTheInputByteForByteWhenTheRewriteIsNotSmaller) {
  // A file qpdf already packed as tightly as the rewrite would.
  auto compact = [] {
    FixturePdf f;
    f.add_page();
    // The first run packs the file, so a second run at the same settings for text and structure
    // has nothing left to gain.
    auto packed = compress_via_bridge(f.bytes(), Level::lossless);
    return packed.value.bytes;
  };
  // An image that is re-encoded, in a file whose packed XMP metadata the
  // writer stores unpacked: the whole comes out larger.
  auto reencoded_but_larger = [] {
    FixturePdf f;
    f.show(f.add_page(), f.image(image_of(200, 150)));
    // 400000 spaces pack to very little, so storing them unpacked outweighs whatever the image
    // saves.
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + std::string(400000, ' ') + "</x:xmpmeta>";
    QPDFObjectHandle meta = f.stream("<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>",
                                     flate(Bytes(xmp.begin(), xmp.end())));
    meta.setFilterOnWrite(false);  // the fixture keeps it packed
    f.pdf().getRoot().replaceKey("/Metadata", meta);
    return f.bytes();
  };
  const std::vector<std::pair<const char*, std::function<Bytes()>>> cases = {
      {"already compact", compact}, {"re-encoded but larger", reencoded_but_larger}};
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    const Bytes input = make();
    const CompressAnswer a = compress_via_bridge(input, Level::standard);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value.bytes, input);
    // Both sizes describe the input, and no image is reported as scaled, since the rewrite was
    // dropped.
    EXPECT_EQ(a.value.originalSize, input.size());
    EXPECT_EQ(a.value.newSize, input.size());
    EXPECT_EQ(a.value.imagesDownscaled, 0u);
  }
}

// Reads n bytes as a little-endian number, starting with the highest: the bytes 34 12 (hex) give
// 12, then 1234. The caller keeps at + n within b and n at 8 or less.
std::uint64_t le(const Bytes& b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

// Reads the raw payload by hand, so that a mistake shared by the writer and the decoder of the
// record would still show.
TEST(CompressRun, AnswersThePdfCompressedRecordOnTheWire) {
  FixturePdf f;
  f.show(f.add_page(), f.image(image_of(1200, 800)));
  const CompressAnswer a = compress_via_bridge(f.bytes(), Level::standard);
  ASSERT_TRUE(a.ok) << a.error;
  // bytes (u32 length, then the bytes), original_size u64, new_size u64,
  // images_downscaled u32, all little-endian.
  const Bytes& p = a.payload;
  const std::size_t n = le(p, 0, 4);
  // The fixed fields add 24 bytes to the n of the document. With n = 1000 the payload is 1024 long
  // and the numbers start at 1004, 1012 and 1020. Fatal, because the reads below depend on it.
  ASSERT_EQ(p.size(), 4 + n + 8 + 8 + 4);
  EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 4 + n), a.value.bytes);
  EXPECT_EQ(le(p, 4 + n, 8), a.value.originalSize);
  EXPECT_EQ(le(p, 12 + n, 8), n);
  // The 1200 by 800 image is the only one, and the standard level scales it down.
  EXPECT_EQ(le(p, 20 + n, 4), 1u);
}

// Each run has its own parsed document: runs on several workers at once
// answer what they answer alone.
TEST(CompressRun, ParallelRunsAnswerWhatTheyAnswerAlone) {
  std::vector<Bytes> inputs;
  for (std::uint32_t i = 0; i < 6; ++i) {
    FixturePdf f;
    QPDFObjectHandle page = f.add_page();
    // Width and seed differ per document, so an answer that ended up with the wrong run would not
    // compare equal.
    f.show(page, f.image(image_of(900 + 100 * i, 700).seeded(i)));
    f.append_content(page, page_text(50));
    inputs.push_back(f.bytes());
  }
  // Six inputs over the values 0, 1 and 2, so each level is used twice.
  auto level_of = [](std::size_t i) { return static_cast<Level>(i % 3); };
  std::vector<std::int64_t> ports;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // All runs are started before the first wait; waiting inside this loop would make them run one
    // after another.
    ports.push_back(core().dispatch_async(16, CoreHarness::args(inputs[i], level_of(i))));
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    // Replies may finish in any order; the port ties each one to its input.
    const auto together = core().wait_reply(ports[i]);
    ASSERT_TRUE(together);
    const CompressAnswer alone = compress_via_bridge(inputs[i], level_of(i));
    ASSERT_TRUE(alone.ok) << alone.error;
    // Checked before decoding, since only a successful reply carries the record.
    ASSERT_EQ(together->action, 0);
    EXPECT_EQ(together->value<PdfCompressed>(), alone.value);
  }
}

}  // namespace
}  // namespace folvane::test
