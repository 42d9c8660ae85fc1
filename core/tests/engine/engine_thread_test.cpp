// The engine thread inside this process (the core linked statically, PDFium
// from the program folder): command order, jobs, document replacement, the
// lock probe and per-page details that the boundary does not show.
//
// Never mixed with the boundary tests in one process: both engines would
// share one PDFium.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>

#include "engine/engine_fixtures.h"
#include "engine/engine_loop.h"
#include "engine/engine_requests.h"
#include "engine/page_geometry.h"
#include "lock/lock_registry.h"

namespace folvane::test {
namespace {

using engine::EngineCommand;
using engine::EngineDoc;
using engine::Pdfium;
using engine::Result;
using bridge::PdfLock;
using bridge::Unit;

// A failed assertion here ends only this function, not the calling test.
// RequestsBeforeStartAnswerNotStarted counts on a process in which nothing has called this yet.
void start() {
  auto r = engine::start_engine(Str(FOLVANE_DIST_DIR));
  ASSERT_TRUE(r.has_value()) << r.error().message();
}

// Waits for the engine's answer, so it must not be called while an EngineGate is held: the open
// would queue behind the gate and never return. A failed open is reported and gives handle 0.
u32 open_doc(const Bytes& bytes) {
  auto r = engine::request_open_bytes(bytes, std::nullopt);
  EXPECT_TRUE(r.has_value()) << r.error().message();
  return r.has_value() ? r.value().handle : 0;
}

// Holds the engine in a job until released, so that commands sent meanwhile
// wait in its queue together.
class EngineGate {
 public:
  // Returns only once the engine thread is inside the job. Without that wait the engine could take
  // the first commands one by one as they arrive, and the tests of queue order would depend on
  // timing.
  EngineGate() {
    std::promise<void> entered;
    auto in = entered.get_future();
    // The job gets its own copy of the shared future, so it holds no reference to the gate itself.
    auto released = release_.get_future().share();
    engine::send_command(EngineCommand(engine::RunJob{
        0, engine::make_job([entered = std::move(entered), released](EngineDoc*, const Pdfium&) mutable {
          entered.set_value();
          released.wait();
        })}));
    in.wait();
  }
  // May be called once per gate; a second set_value on the same promise throws.
  void release() { release_.set_value(); }

 private:
  // If a test leaves early without calling release, destroying this promise also makes the future
  // ready, so the engine thread does not stay blocked.
  std::promise<void> release_;
};

// Sends the command that make builds around a fresh reply and returns the future of its answer
// without waiting for it. This lets a test line up several commands behind a gate, which the
// blocking request functions cannot do.
template <class T>
std::future<Result<T>> send(auto make) {
  engine::Reply<T> reply;
  // The future has to be taken before the reply is moved into the command.
  auto answer = reply.get_future();
  EXPECT_FALSE(engine::send_command(make(std::move(reply))).has_value());
  return answer;
}

// Asks for page 0 at 8 by 8 pixels; the callers look only at whether the render succeeds.
std::future<Result<engine::RenderedFrame>> send_render(u32 doc) {
  return send<engine::RenderedFrame>(
      [&](auto reply) { return EngineCommand(engine::RenderPage{doc, 0, 8, 8, std::move(reply)}); });
}

// Exercises the choice of the next command on a plain queue, without an engine thread, so the
// empty replies are never answered.
TEST(EngineLoop, OldestRenderFirstThenArrivalOrder) {
  std::deque<EngineCommand> queue;
  queue.emplace_back(engine::OpenFile{"a.pdf", std::nullopt, {}});
  queue.emplace_back(engine::RenderPage{1, 1, 8, 8, {}});
  queue.emplace_back(engine::Merge{{1}, {}});
  queue.emplace_back(engine::RenderPage{1, 2, 8, 8, {}});
  std::vector<std::string> order;
  while (!queue.empty()) {
    // The picks are index 1 (R1), then index 2 of the remaining OpenFile, Merge, R2, and then
    // index 0 twice for the two commands left in arrival order.
    const auto at = queue.begin() + static_cast<std::ptrdiff_t>(engine::next_command_index(queue));
    if (auto* r = std::get_if<engine::RenderPage>(&*at)) order.push_back("R" + std::to_string(r->page));
    else if (std::holds_alternative<engine::OpenFile>(*at)) order.push_back("OpenFile");
    else order.push_back("Merge");
    queue.erase(at);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"R1", "R2", "OpenFile", "Merge"}));
}

