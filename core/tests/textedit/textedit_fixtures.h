// Calls of the in-place text edits through the bridge, and what outside
// tools read from the saved result.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/debian_manuals.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {

using bridge::Opt;
using bridge::PdfBlockEditResult;
using bridge::PdfFallbackFont;
using bridge::PdfLineLayout;
using bridge::PdfLock;
using bridge::PdfObjectEditResult;
using bridge::PdfTextBlock;
using bridge::PdfTextItem;
using bridge::Str;

// Passed as the first argument of call(), these pick the bridge action; the arguments after it
// must have the order and types that action reads.
inline constexpr int kAddText = 12, kEditObject = 18, kEditBlock = 19, kFindFont = 20, kFontsRescan = 22,
                     kFontsUserDir = 23, kRender = 42, kRemoveObjects = 41, kSave = 46, kSaveBytes = 47;

inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The family stays empty: the path alone decides, and it would win over a family anyway.
inline Opt<PdfFallbackFont> font_file(const std::string& path) { return PdfFallbackFont{path, {}, false, false}; }
// The path stays empty, so the family decides. It has to be written in lower case, as in "times"
// or "courier"; other spellings end up as Helvetica.
inline Opt<PdfFallbackFont> builtin(const std::string& family, bool bold = false, bool italic = false) {
  return PdfFallbackFont{{}, family, bold, italic};
}
// No record at all, which is not the same as a record with empty fields. Being typed, it can also
// stand as one arm of a conditional beside builtin(), where {} cannot.
inline const Opt<PdfFallbackFont> kNoFallback{};

// The new text holds the whole block, its lines joined by "\n", not just the changed line. The raw
// Reply is returned so that a test can check its action for 0 before it decodes the result.
inline Reply edit_block(u32 doc, u32 page, const List<u32>& objects, const std::string& text,
                        const Opt<PdfFallbackFont>& fallback = {}, bool rewrap = false,
                        const Opt<PdfLineLayout>& layout = {}) {
  return call(kEditBlock, doc, page, objects, Str(text), fallback, rewrap, layout);
}
// The object is an item's index field, not its place in the list that items() returns.
inline Reply edit_object(u32 doc, u32 page, u32 object, const std::string& text,
                         const Opt<PdfFallbackFont>& fallback = {}) {
  return call(kEditObject, doc, page, object, Str(text), fallback);
}
inline Reply remove_objects(u32 doc, u32 page, const List<u32>& objects) {
  return call(kRemoveObjects, doc, page, objects);
}

// Pages count from 0 here, while pdftotext's -f and -l count from 1.
inline List<PdfTextBlock> blocks(u32 doc, u32 page = 0) {
  return answer<List<PdfTextBlock>>(call(kTextBlocks, doc, page));
}
inline List<PdfTextItem> items(u32 doc, u32 page = 0) { return answer<List<PdfTextItem>>(call(kTextItems, doc, page)); }

// The texts of the page's items, in object order.
inline std::vector<std::string> item_texts(u32 doc, u32 page = 0) {
  std::vector<std::string> out;
  for (const PdfTextItem& i : items(doc, page)) out.push_back(i.text);
  return out;
}

inline Bytes saved_bytes(u32 doc) { return answer<Bytes>(call(kSaveBytes, doc)); }

// Runs a tool on the bytes ({} is the file); its standard output.
inline std::string tool_on(const std::string& command, const Bytes& pdf, const std::string& name = "tool.pdf") {
  const std::string path = write_scratch(name, pdf);
  std::string line = command;
  const auto at = line.find("{}");
  // Only the first {} is filled in; the quotes keep a path with spaces in one piece.
  if (at != std::string::npos) line.replace(at, 2, "'" + path + "'");
  // The parentheses let the redirection cover a whole pipeline, not just its last command. The
  // exit status is dropped, so a tool that fails shows up only as empty or short output.
  return run_tool("(" + line + " 2>/dev/null)").output;
}

inline std::string pdftotext(const Bytes& pdf) { return tool_on("pdftotext {} -", pdf); }

// The text without any white space, for comparing lines as tools lay them out.
inline std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s) {
    // The form feed is in the list because pdftotext ends each page with one.
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
  }
  return out;
}

// pdffonts' rows: name and whether embedded, and the type words.
struct FontRow {
  std::string name;
  std::string type;
  bool embedded = false;
};
inline std::vector<FontRow> pdffonts(const Bytes& pdf) {
  std::vector<FontRow> rows;
  std::istringstream lines(tool_on("pdffonts {}", pdf));
  std::string line;
  // The first two lines are the column titles and the dashes under them.
  for (int skip = 0; skip < 2 && std::getline(lines, line);) ++skip;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    FontRow row;
    words >> row.name;
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    // After the name come the type, then six single words: encoding, emb, sub, uni, object number
    // and generation. With a type of at least one word, a full row has seven or more.
    if (rest.size() < 7) continue;
    // The type may be several words, so columns are counted from the end. For "Type 1 WinAnsi yes
    // no no 8 0" the size is 8: words 0 and 1 make "Type 1", and word 8 - 5 = 3 is the emb column.
    for (std::size_t i = 0; i + 6 < rest.size(); ++i) row.type += (row.type.empty() ? "" : " ") + rest[i];
    row.embedded = rest[rest.size() - 5] == "yes";
    rows.push_back(row);
  }
  return rows;
}

// Word boxes of `pdftotext -bbox` (its output, or run on the bytes): the
// word and its xMin, yMin, xMax, yMax.
struct WordBox {
  std::string word;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline std::vector<WordBox> word_boxes_in(const std::string& html) {
  std::vector<WordBox> out;
  // The space after "<word" keeps other tags out, and at + 1 moves the search past the tag just
  // read.
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    WordBox w;
    const auto number = [&](const char* key) {
      const std::size_t k = html.find(key, at);
      // stod stops at the closing quote, so the rest of the page can follow the number.
      return std::stod(html.substr(k + std::strlen(key)));
    };
    w.x0 = number("xMin=\"");
    w.y0 = number("yMin=\"");
    w.x1 = number("xMax=\"");
    w.y1 = number("yMax=\"");
    const std::size_t open = html.find('>', at) + 1;
    // The word is copied as it stands in the markup: an ampersand stays "&amp;".
    w.word = html.substr(open, html.find("</word>", open) - open);
    out.push_back(w);
  }
  return out;
}
// Takes the words of all pages in one list without marking the page; for a single page, run the
// tool with -f and -l and give its output to word_boxes_in().
inline std::vector<WordBox> word_boxes(const Bytes& pdf) { return word_boxes_in(tool_on("pdftotext -bbox {} -", pdf)); }

}  // namespace folvane::test
