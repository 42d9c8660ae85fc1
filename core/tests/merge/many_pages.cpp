/*
 * Fixes every object number by arithmetic before writing anything, so that the root can name
 * nodes, and nodes their pages, that come later in the output. Each object's byte offset is noted
 * as it is appended, and the classic cross-reference table at the end is printed from those
 * offsets.
 */
#include "merge/many_pages.h"

#include <string>
#include <vector>

namespace folvane::test {
namespace {

constexpr int kPerNode = 1000;

std::string content(const char* text) {
  return std::string("BT /F1 24 Tf 72 720 Td (") + text + ") Tj ET\n";
}

}  // namespace

bridge::Bytes many_pages_file(int pages) {
  // Objects: 1 catalog, 2 page tree root, 3 font, 4 to 6 the contents
  // (shared, first, last), then the nodes, then the pages.
  const int nodes = (pages + kPerNode - 1) / kPerNode;
  // The node count is rounded up: 2500 pages give 3 nodes, numbered 7 to 9, and pages from 10.
  const int first_node = 7, first_page = first_node + nodes;
  // One more than the highest number, as /Size needs: 10 + 2500 = 2510, with the last page at
  // 2509.
  const int objects = first_page + pages;
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  out.reserve(static_cast<std::size_t>(pages) * 140 + 4096);
  std::vector<std::size_t> offsets(static_cast<std::size_t>(objects), 0);
  const auto object = [&](int number, const std::string& body) {
    offsets[static_cast<std::size_t>(number)] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  const auto ref = [](int number) { return std::to_string(number) + " 0 R"; };
  const auto stream = [&](int number, const std::string& data) {
    // The data from content ends in a newline, which /Length counts, so endstream already starts
    // on its own line.
    object(number, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "endstream");
  };

  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int n = 0; n < nodes; ++n) kids += ref(first_node + n) + " ";
  object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  stream(4, content("Pagina"));
  stream(5, content("Eerste pagina"));
  stream(6, content("Laatste pagina"));
  for (int n = 0; n < nodes; ++n) {
    // The last node may be short: with 2500 pages, node 2 covers 2000 up to 2500 and has /Count
    // 500.
    const int from = n * kPerNode, to = std::min(pages, from + kPerNode);
    std::string node_kids;
    for (int p = from; p < to; ++p) node_kids += ref(first_page + p) + " ";
    object(first_node + n, "<< /Type /Pages /Parent 2 0 R /Kids [" + node_kids + "] /Count " +
                               std::to_string(to - from) + " >>");
  }
  for (int p = 0; p < pages; ++p) {
    // The first page is tested first, so a single-page file gets object 5.
    const int contents = p == 0 ? 5 : p == pages - 1 ? 6 : 4;
    object(first_page + p, "<< /Type /Page /Parent " + ref(first_node + p / kPerNode) +
                               " /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                               ref(contents) + " >>");
  }

  // Taken before the table is appended, as startxref must point at the word xref.
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n";
  char entry[24];
  for (int n = 1; n < objects; ++n) {
    // Each entry must be exactly 20 bytes, including the space before the newline, because readers
    // find entries by position.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[static_cast<std::size_t>(n)]);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return bridge::Bytes(out.begin(), out.end());
}

}  // namespace folvane::test