// OpenFile, R1, Merge, R2 waiting together: R2 renders the document the
// OpenFile will create and finds nothing (it ran first), the Merge of that
// document succeeds (it ran after).
TEST(EngineThread, WaitingRendersOvertakeOtherCommands) {
  start();
  const u32 first = open_doc(hello_pdf());
  const std::string path = write_file("later.pdf", red_square_pdf());
  // The first document is opened before the gate closes, because open_doc waits for an answer.
  EngineGate gate;
  // Handles count up by one, so this open will produce first + 1, the number that the Merge and R2
  // below already use.
  auto open = send<bridge::PdfDocumentInfo>(
      [&](auto reply) { return EngineCommand(engine::OpenFile{path, std::nullopt, std::move(reply)}); });
  auto r1 = send_render(first);
  auto merged = send<bridge::PdfDocumentInfo>(
      [&](auto reply) { return EngineCommand(engine::Merge{{first + 1}, std::move(reply)}); });
  auto r2 = send_render(first + 1);
  // The answers can be collected only from here on; a get before the release would wait forever.
  gate.release();

  EXPECT_TRUE(r1.get().has_value());
  const auto r2_result = r2.get();
  ASSERT_FALSE(r2_result.has_value());
  EXPECT_EQ(r2_result.error().message(), "onbekend document (" + std::to_string(first + 1) + ")");
  auto opened = open.get();
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  // The render that failed on this number did not use it up.
  EXPECT_EQ(opened.value().handle, first + 1);
  auto merge_result = merged.get();
  ASSERT_TRUE(merge_result.has_value()) << merge_result.error().message();
  EXPECT_EQ(merge_result.value().handle, first + 2);
}

TEST(EngineThread, RenderQueuedWithACloseRunsFirst) {
  start();
  const u32 doc = open_doc(hello_pdf());
  EngineGate gate;
  // Only queues the close and returns; if it waited for the engine, the test would hang at the
  // gate.
  engine::close_document(doc);
  auto before = send_render(doc);
  gate.release();
  EXPECT_TRUE(before.get().has_value()) << "a waiting render overtakes the close";
  // A later render could still overtake the close; other work runs after it.
  auto after = engine::with_document(doc, [](EngineDoc&, const Pdfium&) -> Result<Unit> { return Unit{}; });
  ASSERT_FALSE(after.has_value());
  EXPECT_EQ(after.error().message(), "onbekend document (" + std::to_string(doc) + ")");
}

// Work queued before a close still sees what the core keeps for the
// document; the close forgets it in its turn on the engine thread.
TEST(EngineThread, CloseForgetsPerDocumentStateInCommandOrder) {
  // The signed document gives the core something to keep per handle: a sealed lock level and a
  // signature list.
  start();
  const u32 doc = open_doc(signed_pdf());
  ASSERT_EQ(lock::lock_level(doc), PdfLock::sealed);
  EngineGate gate;
  // A save-like job queued before the close reads what is kept for the document.
  std::promise<std::optional<PdfLock>> seen;
  auto seen_level = seen.get_future();
  engine::send_command(EngineCommand(engine::RunJob{
      doc, engine::make_job([&](EngineDoc* d, const Pdfium&) {
        // Seeing sealed here proves two things at once: the document was still open, since a null
        // pointer would give nothing, and its lock level was still kept.
        seen.set_value(d ? std::optional<PdfLock>(lock::lock_level(doc)) : std::nullopt);
      })}));
  engine::close_document(doc);
  EXPECT_EQ(lock::lock_level(doc), PdfLock::sealed) << "nothing is forgotten before the engine runs the close";
  gate.release();
  EXPECT_EQ(seen_level.get(), PdfLock::sealed);
  ASSERT_FALSE(engine::request_open_bytes(Bytes{'x'}, std::nullopt).has_value());  // runs after the close
  // A forgotten handle reads as none with an empty signature list, not as an error.
  EXPECT_EQ(lock::lock_level(doc), PdfLock::none);
  EXPECT_TRUE(lock::signature_state(doc).signatures.empty());
}

