// A print run against the recording port: the sheets that reach the device,
// every failure with its text, when the job is cancelled and that the port
// is released exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "engine/engine_requests.h"
#include "print/pdf_print.h"
#include "print/print_jobs.h"
#include "print/print_fixtures.h"
#include "print/recording_print_port.h"

namespace folvane::test {
namespace {

using print::pdf_print;

DialogResult print_choice(PrintChoice choice) {
  DialogResult r;
  r.outcome = DialogResult::Outcome::print;
  r.device = true;
  r.choice = choice;
  return r;
}

// The page indices of the rendered sheets, told apart by their sizes: page
// i of the document is (100 + 10 i) points wide.
std::vector<u32> sheet_pages(const RecordingPrintPort& port) {
  std::vector<u32> out;
  for (const DrawnSheet& s : port.drawn) out.push_back(static_cast<u32>((s.iw * 72 / 300 - 100 + 5) / 10));
  return out;
}

bridge::Bytes numbered_pages(int count) {
  std::vector<std::pair<float, float>> sizes;
  for (int i = 0; i < count; ++i) sizes.emplace_back(100.0f + 10.0f * i, 100.0f + 10.0f * i);
  return sized_pages_pdf(sizes);
}

struct RunCase {
  const char* name;
  PrintChoice choice;
  std::vector<u32> pages;  // 0-based
};

TEST(PrintRun, SheetsInOrder) {
  const u32 doc = open_for_print(numbered_pages(5));
  const RunCase cases[] = {
      {"pages 2-3, 2 copies, uncollated", {true, 2, 3, 2, false}, {1, 1, 2, 2}},
      {"pages 2-3, 2 copies, collated", {true, 2, 3, 2, true}, {1, 2, 1, 2}},
      {"range 0-0", {true, 0, 0, 1, false}, {0}},
      {"end below start", {true, 4, 2, 1, false}, {3}},
      {"end beyond the last page", {true, 4, 40, 1, false}, {3, 4}},
      {"all pages", {false, 0, 0, 1, false}, {0, 1, 2, 3, 4}},
  };
  for (const RunCase& c : cases) {
    RecordingPrintPort port;
    port.answer = print_choice(c.choice);
    auto r = pdf_print(doc, "Rapport", port);
    ASSERT_TRUE(r) << c.name << ": " << r.error().message();
    ASSERT_TRUE(r->has_value()) << c.name;
    EXPECT_EQ(**r, c.pages.size()) << c.name;
    EXPECT_EQ(sheet_pages(port), c.pages) << c.name;
    EXPECT_EQ(port.dialog_max_page, 5u);
    EXPECT_EQ(port.dialog_title, "Rapport");
    EXPECT_EQ(port.count("startDoc Rapport"), 1) << c.name;
    EXPECT_EQ(port.count("startPage"), static_cast<int>(c.pages.size())) << c.name;
    EXPECT_EQ(port.count("endPage"), static_cast<int>(c.pages.size())) << c.name;
    EXPECT_EQ(port.count("endDoc"), 1) << c.name;
    EXPECT_EQ(port.count("abortDoc"), 0) << c.name;
    EXPECT_EQ(port.count("release"), 1) << c.name;
    EXPECT_EQ(port.calls.back(), "release") << c.name;
  }
}

// The application hears of every sheet and may stop between two: the job is
// cancelled, nothing more is drawn, and the run answers as a cancelled
// dialog does.
TEST(PrintRun, ProgressAfterEachSheetAndAStopBetweenTwo) {
  const u32 doc = open_for_print(numbered_pages(4));
  const struct {
    const char* name;
    u32 stop_at;  // the `done` count whose report stops the run; 99: never
    int drawn;
  } cases[] = {{"never stopped", 99, 4}, {"stopped before the first", 0, 0}, {"stopped after two", 2, 2}};
  for (const auto& c : cases) {
    RecordingPrintPort port;
    port.on_progress = [&c](u32 done, u32) { return done != c.stop_at; };
    auto r = pdf_print(doc, "Rapport", port);
    ASSERT_TRUE(r) << c.name << ": " << r.error().message();
    EXPECT_EQ(r->has_value(), c.stop_at == 99) << c.name;
    EXPECT_EQ(static_cast<int>(port.drawn.size()), c.drawn) << c.name;
    std::vector<std::pair<u32, u32>> expected;
    for (u32 done = 0; done <= std::min<u32>(c.stop_at, 3); ++done) expected.emplace_back(done, 4);
    EXPECT_EQ(port.progress_seen, expected) << c.name;
    EXPECT_EQ(port.count("endDoc"), c.stop_at == 99 ? 1 : 0) << c.name;
    EXPECT_EQ(port.count("abortDoc"), c.stop_at == 99 ? 0 : 1) << c.name;
    EXPECT_EQ(port.count("release"), 1) << c.name;
  }
}

TEST(PrintRun, SeventyThousandPagesAllPrinted) {
  const u32 doc = open_for_print(many_pages_pdf(70000));
  RecordingPrintPort port;
  port.device_caps = PrintCaps{1, 1, 72, 72};  // one-pixel sheets keep it quick
  auto r = pdf_print(doc, "Lang", port);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(port.dialog_max_page, 65535u);
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ(**r, 70000u);
  EXPECT_EQ(port.drawn.size(), 70000u);
}

struct FailCase {
  const char* name;
  std::function<void(RecordingPrintPort&)> script;
  std::optional<std::string> error;  // nothing: cancelled
  bool job_started;
};

DialogResult outcome(DialogResult::Outcome o, u32 code = 0, bool device = true) {
  DialogResult r;
  r.outcome = o;
  r.code = code;
  r.device = device;
  r.choice = PrintChoice{true, 5, 7, 1, false};
  return r;
}

TEST(PrintRun, EveryFailureWithItsText) {
  const u32 doc = open_for_print(numbered_pages(8));
  using O = DialogResult::Outcome;
  const FailCase cases[] = {
      {"cancel", [](RecordingPrintPort& p) { p.answer = outcome(O::cancelled); }, std::nullopt, false},
      {"dialog failed", [](RecordingPrintPort& p) { p.answer = outcome(O::failed, 0xFFFF); },
       "PDF-engine: printdialoog mislukt (code 0xffff)", false},
      {"no device", [](RecordingPrintPort& p) { p.answer = outcome(O::print, 0, false); },
       "PDF-engine: geen printer gekozen", false},
      {"no printable width", [](RecordingPrintPort& p) { p.device_caps.width = 0; },
       "PDF-engine: printer meldt geen bedrukbaar gebied", false},
      {"no printable height", [](RecordingPrintPort& p) { p.device_caps.height = -3; },
       "PDF-engine: printer meldt geen bedrukbaar gebied", false},
      {"start of the job", [](RecordingPrintPort& p) { p.fail["startDoc"] = 1; },
       "PDF-engine: kon de printopdracht niet starten", false},
      {"new page refused", [](RecordingPrintPort& p) { p.fail["startPage"] = 2; },
       "PDF-engine: printer weigert een nieuwe pagina", true},
      {"page refused", [](RecordingPrintPort& p) { p.fail["endPage"] = 1; },
       "PDF-engine: printer heeft de pagina geweigerd", true},
      {"third sheet of 5-7 not drawn", [](RecordingPrintPort& p) { p.fail["draw"] = 3; },
       "PDF-engine: pagina 7 kon niet naar de printer", true},
      {"page refused wins over draw", [](RecordingPrintPort& p) { p.fail["draw"] = 1; p.fail["endPage"] = 1; },
       "PDF-engine: printer heeft de pagina geweigerd", true},
      {"end of the job", [](RecordingPrintPort& p) { p.fail["endDoc"] = 1; },
       "PDF-engine: de printopdracht kon niet worden afgerond", true},
  };
  for (const FailCase& c : cases) {
    RecordingPrintPort port;
    port.answer = outcome(O::print);
    c.script(port);
    auto r = pdf_print(doc, "T", port);
    if (c.error) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().message(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(r) << c.name;
      EXPECT_FALSE(r->has_value()) << c.name;
    }
    EXPECT_EQ(port.count("abortDoc"), c.job_started ? 1 : 0) << c.name;
    EXPECT_EQ(port.count("release"), 1) << c.name;
    EXPECT_EQ(port.calls.back(), "release") << c.name;
    if (c.job_started) {
      // The job is cancelled before the port is released.
      EXPECT_EQ(port.calls[port.calls.size() - 2], "abortDoc") << c.name;
    }
  }
}

TEST(PrintRun, EngineFailures) {
  // Unknown handle: no dialog, nothing to release.
  {
    const u32 doc = open_for_print(numbered_pages(1));
    RecordingPrintPort port;
    auto r = pdf_print(doc + 1000, "T", port);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "onbekend document (" + std::to_string(doc + 1000) + ")");
    EXPECT_TRUE(port.calls.empty());
  }
  // The document is closed while the dialog is open: the first render
  // fails and the started job is cancelled.
  {
    const u32 doc = open_for_print(numbered_pages(2));
    RecordingPrintPort port;
    port.on_dialog = [doc] { engine::close_document(doc); };
    auto r = pdf_print(doc, "T", port);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "onbekend document (" + std::to_string(doc) + ")");
    EXPECT_EQ(port.count("startDoc"), 1);
    EXPECT_EQ(port.count("startPage"), 0);
    EXPECT_EQ(port.count("abortDoc"), 1);
    EXPECT_EQ(port.count("release"), 1);
  }
}

