// The page tree and structure checks read a file's pages one at a time,
// dropping each page from their reading once looked at, so that a file of
// many pages is checked in little memory. What they find must not change:
// a page listed twice (the second time it reads as dropped) is still a
// tree that repeats, and a structure past the bounds on the last page is
// still found after the pages before it were dropped. The walk that looks
// for both at once goes on past the first it finds, and an open document
// keeps both answers from that one walk.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/page_tree_check.h"
#include "fixtures/pdfium_in_process.h"
#include "long_structures/packed_file.h"
#include "navigation/structure_bounds.h"
#include "navigation/walk_limits.h"

namespace folvane::test {
namespace {

using bridge::Bytes;

struct Shape {
  const char* name;
  // The kids of the second pages node, as indices into the four pages (the
  // first node holds pages 0 and 1).
  std::vector<int> second_node;
  // The length of the /Next chain of GoTo actions on the last page's link
  // (0: no link).
  int chain = 0;
  bool too_large = false;
  // The page whose link starts the chain.
  int chain_on = 3;
};

// Four pages of text under two pages nodes, shaped as the case says.
Bytes four_pages(const Shape& shape) {
  PackedFile file;
  const int catalog = file.reserve(), root = file.reserve(), first_node = file.reserve(),
            second_node = file.reserve();
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::vector<int> pages;
  for (int i = 0; i < 4; ++i) pages.push_back(file.reserve());
  for (int i = 0; i < 4; ++i) {
    const int content = file.add_stream("", "BT /F1 24 Tf 72 720 Td (Pagina " + std::to_string(i + 1) + ") Tj ET\n");
    std::string annots;
    if (i == shape.chain_on && shape.chain > 0) {
      int next = 0;
      for (int a = 0; a < shape.chain; ++a) {
        next = file.add("<< /S /GoTo /D [" + ref(pages[0]) + " /Fit]" + (next ? " /Next " + ref(next) : "") + " >>");
      }
      annots = " /Annots [" + ref(file.add("<< /Type /Annot /Subtype /Link /Rect [72 600 300 650] /A " + ref(next) +
                                           " >>")) + "]";
    }
    file.set(pages[i], "<< /Type /Page /Parent " + ref(i < 2 ? first_node : second_node) +
                           " /MediaBox [0 0 595 842] /Resources << /Font << /F1 " + ref(font) + " >> >> /Contents " +
                           ref(content) + annots + " >>");
  }
  std::string kids;
  for (int index : shape.second_node) kids += ref(pages[index]) + " ";
  file.set(first_node, "<< /Type /Pages /Parent " + ref(root) + " /Kids [" + ref(pages[0]) + " " + ref(pages[1]) +
                           "] /Count 2 >>");
  file.set(second_node, "<< /Type /Pages /Parent " + ref(root) + " /Kids [" + kids + "] /Count " +
                            std::to_string(shape.second_node.size()) + " >>");
  file.set(root, "<< /Type /Pages /Kids [" + ref(first_node) + " " + ref(second_node) + "] /Count " +
                     std::to_string(2 + shape.second_node.size()) + " >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  return file.finish(catalog);
}

TEST(DroppedPages, ChecksThatDropEachPageFindWhatTheWholeTreeShows) {
  const int over = static_cast<int>(navigation::kMaxActions) + 1;
  const Shape shapes[] = {
      {"vier pagina's", {2, 3}},
      {"laatste pagina tweemaal", {2, 3, 3}},
      {"eerste pagina opnieuw onder de tweede knoop", {2, 3, 0}},
      {"te lange actieketen op de laatste pagina", {2, 3}, over, true},
      {"actieketen binnen de grens op de laatste pagina", {2, 3}, 1000},
      // The repeat is met before the chain, and the other way round.
      {"laatste pagina tweemaal, te lange keten op de tweede", {2, 3, 3}, over, true, 1},
      {"eerste pagina opnieuw, te lange keten op de laatste", {2, 3, 0}, over, true, 3},
  };
  for (const Shape& shape : shapes) {
    // Four pages listed five times: one of them is listed twice.
    const bool repeats = shape.second_node.size() > 2;
    const Bytes file = four_pages(shape);
    EXPECT_EQ(engine::page_tree_loop(file, std::nullopt).has_value(), repeats) << shape.name;
    const std::optional<std::string> why = navigation::structure_too_large(file, std::nullopt);
    EXPECT_EQ(why.has_value(), shape.too_large) << shape.name << (why ? ": " + *why : std::string());

    {
      QPDF pdf;
      pdf.processMemoryFile("vier", reinterpret_cast<const char*>(file.data()), file.size());
      const engine::StructureFindings found = engine::structure_findings(pdf);
      EXPECT_EQ(found.loops, repeats) << shape.name;
      EXPECT_EQ(found.too_large, why) << shape.name;
    }

    // An open document: the first check keeps both answers from one walk
    // that drops the pages, the refusal names the repeat first, then the
    // bound.
    const pdfium::Pdfium& api = pdfium_api();
    std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
    auto doc = engine::load_document(api, file, std::nullopt);
    ASSERT_TRUE(doc) << shape.name;
    EXPECT_EQ(engine::page_tree_loop(api, *doc.value()).has_value(), repeats) << shape.name;
    EXPECT_EQ(doc.value()->page_tree_loops(), std::optional<bool>(repeats)) << shape.name;
    if (!repeats) EXPECT_EQ(doc.value()->structure_too_large(), std::optional<std::optional<std::string>>(why)) << shape.name;
    const auto refused = engine::structure_refusal(api, *doc.value(), "samenvoegen mislukt");
    const std::string expected = repeats    ? std::string(engine::kUnreadableDocument)
                                 : why      ? "samenvoegen mislukt: " + *why
                                            : std::string();
    EXPECT_EQ(refused ? refused->detail() : std::string(), expected) << shape.name;
  }
}

}  // namespace
}  // namespace folvane::test