TEST(EngineThread, JobsAnswerForThemselves) {
  start();
  // Two pages, numbered 0 and 1, so page 2 in the cases below is the first one missing.
  const u32 doc = open_doc(pages_pdf(2));
  auto count = engine::with_document(doc, [](EngineDoc& d, const Pdfium& api) -> Result<u32> {
    return static_cast<u32>(api.FPDF_GetPageCount(d.document()));
  });
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count.value(), 2u);

  // run_job leaves an unknown handle to the job and passes null, whereas with_document and
  // with_page answer with an error themselves, as the first two cases below show.
  auto null_doc = engine::run_job(999, [](EngineDoc* d, const Pdfium&) -> Result<bool> { return d == nullptr; });
  EXPECT_TRUE(null_doc.has_value() && null_doc.value()) << "an unknown handle hands the job nothing";

  // The results are computed while the table is built, so all four jobs have run before the first
  // check. An exception thrown inside a job comes back as an error text and does not end the
  // engine thread.
  const struct {
    const char* what;
    Result<Unit> result;
    std::string text;
  } cases[] = {
      {"unknown document", engine::with_document(7, [](EngineDoc&, const Pdfium&) -> Result<Unit> { return Unit{}; }),
       "onbekend document (7)"},
      {"missing page",
       engine::with_page(doc, 2, [](EngineDoc&, engine::LoadedPage&, const Pdfium&) -> Result<Unit> { return Unit{}; }),
       "pagina 2 bestaat niet"},
      {"failing job",
       engine::with_document(doc, [](EngineDoc&, const Pdfium&) -> Result<Unit> { return engine::EngineError::pdf("kapot"); }),
       "PDF-fout: kapot"},
      {"throwing job",
       engine::with_document(doc, [](EngineDoc&, const Pdfium&) -> Result<Unit> { throw std::runtime_error("boem"); }),
       "PDF-engine: interne fout: boem"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result.has_value()) << c.what;
    EXPECT_EQ(c.result.error().message(), c.text) << c.what;
  }
  // The engine goes on after a failing job.
  EXPECT_TRUE(engine::request_render(doc, 1, 4, 4).has_value());
}

// Leaves out start on purpose: both requests must come back with an error at once instead of
// waiting for a thread that does not exist.
TEST(EngineThread, RequestsBeforeStartAnswerNotStarted) {
  auto r = engine::run_job(1, [](EngineDoc*, const Pdfium&) -> Result<Unit> { return Unit{}; });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "de PDF-engine is nog niet gestart");
  EXPECT_EQ(engine::request_inspect_lock(hello_pdf()).error().message(), "de PDF-engine is nog niet gestart");
  engine::close_document(1);  // harmless
}

TEST(EngineThread, RunsOnPdfEngineWithALargeStack) {
  start();
  // The job runs on the engine thread, so pthread_self inside it names that thread and not the
  // test's. The handle is 0 because no document is needed.
  auto r = engine::run_job(0, [](EngineDoc*, const Pdfium&) -> Result<std::pair<std::string, std::size_t>> {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    pthread_attr_t attr;
    std::size_t stack = 0;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    // pthread_getattr_np may allocate inside attr, which this gives back.
    pthread_attr_destroy(&attr);
    return std::make_pair(std::string(name), stack);
  });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r.value().first, "pdf-engine");
  // 8 << 20 is 8,388,608 bytes, or 8 MiB.
  EXPECT_GE(r.value().second, std::size_t{8} << 20);
}

