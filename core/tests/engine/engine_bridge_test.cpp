// The engine end to end through the core's boundary (the library loaded with
// dlopen, PDFium found in the program folder), as the application drives it.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <thread>

#include "engine/engine_fixtures.h"
#include "engine/page_geometry.h"

namespace folvane::test {
namespace {

using bridge::PdfLock;
using bridge::PdfSignatureState;

// Replies are compared with these texts in full, so a change of wording in the core must be made
// here too.
const char* kNotStarted = "de PDF-engine is nog niet gestart";
const char* kPasswordText = "dit document is beveiligd met een wachtwoord";

// A single zero byte is the whole answer of a successful init. A failed ASSERT leaves only this
// helper, not the test that called it.
void start() {
  const Reply r = init();
  ASSERT_EQ(r.raw, (Bytes{0})) << r.text();
}

// Linux lists each thread of the process as a folder here, with its name in comm. The kernel keeps
// at most 15 characters of a name, so a longer one would never match.
int threads_named(const std::string& name) {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  while (dirent* e = readdir(dir)) {
    // Skips "." and "..", which are no threads.
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string line;
    std::getline(comm, line);
    n += line == name;
  }
  closedir(dir);
  return n;
}

// Asked synchronously, so the answer does not wait for requests queued on the engine; a test that
// wants the state after a close has to drain the engine first.
PdfLock lock_level(u32 doc) { return core().call_sync(kLockLevel, CoreHarness::args(doc)).value<PdfLock>(); }
PdfSignatureState signature_state(u32 doc) {
  return core().call_sync(kSignatureState, CoreHarness::args(doc)).value<PdfSignatureState>();
}

// A request that runs on the engine after everything queued before it.
void drain_engine() { open_bytes(Bytes{'x'}); }

// No init may come before these requests, so this test needs a core that has not been started yet.
TEST(EngineBridge, EveryRequestBeforeInitAnswersNotStarted) {
  const struct {
    const char* what;
    int id;
    Bytes args;
  } cases[] = {
      {"open file", kOpenFile, CoreHarness::args(Str("/tmp/a.pdf"), Opt<Str>{})},
      {"open bytes", kOpenBytes, CoreHarness::args(hello_pdf(), Opt<Str>{})},
      {"render", kRender, CoreHarness::args(u32{1}, u32{0}, u32{10}, u32{10})},
      {"merge", kMerge, CoreHarness::args(List<u32>{1, 2})},
  };
  for (const auto& c : cases) {
    const Reply r = core().call_async(c.id, c.args);
    // Action 1 marks an error, whose text is the message; action 0 marks a value.
    EXPECT_EQ(r.action, 1) << c.what;
    EXPECT_EQ(r.text(), kNotStarted) << c.what;
  }
  // Closing never fails, started or not.
  EXPECT_EQ(core().call_sync(kClose, CoreHarness::args(u32{1})).raw, (Bytes{0}));
}

TEST(EngineBridge, ConcurrentAndRepeatedInitsShareOneEngineThread) {
  std::vector<std::int64_t> ports;
  // All four are sent before the first reply is awaited, so that they can overlap. Waiting inside
  // this loop would test only repeated inits, not concurrent ones.
  for (int i = 0; i < 4; ++i) ports.push_back(core().dispatch_async(kInit, CoreHarness::args(Opt<Str>{})));
  for (auto port : ports) {
    const auto r = core().wait_reply(port);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->raw, (Bytes{0})) << r->text();
  }
  // Counting the threads is what shows that the calls shared one engine: four engines would have
  // given the same four replies.
  EXPECT_EQ(threads_named("pdf-engine"), 1);
  // A later call, even naming a folder without PDFium, succeeds at once.
  EXPECT_EQ(init(Str("/nergens")).raw, (Bytes{0}));
  EXPECT_EQ(threads_named("pdf-engine"), 1);
}

TEST(EngineBridge, OpenFailuresAnswerTheirTexts) {
  start();
  // The two flags are the permissions to modify the document and to fill in its forms. Both are
  // granted here, so only the password stands in the way.
  const Bytes locked = encrypted(hello_pdf(), "geheim", true, true);
  const std::string folder = test_folder();
  const std::string locked_path = write_file("beveiligd.pdf", locked);
  // The requests run while this table is being built; the loop below only compares their replies.
  const struct {
    const char* what;
    Reply reply;
    std::string text;  // the whole text, or its start when `prefix`
    bool prefix;
  } cases[] = {
      {"bytes that are no PDF", open_bytes(Bytes{'h', 'a', 'l', 'l', 'o'}), "PDF-fout: ", true},
      {"empty bytes", open_bytes(Bytes{}), "PDF-fout: ", true},
      {"missing file", open_file(folder + "/weg.pdf"),
       "bestandsfout: " + folder + "/weg.pdf: No such file or directory (os error 2)", false},
      {"a folder", open_file(folder), "bestandsfout: " + folder + ": dit is geen gewoon bestand", false},
      {"protected, no password", open_bytes(locked), kPasswordText, false},
      {"protected, wrong password", open_bytes(locked, Str("fout")), kPasswordText, false},
      {"protected, empty password", open_bytes(locked, Str("")), kPasswordText, false},
      {"protected file, wrong password", open_file(locked_path, Str("fout")), kPasswordText, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.reply.action, 1) << c.what;
    const std::string text = c.reply.text();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. Only the core's own prefix is fixed for these cases, not the detail after it.
    if (c.prefix) EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.what << ": " << text;
    else EXPECT_EQ(text, c.text) << c.what;
  }
  // A wrong password is no reason to give up: the right one opens it.
  EXPECT_EQ(opened(locked, Str("geheim")).pageCount, 1u);
  // The path goes through the same check: refused with the wrong password above, opened with the
  // right one here.
  const Reply from_file = open_file(locked_path, Str("geheim"));
  ASSERT_EQ(from_file.action, 0) << from_file.text();
  EXPECT_EQ(from_file.value<PdfDocumentInfo>().pageCount, 1u);
}

// The literal handles need an engine that has opened nothing before. They run 1, 2, 3 for the
// opens, 4 for the merge and 5 for the last open; closing 2 and 1 frees no number.
TEST(EngineBridge, HandlesCountFromOneAndAreNeverReused) {
  start();
  EXPECT_EQ(opened(hello_pdf()).handle, 1u);
  EXPECT_EQ(opened(hello_pdf()).handle, 2u);
  close(2);
  EXPECT_EQ(opened(hello_pdf()).handle, 3u);
  // Failed opens and merges take no handle.
  EXPECT_EQ(open_bytes(Bytes{'x'}).action, 1);
  EXPECT_EQ(merge({}).action, 1);
  // Handle 2 is closed by now, so the merge names the two that are still open.
  const Reply merged = merge({1, 3});
  ASSERT_EQ(merged.action, 0) << merged.text();
  EXPECT_EQ(merged.value<PdfDocumentInfo>().handle, 4u);
  close(1);
  // The open runs after the close (a render could overtake it).
  EXPECT_EQ(opened(hello_pdf()).handle, 5u);
  // A closed handle gets the same answer as one that was never issued, with the number in the
  // text.
  EXPECT_EQ(render(2, 0, 10, 10).text(), "onbekend document (2)");
  EXPECT_EQ(render(1, 0, 10, 10).text(), "onbekend document (1)");
  // Closing twice, or a handle never issued, is harmless.
  close(2);
  close(99);
  // Handle 3 was never closed, so it must still render after the stray closes.
  EXPECT_EQ(rendered(3, 0, 4, 4).width, 4u);
}

// Sizes are those a reader sees. The second page is 595 by 842 turned by 90 degrees, so its sides
// swap to 842 by 595. The third is cropped from 600 by 400 to the box from (100, 50) to (500,
// 350), which leaves 400 by 300.
TEST(EngineBridge, DocumentInfoHoldsDisplayedSizesTitleAndPdfa) {
  start();
  PdfBuilder b;
  b.page({"", "[0 0 612 792]"});
  b.page({"", "[0 0 595 842]", std::nullopt, 90});
  b.page({"", "[0 0 600 400]", "[100 50 500 350]"});
  // White space on both sides, the escaped tab included, must be gone from the reported title.
  b.info_entries("/Title (  Offerte Jan \\t)");
  const std::string xmp =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description "
      "xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'><pdfaid:part>2</pdfaid:part>"
      "<pdfaid:conformance>B</pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>";
  b.catalog_entries("/Metadata " + ref(b.add_stream("/Type /Metadata /Subtype /XML", xmp)));
  const PdfDocumentInfo info = opened(b.build());
  EXPECT_EQ(info.pageCount, 3u);
  EXPECT_EQ(info.pages, (List<bridge::PdfPageSize>{{612, 792}, {842, 595}, {400, 300}}));
  // The PDF/A label is put together from the part (2) and the conformance (B) in the metadata
  // above.
  EXPECT_EQ(info.title, Opt<Str>("Offerte Jan"));
  EXPECT_EQ(info.pdfa, Opt<Str>("PDF/A-2B"));

  // A document without these entries reports no value, which is not the same as an empty string.
  const PdfDocumentInfo plain = opened(hello_pdf());
  EXPECT_EQ(plain.title, std::nullopt);
  EXPECT_EQ(plain.pdfa, std::nullopt);
}

TEST(EngineBridge, RenderDrawsGlyphsOnWhite) {
  start();
  const u32 doc = opened(hello_pdf()).handle;
  // One pixel per point, so page coordinates can be used as pixel positions once y is counted from
  // the top.
  const PdfRendered image = rendered(doc, 0, 612, 792);
  ASSERT_EQ(image.pixels.size(), 612u * 792u * 4u);
  // The margin above the text is white.
  for (u32 y = 0; y < 40; ++y) {
    for (u32 x = 0; x < 612; ++x) ASSERT_TRUE(is_white(pixel(image, x, y))) << x << "," << y;
  }
  // "Hello" stands between x 72 and about 190, its baseline 92 px from the top.
  int dark = 0;
  for (u32 y = 50; y < 95; ++y) {
    for (u32 x = 70; x < 200; ++x) dark += is_dark(pixel(image, x, y));
  }
  // A threshold rather than an exact count, as the number of dark pixels depends on how the glyph
  // edges are smoothed.
  EXPECT_GT(dark, 400);
  // Right of the text the row is white again.
  for (u32 x = 260; x < 612; ++x) EXPECT_TRUE(is_white(pixel(image, x, 75))) << x;
}

// Pure red tells the channel orders apart: with red and blue swapped it would read as blue. The
// points off the square catch rows stored upside down.
TEST(EngineBridge, RenderPixelsAreRgbaInRowOrder) {
  start();
  const u32 doc = opened(red_square_pdf()).handle;
  // The square (100..300 points from the bottom left) at half scale.
  const PdfRendered image = rendered(doc, 0, 306, 396);
  EXPECT_EQ(image.width, 306u);
  EXPECT_EQ(image.height, 396u);
  // At half scale the square covers x 50 to 150. Its y runs from (792 - 300) / 2 = 246 to (792 -
  // 100) / 2 = 346, so this is its centre and the next pixel lies near its lower left corner.
  EXPECT_EQ(pixel(image, 100, 296), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(image, 60, 340), (Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(is_white(pixel(image, 100, 100))) << "above the square";
  EXPECT_TRUE(is_white(pixel(image, 200, 296))) << "right of the square";
}

TEST(EngineBridge, RenderSizesAndMissingPages) {
  start();
  const u32 doc = opened(red_square_pdf()).handle;
  // A width or height of 0 is raised to 1. One side of 16385 is enough for a refusal, even beside
  // a side of 1. The largest u32 values must be refused as well, not wrap to a small size, and a
  // page number that large must be printed unsigned.
  const struct {
    u32 doc, page, width, height;
    u32 want_width, want_height;
    std::string error;  // prefix of the error, empty for success
  } cases[] = {
      {doc, 0, 0, 0, 1, 1, ""},
      {doc, 0, 0, 7, 1, 7, ""},
      {doc, 0, 7, 0, 7, 1, ""},
      {doc, 0, 16385, 1, 0, 0, "PDF-fout: "},
      {doc, 0, 16384, 16385, 0, 0, "PDF-fout: "},
      {doc, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, "PDF-fout: "},
      {doc, 1, 10, 10, 0, 0, "pagina 1 bestaat niet"},
      {doc, 0xFFFFFFFFu, 10, 10, 0, 0, "pagina 4294967295 bestaat niet"},
      {77, 0, 10, 10, 0, 0, "onbekend document (77)"},
  };
  for (const auto& c : cases) {
    const Reply r = render(c.doc, c.page, c.width, c.height);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " page " +
                             std::to_string(c.page);
    if (c.error.empty()) {
      ASSERT_EQ(r.action, 0) << what << ": " << r.text();
      const auto image = r.value<PdfRendered>();
      EXPECT_EQ(image.width, c.want_width) << what;
      EXPECT_EQ(image.height, c.want_height) << what;
      // Widened before multiplying, so the byte count is not computed in 32 bits.
      EXPECT_EQ(image.pixels.size(), std::size_t{c.want_width} * c.want_height * 4) << what;
    } else {
      EXPECT_EQ(r.action, 1) << what;
      EXPECT_EQ(r.text().rfind(c.error, 0), 0u) << what << ": " << r.text();
    }
  }
  // The engine still serves after refusing.
  EXPECT_EQ(rendered(doc, 0, 3, 3).width, 3u);
}

// Both annotations have an appearance stream of their own, so the note is missing because of its
// subtype and not for want of something to draw.
TEST(EngineBridge, NotesAreLeftOutOfRendersOtherAnnotationsDrawn) {
  start();
  PdfBuilder b;
  const int black = b.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 0 rg 0 0 50 50 re f");
  const int blue = b.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 1 rg 0 0 50 50 re f");
  const int note = b.add("<< /Type /Annot /Subtype /Text /Rect [100 600 150 650] /F 4 /AP << /N " + ref(black) + " >> >>");
  const int square = b.add("<< /Type /Annot /Subtype /Square /Rect [300 600 350 650] /F 4 /AP << /N " + ref(blue) + " >> >>");
  b.page({"", "[0 0 612 792]", std::nullopt, 0, "/Annots [" + ref(note) + " " + ref(square) + "]"});
  const u32 doc = opened(b.build()).handle;
  // The second round checks that leaving out the note once does not change what the same document
  // draws next.
  for (int round = 0; round < 2; ++round) {
    const PdfRendered image = rendered(doc, 0, 612, 792);
    // The note's rectangle spans y 600 to 650, which is 142 to 192 from the top of a page 792
    // high; (125, 167) is its centre, and (325, 167) that of the square.
    EXPECT_TRUE(is_white(pixel(image, 125, 167))) << "the note is not drawn, round " << round;
    EXPECT_EQ(pixel(image, 325, 167), (Rgba{0, 0, 255, 255})) << "the square is drawn, round " << round;
  }
}

// A document with an interactive form gets a form-fill environment; its
// field widgets are drawn.
TEST(EngineBridge, FormFieldsAreDrawn) {
  start();
  PdfBuilder b;
  const int green = b.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 40]", "0 1 0 rg 0 0 100 40 re f");
  // Field and widget are one object here, so the same reference goes into both the form's /Fields
  // and the page's /Annots.
  const int field = b.add("<< /FT /Tx /T (naam) /V (Jan) /Type /Annot /Subtype /Widget /Rect [200 500 300 540] /F 4 "
                          "/AP << /N " + ref(green) + " >> >>");
  b.catalog_entries("/AcroForm << /Fields [" + ref(field) + "] >>");
  b.page({"", "[0 0 612 792]", std::nullopt, 0, "/Annots [" + ref(field) + "]"});
  const u32 doc = opened(b.build()).handle;
  const PdfRendered image = rendered(doc, 0, 612, 792);
  // The rectangle covers x 200 to 300 and, from the top, y 252 to 292. The exact green also shows
  // that no highlight colour is laid over the field.
  EXPECT_EQ(pixel(image, 210, 262), (Rgba{0, 255, 0, 255}));
  EXPECT_TRUE(is_white(pixel(image, 190, 262)));
}

TEST(EngineBridge, MergeTakesPagesInListOrder) {
  start();
  // Each source has its own page size, so the sizes in the merged document tell which source a
  // page came from.
  const u32 a = opened(pages_pdf(1, "", "[0 0 100 200]")).handle;
  const u32 b = opened(pages_pdf(2, "", "[0 0 300 400]")).handle;
  const u32 empty = opened(pages_pdf(0)).handle;
  const struct {
    const char* what;
    List<u32> docs;
    List<bridge::PdfPageSize> pages;  // empty: expect `error`
    std::string error;
  } cases[] = {
      {"a twice", {a, a}, {{100, 200}, {100, 200}}, ""},
      {"a, b, a", {a, b, a}, {{100, 200}, {300, 400}, {300, 400}, {100, 200}}, ""},
      {"an empty source is skipped", {empty, b}, {{300, 400}, {300, 400}}, ""},
      {"no documents", {}, {}, "PDF-fout: de documenten bevatten geen pagina's"},
      {"only empty documents", {empty, empty}, {}, "PDF-fout: de documenten bevatten geen pagina's"},
      {"an unknown handle", {a, 99}, {}, "onbekend document (99)"},
  };
  // The same handles serve all the cases, so a merge that altered a source would also disturb the
  // cases after it.
  for (const auto& c : cases) {
    const Reply r = merge(c.docs);
    if (c.error.empty()) {
      ASSERT_EQ(r.action, 0) << c.what << ": " << r.text();
      const auto info = r.value<PdfDocumentInfo>();
      EXPECT_EQ(info.pages, c.pages) << c.what;
      EXPECT_EQ(info.pageCount, c.pages.size()) << c.what;
      EXPECT_EQ(info.title, std::nullopt) << c.what;
      EXPECT_EQ(lock_level(info.handle), PdfLock::none) << c.what;
      // Rendering the last page shows that the merged document holds real pages up to its end, not
      // just a page count.
      EXPECT_EQ(rendered(info.handle, static_cast<u32>(c.pages.size() - 1), 5, 5).width, 5u) << c.what;
    } else {
      EXPECT_EQ(r.action, 1) << c.what;
      EXPECT_EQ(r.text(), c.error) << c.what;
    }
  }
  // The sources are unchanged.
  EXPECT_EQ(render(a, 1, 5, 5).text(), "pagina 1 bestaat niet");
  // Document b still has its second page, at index 1.
  EXPECT_EQ(rendered(b, 1, 5, 5).height, 5u);
}

// Two locks of different origin: one document is sealed by its signature, the other is limited to
// signing by its encryption permissions. Each has its own text.
TEST(EngineBridge, MergeRefusesLockedSourcesBeforeCreatingAnything) {
  start();
  const u32 plain = opened(hello_pdf()).handle;
  const u32 sealed = opened(signed_pdf()).handle;
  const u32 sign_only = opened(encrypted(hello_pdf(), "", false, true)).handle;
  ASSERT_EQ(lock_level(sealed), PdfLock::sealed);
  ASSERT_EQ(lock_level(sign_only), PdfLock::signOnly);
  EXPECT_EQ(merge({plain, sealed}).text(),
            "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd");
  // Both sources are locked, and the first in the list decides which text is given.
  EXPECT_EQ(merge({sign_only, sealed}).text(),
            "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten");
  // Every source is checked before any is looked up.
  EXPECT_EQ(merge({99, sealed}).text(),
            "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd");
  // The three opens above took handles 1 to 3.
  EXPECT_EQ(opened(hello_pdf()).handle, 4u) << "no handle was used by the refused merges";
}

// The lock level follows from signatures and permissions together: a signature seals the document
// even where the encryption allows changes. The signature is reported as removable only in the
// file that is not encrypted.
TEST(EngineBridge, OpenRegistersLockLevelAndSignatures) {
  start();
  const Bytes plain = hello_pdf();
  const struct {
    const char* what;
    Bytes bytes;
    PdfLock lock;
    std::size_t signatures;
    bool removable, removed;
  } cases[] = {
      {"plain", plain, PdfLock::none, 0, false, false},
      {"signed", signed_pdf(), PdfLock::sealed, 1, true, false},
      {"encrypted, modifying allowed", encrypted(plain, "", true, true), PdfLock::none, 0, false, false},
      {"encrypted, form filling only", encrypted(plain, "", false, true), PdfLock::signOnly, 0, false, false},
      {"encrypted, neither", encrypted(plain, "", false, false), PdfLock::sealed, 0, false, false},
      {"signed and encrypted", encrypted(signed_pdf(), "", true, true), PdfLock::sealed, 1, false, false},
  };
  for (const auto& c : cases) {
    const u32 doc = opened(c.bytes).handle;
    EXPECT_EQ(lock_level(doc), c.lock) << c.what;
    const PdfSignatureState state = signature_state(doc);
    ASSERT_EQ(state.signatures.size(), c.signatures) << c.what;
    EXPECT_EQ(state.removable, c.removable) << c.what;
    EXPECT_EQ(state.removed, c.removed) << c.what;
    // The guard keeps the index valid for the cases without signatures.
    if (c.signatures) EXPECT_EQ(state.signatures[0].reason, Opt<Str>("Goedgekeurd")) << c.what;
    close(doc);
    // The close is only queued. Once this later request has been answered, the close has been
    // handled and the lookups below see its effect.
    drain_engine();
    EXPECT_EQ(lock_level(doc), PdfLock::none) << c.what << ": forgotten at close";
    EXPECT_TRUE(signature_state(doc).signatures.empty()) << c.what << ": forgotten at close";
  }
}

// The application's fractions are in the frame PDFium renders (rotation
// applied); the conversion pair carries them to user space and back.
TEST(EngineBridge, RotatedPagesMapFractionsOntoRenderedPixels) {
  start();
  // The square starts at (150, 250) and is 20 wide and high.
  const engine::PagePoint centre{160, 260};  // of the red square, in user space
  for (int rotate : {0, 90, 180, 270}) {
    PdfBuilder b;
    // The crop box does not start at the origin and is not square, so a forgotten offset or
    // unswapped sides would show.
    b.page({"1 0 0 rg 150 250 20 20 re f 0 0 1 rg 400 80 60 30 re f", "[0 0 600 400]", "[100 50 500 350]", rotate});
    const PdfDocumentInfo info = opened(b.build());
    // The crop box is given by two corners, (100, 50) and (500, 350), but PageBox takes a corner
    // with a width and height, hence 400 and 300. The rotation is passed in quarter turns, 0 to 3.
    const engine::PageFrame frame(engine::PageBox{100, 50, 400, 300}, rotate / 90);
    ASSERT_EQ(info.pages[0].width, frame.display_width()) << rotate;
    ASSERT_EQ(info.pages[0].height, frame.display_height()) << rotate;
    // One pixel per point. At 90 and 270 degrees the sides swap, which makes the image 300 wide
    // and 400 high.
    const u32 w = static_cast<u32>(frame.display_width()), h = static_cast<u32>(frame.display_height());
    const PdfRendered image = rendered(info.handle, 0, w, h);

    // Point → fraction lands on the square's pixels.
    const engine::Fraction f = frame.to_fraction(centre);
    EXPECT_EQ(pixel(image, static_cast<u32>(f.x * w), static_cast<u32>(f.y * h)), (Rgba{255, 0, 0, 255}))
        << "rotate " << rotate;

    // The pixel the user points at → fraction → point lies in the square.
    double sx = 0, sy = 0, n = 0;
    for (u32 y = 0; y < h; ++y) {
      for (u32 x = 0; x < w; ++x) {
        // Sums the centres of the red pixels, hence the half; divided by n they give the middle of
        // the square as drawn.
        if (pixel(image, x, y) == Rgba{255, 0, 0, 255}) sx += x + 0.5, sy += y + 0.5, ++n;
      }
    }
    // The square covers about 20 × 20 = 400 pixels. The margin allows for blended edge pixels, and
    // the check also rules out dividing by zero below.
    ASSERT_GT(n, 300) << rotate;
    const engine::PagePoint p = frame.to_point(engine::Fraction{static_cast<float>(sx / n / w),
                                                                static_cast<float>(sy / n / h)});
    // One point of slack, since the middle is measured from whole pixels.
    EXPECT_NEAR(p.x, centre.x, 1.0) << "rotate " << rotate;
    EXPECT_NEAR(p.y, centre.y, 1.0) << "rotate " << rotate;
  }
}

}  // namespace
}  // namespace folvane::test
