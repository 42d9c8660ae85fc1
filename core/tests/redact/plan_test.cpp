// Which treatment each object gets, on one page made here: text whole or in
// part under an area, a form drawn away from the origin, paths crossing,
// surrounding or passing an area, and a line drawn twice for bold.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/engine_doc.h"
#include "fixtures/pdfium_in_process.h"
#include "redact/redact_fixtures.h"
#include "redact/redact_page.h"

namespace folvane::test {
namespace {

using redact::RedactArea;
using Action = redact::RedactWork::Action;

// Objects in order:
// 0 text "Een twee drie" at (72, 700), Helvetica 12
// 1 the same text again, 0.3 pt to the right (fake bold)
// 2 a form whose child text "Vorm" sits at its origin, drawn at (300, 500)
// 3 a line from (50, 400) to (250, 420), width 1
// 4 a filled square (40, 240)-(260, 360)
// 5 a stroked line from (50, 200) to (250, 200), width 8
Bytes plan_page() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  // The text is placed at the form's own origin, so only the matrix that draws the form puts it at
  // (300, 500). A plan that ignored that matrix would look for it in the page's bottom left
  // corner.
  QPDFObjectHandle form = pdf.newStream("BT /F1 12 Tf 0 0 Td (Vorm) Tj ET");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 20]"));
  form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
  form.getDict().getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm", form);
  // The order of these drawing operators fixes the object indices the expected plans refer to; a
  // new object belongs at the end.
  page.replaceKey("/Contents", pdf.newStream(
                                   "BT /F1 12 Tf 72 700 Td (Een twee drie) Tj ET\n"
                                   "BT /F1 12 Tf 72.3 700 Td (Een twee drie) Tj ET\n"
                                   "q 1 0 0 1 300 500 cm /Fm Do Q\n"
                                   "q 1 w 50 400 m 250 420 l S Q\n"
                                   "q 40 240 220 120 re f Q\n"
                                   "q 8 w 50 200 m 250 200 l S Q\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// The part of a RedactWork the cases compare: kept runs are reduced to their text, and the order
// of the runs counts.
struct Planned {
  std::uint32_t index;
  Action action;
  std::vector<std::string> runs;
  bool operator==(const Planned&) const = default;
};

// Builds and loads the page anew for each call, so no case can affect the next. The result holds
// copies only, because the text page, page and document close on return, in that order, before the
// lock is released.
std::vector<Planned> plan(const std::vector<RedactArea>& areas) {
  const pdfium::Pdfium& api = pdfium_api();
  std::lock_guard lock(pdfium::pdfium_mutex());
  api.FPDF_InitLibrary();
  auto doc = engine::load_document(api, plan_page(), std::nullopt);
  EXPECT_TRUE(doc);
  if (!doc) return {};
  auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(*doc.value()), 0);
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
  std::vector<Planned> out;
  for (const redact::RedactWork& w : redact::plan_redaction(api, doc.value()->document(), page.value().get(),
                                                           text_page.get(), areas)) {
    Planned p{w.index, w.action, {}};
    for (const redact::KeptRun& r : w.runs) p.runs.push_back(r.text);
    out.push_back(p);
  }
  return out;
}

// Lets a failed comparison print index, action number and kept texts instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Planned& p) {
  os << "{" << p.index << ", " << static_cast<int>(p.action) << ",";
  for (const auto& r : p.runs) os << " " << r;
  return os << "}";
}

// In the first case the area from x = 98 to 121 meets each letter of "twee", which runs from about
// 96.7 to 122, and neither neighbour. In the second it spans the whole line in width, but its top
// at 705 is below that of the capital, so the object is replaced with no runs instead of removed.
TEST(RedactPlan, EachObjectGetsItsTreatment) {
  // "Vorm" ends near x = 329, so an area from 335 misses it though the form's box reaches 400. The
  // sloping line passes (150, 410), inside its area. The 8 pt stroke at y = 200 paints up to 204,
  // so an area starting at 202 meets it without touching its centre line.
  const struct {
    const char* what;
    std::vector<RedactArea> areas;
    // Lists just the objects that need work, by rising index; an empty list means the areas leave
    // the page as it is.
    std::vector<Planned> plan;
  } cases[] = {
      {"the middle word: the first object keeps two runs, its bold repeat is pictured",
       {{98, 695, 121, 712}},
       {{0, Action::ReplaceText, {"Een", "drie"}}, {1, Action::Rasterise, {}}}},
      {"every character but the bounds reach beyond: replaced by nothing",
       {{71, 699, 148, 705}},
       {{0, Action::ReplaceText, {}}, {1, Action::Rasterise, {}}}},
      {"the line's box within 0.5 pt: removed whole",
       {{71.6f, 690, 160, 720}},
       {{0, Action::Remove, {}}, {1, Action::Remove, {}}}},
      {"the form's child, carried to where the form draws it", {{305, 502, 320, 510}}, {{2, Action::Rasterise, {}}}},
      {"inside the form's box but beside its child", {{335, 500, 399, 515}}, {}},
      {"a line crossing the area with both ends outside", {{140, 400, 160, 420}}, {{3, Action::Rasterise, {}}}},
      {"an area the fill surrounds, no edge met", {{100, 280, 200, 320}}, {}},
      {"an area the fill's edge crosses", {{30, 280, 50, 320}}, {{4, Action::Rasterise, {}}}},
      {"an area within half the stroke width of a line", {{140, 202, 160, 210}}, {{5, Action::Rasterise, {}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(plan(c.areas), c.plan) << c.what;
}

}  // namespace
}  // namespace folvane::test