TEST(EngineThread, RenderLeavesNoteFlagsAsTheyWere) {
  start();
  PdfBuilder b;
  // One black appearance shared by all four notes, which also share one rectangle, so a single
  // pixel shows whether any of them was drawn.
  const int ap = b.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 0 rg 0 0 50 50 re f");
  std::string annots;
  // In annotation flags 2 means hidden and 4 means print, so these are a printing note, a hidden
  // printing one, one without the entry, which reads as 0, and a hidden one.
  for (const char* flags : {"/F 4", "/F 6", "", "/F 2"}) {
    annots += ref(b.add(std::string("<< /Type /Annot /Subtype /Text /Rect [100 600 150 650] ") + flags +
                        " /AP << /N " + ref(ap) + " >> >>")) + " ";
  }
  b.page({"", "[0 0 612 792]", std::nullopt, 0, "/Annots [" + annots + "]"});
  const u32 doc = open_doc(b.build());
  // Reads the flags through PDFium in page order. It is called before and after the render, so a
  // flag changed for drawing and not put back would show up as a difference.
  const auto flags = [&] {
    return engine::with_page(doc, 0, [](EngineDoc&, engine::LoadedPage& page, const Pdfium& api) -> Result<std::vector<int>> {
      std::vector<int> out;
      for (int i = 0; i < api.FPDFPage_GetAnnotCount(page.get()); ++i) {
        // Closes the annotation at the end of each round, before the page goes away.
        pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(page.get(), i));
        out.push_back(api.FPDFAnnot_GetFlags(annot.get()));
      }
      return out;
    });
  };
  auto before = flags();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before.value(), (std::vector<int>{4, 6, 0, 2}));
  // At 612 by 792 one pixel is one point, so the pixel (125, 167) checked below lies at (125, 625)
  // in page space, the middle of the notes' rectangle.
  auto image = engine::request_render(doc, 0, 612, 792);
  ASSERT_TRUE(image.has_value());
  const auto pixels = image.value().pixels();
  const PdfRendered record{image.value().width(), image.value().height(), Bytes(pixels.begin(), pixels.end())};
  EXPECT_TRUE(is_white(pixel(record, 125, 167))) << "no note is drawn";
  auto after = flags();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after.value(), before.value());
}

TEST(EngineThread, PageBoxOfLoadedPages) {
  start();
  // The recipes give content, media box, crop box and rotation in degrees. The expected box is
  // left, bottom, width and height, so a crop box [100 50 500 350] becomes {100, 50, 400, 300}.
  // Rotation is expected in quarter turns: 270 gives 3. A crop box that reaches beyond the media
  // box is not clipped to it.
  const struct {
    const char* what;
    PageRecipe page;
    engine::PageBox box;
    int rotation;
  } cases[] = {
      {"crop box written upside down", {"", "[0 0 700 900]", "[612 792 0 0]"}, {0, 0, 612, 792}, 0},
      {"media box only", {"", "[0 0 595 842]"}, {0, 0, 595, 842}, 0},
      {"crop box of zero width: the media box PDFium lays the page out in", {"", "[0 0 595 842]", "[10 10 10 500]"},
       {0, 0, 595, 842}, 0},
      {"crop box and media box without area: PDFium's page size", {"", "[0 0 0 0]", "[0 0 0 0]"}, {0, 0, 612, 792}, 0},
      {"crop box away from the origin", {"", "[0 0 600 400]", "[100 50 500 350]"}, {100, 50, 400, 300}, 0},
      {"crop box beyond the media box", {"", "[0 0 100 100]", "[-50 -50 200 200]"}, {-50, -50, 250, 250}, 0},
      {"rotated page: the box is not turned", {"", "[0 0 595 842]", std::nullopt, 90}, {0, 0, 595, 842}, 1},
      {"rotate 270", {"", "[0 0 595 842]", "[5 5 505 805]", 270}, {5, 5, 500, 800}, 3},
      {"no media box: PDFium's page size", {"", ""}, {0, 0, 612, 792}, 0},
      {"empty media box: PDFium's page size", {"", "[0 0 0 0]"}, {0, 0, 612, 792}, 0},
  };
  for (const auto& c : cases) {
    PdfBuilder b;
    b.page(c.page);
    const u32 doc = open_doc(b.build());
    auto frame = engine::with_page(doc, 0, [](EngineDoc&, engine::LoadedPage& page, const Pdfium& api) {
      return Result<engine::PageFrame>(engine::page_frame(api, page.get()));
    });
    ASSERT_TRUE(frame.has_value()) << c.what;
    EXPECT_EQ(frame.value().box(), c.box) << c.what;
    EXPECT_EQ(frame.value().rotation(), c.rotation) << c.what;
  }
}

