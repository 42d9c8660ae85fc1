// Debian's pdfTeX manuals the edits are tried on, and what is read from a
// page after an edit: its show operators as its
// content holds them (for telling which of them the edit left standing byte
// for byte), and pdftotext's text and words.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "textedit/textedit_fixtures.h"

namespace folvane::test {

// Debian's manuals set by pdfTeX in Computer Modern, GNU COBOL's and
// nettle's, each unpacked once per process.
inline const Bytes& manual(const std::string& name) {
  static std::map<std::string, Bytes> made;
  auto known = made.find(name);
  if (known != made.end()) return known->second;
  const std::map<std::string, std::string> paths{{"gnucobol", "/usr/share/doc/gnucobol3/gnucobol.pdf.gz"},
                                                 {"nettle", "/usr/share/doc/nettle-dev/nettle.pdf.gz"}};
  const std::string path = scratch_path(name + ".pdf");
  const ToolResult unpacked = run_tool("gunzip -c '" + paths.at(name) + "' > '" + path + "'");
  EXPECT_EQ(unpacked.status, 0) << unpacked.output;
  return made[name] = read_file(path);
}

// The show operators of the page's content as they stand in it, operands
// included, and the bytes each shows.
struct Shown {
  std::string raw;
  std::string bytes;
};
class ShowCollector : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit ShowCollector(const std::string& content) : content_(content) {}
  void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
    if (operands_.empty()) first_ = offset;
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if ((op == "TJ" || op == "Tj" || op == "'" || op == "\"") && !operands_.empty()) {
      Shown shown{content_.substr(first_, offset + length - first_), {}};
      QPDFObjectHandle last = operands_.back();
      for (QPDFObjectHandle part : last.isArray() ? last.getArrayAsVector() : std::vector<QPDFObjectHandle>{last}) {
        if (part.isString()) shown.bytes += part.getStringValue();
      }
      shown_.push_back(std::move(shown));
    }
    operands_.clear();
  }
  void handleEOF() override {}
  std::vector<Shown> shown_;

 private:
  const std::string& content_;
  std::vector<QPDFObjectHandle> operands_;
  size_t first_ = 0;
};

inline std::vector<Shown> show_operators(const Bytes& pdf, u32 page) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("page", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFPageObjectHelper p = QPDFPageDocumentHelper(q).getAllPages().at(page);
  std::string content;
  for (QPDFObjectHandle s : p.getPageContents()) {
    const auto data = s.getStreamData(qpdf_dl_generalized);
    content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    content += "\n";
  }
  ShowCollector collector(content);
  QPDFObjectHandle::parseContentStream(QPDFObjectHandle::newStream(&q, content), &collector);
  return collector.shown_;
}

// The operators of `a` that `b` does not hold as they stand: the bytes
// they show, in order, and how many show any (a cut operator leaves its
// advance behind as one that shows none).
struct OnlyIn {
  std::string bytes;
  std::size_t showing = 0;
};
inline OnlyIn only_in(const std::vector<Shown>& a, const std::vector<Shown>& b) {
  std::multiset<std::string> rest;
  for (const Shown& s : b) rest.insert(s.raw);
  OnlyIn out;
  for (const Shown& s : a) {
    const auto found = rest.find(s.raw);
    if (found != rest.end()) {
      rest.erase(found);
    } else {
      out.bytes += s.bytes;
      out.showing += s.bytes.empty() ? 0 : 1;
    }
  }
  return out;
}

// The letters of the text, but those TeX's fonts draw as one ligature
// glyph (its code is no letter).
inline std::string letters(std::string s) {
  for (const char* ligature : {"ffi", "ffl", "ff", "fi", "fl"}) {
    for (auto at = s.find(ligature); at != std::string::npos; at = s.find(ligature)) s.erase(at, std::strlen(ligature));
  }
  std::string out;
  for (char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
  }
  return out;
}

inline std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The block of the page one of whose lines starts with `needle`.
inline std::optional<PdfTextBlock> block_with_line(u32 doc, u32 page, const std::string& needle) {
  std::optional<PdfTextBlock> block;
  for (const PdfTextBlock& b : blocks(doc, page)) {
    for (const Str& l : b.lines) {
      if (std::string(l).starts_with(needle)) block = b;
    }
  }
  return block;
}

inline std::string page_text(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  return tool_on("pdftotext -f " + n + " -l " + n + " {} -", pdf);
}

}  // namespace folvane::test
