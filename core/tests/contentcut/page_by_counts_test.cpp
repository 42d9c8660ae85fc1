// A page found by going down the page tree by its counts is the page at
// that place in the whole list of pages, on trees of every shape; a tree
// whose counts do not lead there plainly gives nothing, so that the
// caller lists the pages whole.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>
#include <map>
#include <string>

#include "contentcut/page_by_counts.h"

namespace folvane::contentcut {
namespace {

// A file whose page tree is written as `tree`: "P" a page, "[...]" a node
// with its /Count, nested; `counts` replaces a node's count by its place
// among the nodes (root first, as they open), -1 leaves the key out.
std::string tree_file(const std::string& tree, std::map<int, int> counts = {}) {
  QPDF pdf;
  pdf.emptyPDF();
  int pages = 0, nodes = 0;
  std::size_t at = 0;
  const std::function<QPDFObjectHandle(QPDFObjectHandle)> node = [&](QPDFObjectHandle parent) {
    QPDFObjectHandle me = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Kids [] >>"));
    const int place = nodes++;
    if (!parent.isNull()) me.replaceKey("/Parent", parent);
    ++at;  // '['
    while (tree.at(at) != ']') {
      if (tree[at] == 'P') {
        QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 200 200] /Nummer " + std::to_string(pages++) + " >>"));
        page.replaceKey("/Parent", me);
        me.getKey("/Kids").appendItem(page);
        ++at;
      } else {
        me.getKey("/Kids").appendItem(node(me));
      }
    }
    ++at;  // ']'
    // The real count: the pages under the node.
    int under = 0;
    std::vector<QPDFObjectHandle> todo{me};
    while (!todo.empty()) {
      QPDFObjectHandle n = todo.back();
      todo.pop_back();
      for (QPDFObjectHandle kid : n.getKey("/Kids").aitems()) {
        if (kid.getKey("/Type").unparse() == "/Page") ++under;
        else todo.push_back(kid);
      }
    }
    const auto given = counts.find(place);
    if (given == counts.end()) me.replaceKey("/Count", QPDFObjectHandle::newInteger(under));
    else if (given->second < 0) me.removeKey("/Count");
    else me.replaceKey("/Count", QPDFObjectHandle::newInteger(given->second));
    return me;
  };
  pdf.getRoot().replaceKey("/Pages", node(QPDFObjectHandle::newNull()));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

long long number_of(QPDFObjectHandle page) { return page.getKey("/Nummer").getIntValue(); }

TEST(PageByCounts, EveryPageIsTheOneTheWholeListHasThere) {
  for (const char* tree : {"[PPPPP]", "[[PP]P[[PPP]P]]", "[[[[P]]]P]", "[P[]P[[]P]]", "[[PP][PP][PP]]"}) {
    const std::string file = tree_file(tree);
    QPDF listed;
    listed.processMemoryFile("lijst", file.data(), file.size());
    const std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(listed).getAllPages();
    for (std::uint32_t i = 0; i < all.size(); ++i) {
      // A fresh reading each time: only the way down is read.
      QPDF walked;
      walked.processMemoryFile("boom", file.data(), file.size());
      const auto page = page_by_counts(walked, i, static_cast<std::uint32_t>(all.size()));
      ASSERT_TRUE(page) << tree << " page " << i;
      EXPECT_EQ(number_of(page->getObjectHandle()), number_of(all[i].getObjectHandle())) << tree << " page " << i;
      EXPECT_EQ(page->getObjectHandle().getObjGen(), all[i].getObjectHandle().getObjGen()) << tree;
    }
  }
}

TEST(PageByCounts, CountsThatDoNotLeadThereGiveNothing) {
  const struct {
    const char* what;
    const char* tree;
    std::map<int, int> counts;
    std::uint32_t index, pages;
  } cases[] = {
      {"the root counts one page too many", "[PP[PP]]", {{0, 5}}, 0, 4},
      {"the page count is not the root's", "[PP[PP]]", {}, 0, 5},
      {"beyond the last page", "[PP[PP]]", {}, 4, 4},
      {"a node counts more than its parent holds", "[P[PP]]", {{1, 7}}, 2, 3},
      {"a node without a count", "[P[PP]]", {{1, -1}}, 2, 3},
      {"kids that hold fewer pages than the count", "[P[PP]]", {{0, 4}, {1, 3}}, 3, 4},
      {"a node on the way counting one page too few", "[P[[PPP]P]]", {{2, 2}}, 3, 5},
      {"a node passed over counting one page too few", "[[PPP]P]", {{1, 2}}, 3, 4},
  };
  for (const auto& c : cases) {
    const std::string file = tree_file(c.tree, c.counts);
    QPDF pdf;
    pdf.processMemoryFile("boom", file.data(), file.size());
    EXPECT_FALSE(page_by_counts(pdf, c.index, c.pages)) << c.what;
  }
}

}  // namespace
}  // namespace folvane::contentcut