TEST(PrintRun, ADocumentWithoutPagesFailsBeforeTheDialog) {
  const u32 doc = open_for_print(no_pages_pdf());
  RecordingPrintPort port;
  auto r = pdf_print(doc, "T", port);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF-fout: het document heeft geen pagina's");
  EXPECT_TRUE(port.calls.empty()) << "no dialog";
}

// The engine refuses to open such a document, so the walk is run on the
// engine thread on a document loaded as it is. It does not stop at the hole
// and hand the dialog the first page alone.
TEST(PrintRun, APageThatDoesNotLoadFailsTheSizeWalk) {
  open_for_print(no_pages_pdf());  // starts the engine
  const bridge::Bytes pdf = broken_second_kid_pdf();
  auto r = engine::run_job(0, [&pdf](engine::EngineDoc*, const engine::Pdfium& api)
                                  -> engine::Result<std::vector<print::PageSize>> {
    auto loaded = engine::load_document(api, pdf, std::nullopt);
    if (!loaded) return loaded.error();
    EXPECT_EQ(api.FPDF_GetPageCount((*loaded)->document()), 3);
    return print::page_sizes(api, **loaded);
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF-fout: pagina 2 kan niet worden geladen");
}

TEST(PrintRun, RedArrivesAsBlueGreenRedAlpha) {
  const u32 doc = open_for_print(sized_pages_pdf({{100, 200}, {842, 595}}));
  RecordingPrintPort port;
  port.keep_pixels = true;
  auto r = pdf_print(doc, "T", port);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(port.drawn.size(), 2u);
  const DrawnSheet& first = port.drawn[0];
  EXPECT_EQ(first.iw, 417);
  EXPECT_EQ(first.ih, 833);
  EXPECT_EQ(first.at(first.iw / 4, first.ih / 2), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(first.at(first.iw * 3 / 4, first.ih / 2), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  // The landscape page is turned a quarter clockwise onto the portrait
  // area: its left half (red) comes out on top.
  const DrawnSheet& turned = port.drawn[1];
  EXPECT_GT(turned.ih, turned.iw);
  EXPECT_EQ(turned.at(turned.iw / 2, turned.ih / 4), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(turned.at(turned.iw / 2, turned.ih * 3 / 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

}  // namespace
}  // namespace folvane::test