TEST(EngineThread, ReplaceDocumentKeepsHandleAndRegistrations) {
  start();
  const u32 doc = open_doc(signed_pdf());
  // The callback makes the new document on the engine thread, and the engine puts it under the old
  // handle.
  auto replaced = engine::replace_document(doc, [](const Pdfium& api, EngineDoc&) {
    return engine::load_document(api, pages_pdf(3), std::nullopt);
  });
  ASSERT_TRUE(replaced.has_value()) << replaced.error().message();
  auto count = engine::with_document(doc, [](EngineDoc& d, const Pdfium&) -> Result<int> { return d.page_count(); });
  EXPECT_EQ(count.value(), 3);
  // The new file has three pages and no signature, yet the lock level and the signature list stay:
  // they belong to the handle and are not read again from the replacement.
  EXPECT_EQ(lock::lock_level(doc), PdfLock::sealed);
  EXPECT_EQ(lock::signature_state(doc).signatures.size(), 1u);

  // Shows that the callback is not called at all for an unknown handle.
  bool ran = false;
  auto unknown = engine::replace_document(42, [&](const Pdfium& api, EngineDoc&) {
    ran = true;
    return engine::load_document(api, pages_pdf(1), std::nullopt);
  });
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message(), "onbekend document (42)");
  EXPECT_FALSE(ran);

  // These bytes are no PDF, so loading fails. The page count of 3 afterwards shows that the old
  // document is given up only once a new one has loaded.
  auto failed = engine::replace_document(doc, [](const Pdfium& api, EngineDoc&) {
    return engine::load_document(api, Bytes{'n', 'e', 'e'}, std::nullopt);
  });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(engine::with_document(doc, [](EngineDoc& d, const Pdfium&) -> Result<int> { return d.page_count(); }).value(), 3)
      << "a failed replacement leaves the document";
}

TEST(EngineThread, InspectLockProbesWithoutRegistering) {
  start();
  const Bytes plain = hello_pdf();
  // A signature raises the lock level but leaves the permission level at none, while encryption
  // permissions set both. With an empty user password the file opens without asking, so its
  // restrictions can be read: form filling alone gives signOnly, neither right gives sealed.
  const struct {
    const char* what;
    Bytes bytes;
    lock::LockProbe want;
  } cases[] = {
      {"no PDF", Bytes{'x'}, {}},
      {"plain", plain, {0, PdfLock::none, PdfLock::none, true, false}},
      {"signed", signed_pdf(), {1, PdfLock::none, PdfLock::sealed, true, false}},
      {"form filling only", encrypted(plain, "", false, true), {0, PdfLock::signOnly, PdfLock::signOnly, true, true}},
      {"neither", encrypted(plain, "", false, false), {0, PdfLock::sealed, PdfLock::sealed, true, true}},
      {"needs a password", encrypted(plain, "geheim", true, true), {}},
  };
  for (const auto& c : cases) {
    auto probe = engine::request_inspect_lock(c.bytes);
    // Even bytes that cannot be opened give a successful answer, with a default probe; a file that
    // needs a password looks the same as one that is no PDF.
    ASSERT_TRUE(probe.has_value()) << c.what;
    const lock::LockProbe& p = probe.value();
    EXPECT_EQ(p.signature_count, c.want.signature_count) << c.what;
    EXPECT_EQ(p.permission_level, c.want.permission_level) << c.what;
    EXPECT_EQ(p.lock_level, c.want.lock_level) << c.what;
    EXPECT_EQ(p.opened, c.want.opened) << c.what;
    EXPECT_EQ(p.encrypted, c.want.encrypted) << c.what;
  }
  // Nothing was registered: the next open still gets handle 1.
  EXPECT_EQ(open_doc(plain), 1u);
}

}  // namespace
}  // namespace folvane::test
