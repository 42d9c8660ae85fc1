/*
 * Builds paragraphs greedily from the lines of a page. text_blocks_from groups the runs into lines
 * and offers each line to the open drafts, oldest first; the first one that accepts it takes it,
 * otherwise the line starts a draft of its own. Drafts too far above are closed along the way, and
 * finish_block turns each draft into a block record. A draft only takes lines below its last one,
 * so the lines have to come from top to bottom.
 */
#include "text/text_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "text/sort_key.h"
#include "text/text_items.h"
#include "util/unicode_props.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::text {

namespace {

using bridge::PdfTextBlock;
using bridge::PdfTextItem;
using ItemMap = std::unordered_map<std::uint32_t, const PdfTextItem*>;

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool ends_with_whitespace(std::string_view s) {
  if (s.empty()) return false;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character: in "a"
  // plus U+00A0, bytes 61 C2 A0, i goes from 2 to 1.
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return util::is_whitespace(util::next_code_point(s, i));
}

bool starts_with_whitespace(std::string_view s) {
  std::size_t i = 0;
  return !s.empty() && util::is_whitespace(util::next_code_point(s, i));
}

// Splits at White_Space and joins the pieces with single spaces.
std::string collapse_whitespace(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t begin = i;
    if (util::is_whitespace(util::next_code_point(s, i))) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing white space vanish: "  a  b " becomes "a b".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.append(s.substr(begin, i - begin));
  }
  return out;
}

// A block in the making. Its font key comes from its first line and its gap from the distance
// between its first two lines; neither changes afterwards. start and end begin inverted, so that
// the first run sets both.
struct Draft {
  std::vector<PageTextLine> lines;
  std::string font_key;
  std::optional<float> gap;
  float start = std::numeric_limits<float>::max();   // smallest start of all runs
  float end = -std::numeric_limits<float>::max();    // largest end of all runs

  void add(PageTextLine line) {
    for (const PageTextRun& r : line) {
      start = std::min(start, r.start);
      end = std::max(end, r.end);
    }
    lines.push_back(std::move(line));
  }
};

// The style that the lines of a block must share, taken from the line's dominant run, such as
// "Arial|true|false|proportional". It is empty when that run has no text item.
std::string font_key(const PageTextLine& line, const ItemMap& items) {
  const auto found = items.find(dominant_run(line).objectIndex);
  if (found == items.end()) return {};
  const PdfTextItem& item = *found->second;
  // A typewriter line among a paragraph's lines is code, not the paragraph.
  const bool fixed = item.fixedPitch || font_is_fixed_pitch(item.baseFont, std::nullopt);
  return item.family + "|" + (item.bold ? "true" : "false") + "|" + (item.italic ? "true" : "false") + "|" +
         (fixed ? "fixed" : "proportional");
}

float line_start(const PageTextLine& line) {
  float v = std::numeric_limits<float>::max();
  for (const PageTextRun& r : line) v = std::min(v, r.start);
  return v;
}

float line_end(const PageTextLine& line) {
  float v = -std::numeric_limits<float>::max();
  for (const PageTextRun& r : line) v = std::max(v, r.end);
  return v;
}

// Whether draft `b` takes line `l` as its next line. On success `gap` holds
// the distance between the two baselines.
bool accepts(const Draft& b, const PageTextLine& l, const std::string& key, float& gap) {
  const PageTextLine& last = b.lines.back();
  const PageTextRun& last_dominant = dominant_run(last);
  const PageTextRun& l_dominant = dominant_run(l);
  const float s = last_dominant.size;
  if (b.font_key != key) return false;
  const PointF d0 = last.front().dir, d1 = l.front().dir;
  // The tests are written as !(...) so that a NaN, which fails every comparison, rejects the line.
  // For unit vectors, 0.999 allows a turn of about 2.5 degrees.
  if (!(d0.x * d1.x + d0.y * d1.y > 0.999f)) return false;
  if (!(std::fabs(l_dominant.size - s) <= 0.1f * s)) return false;
  // Baselines grow upwards, so a line below gives a positive gap. At size 12 it must lie between
  // 9.6 and 24.
  gap = last_dominant.baseline - l_dominant.baseline;
  if (!(0.8f * s <= gap && gap <= 2 * s)) return false;
  // Later gaps are held against the first one: with a first gap of 14 at size 10, 12 to 16 passes.
  if (b.gap && !(std::fabs(gap - *b.gap) <= 0.2f * s)) return false;
  const float bs = b.start, be = b.end, ls = line_start(l), le = line_end(l);
  // The line must overlap the draft by at least half the width of the narrower of the two, which
  // keeps neighbouring columns apart.
  if (!(std::min(be, le) - std::max(bs, ls) >= 0.5f * std::min(be - bs, le - ls))) return false;
  if (!(std::fabs(ls - bs) <= 3 * s)) return false;
  const float right = std::max(be, le);
  const float width = right - bs;
  // A last line that stops well short of the right edge ends its paragraph. For a draft from 50 to
  // 550 at size 12, the slack is the larger of 72 and 175, so the last line must reach 375 before
  // a line within that width may follow.
  if (!(line_end(last) >= right - std::max(6 * s, 0.35f * width))) return false;
  return !is_list_item(line_text(l));
}

// Picks the dominant run over all lines together. The pointers spare copying the runs, and the
// returned reference points into the draft, so it is valid only as long as the draft is.
const PageTextRun& block_dominant_run(const Draft& d) {
  std::vector<const PageTextRun*> all;
  for (const PageTextLine& line : d.lines) {
    for (const PageTextRun& r : line) all.push_back(&r);
  }
  return **dominant_run(all.begin(), all.end(), [](const PageTextRun* r) -> const PageTextRun& { return *r; });
}

std::optional<PdfTextBlock> finish_block(const Draft& d, const ItemMap& items, const DisplayFrame& frame) {
  const auto found = items.find(block_dominant_run(d).objectIndex);
  if (found == items.end()) return std::nullopt;
  PdfTextBlock block;
  // The sample item supplies index, font, size and colour; its text and rect are replaced below by
  // those of the whole block.
  block.first = *found->second;
  BoxF box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
           -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (const PageTextLine& line : d.lines) {
    block.lines.push_back(line_text(line));
    for (const PageTextRun& r : line) {
      block.objects.push_back(r.objectIndex);
      // A blank run stays in the object list but does not stretch the box.
      if (visible_char_count(r.text) == 0) continue;
      box.left = std::min(box.left, r.rect.left);
      box.bottom = std::min(box.bottom, r.rect.bottom);
      box.right = std::max(box.right, r.rect.right);
      box.top = std::max(box.top, r.rect.top);
    }
  }
  block.first.text = join_line_texts(block.lines);
  block.first.rect = frame.object_rect(box);
  return block;
}

}  // namespace

bool is_list_item(std::string_view text) {
  std::u32string cps = util::to_code_points(text);
  const auto first_visible = std::find_if(cps.begin(), cps.end(), [](char32_t c) { return !util::is_whitespace(c); });
  cps.erase(cps.begin(), first_visible);
  if (cps.empty()) return false;
  if (kBulletChars.find(cps[0]) != std::u32string_view::npos) return true;
  // Four characters hold the longest numbered opening, "12) ". Three or more digits, as in "2024",
  // are read as a number and not as a list mark.
  const std::u32string_view head = std::u32string_view(cps).substr(0, 4);
  std::size_t digits = 0;
  while (digits < head.size() && is_ascii_digit(head[digits])) ++digits;
  if (digits >= 3) return false;
  if (digits >= 1) {
    const std::u32string_view rest = head.substr(digits);
    // The space after the mark is required, so "3.5" opens no list item. The bullets above and
    // "a)" below need none.
    if (rest.starts_with(U". ") || rest.starts_with(U") ")) return true;
  }
  return head[0] >= U'a' && head[0] <= U'z' && head.size() >= 2 && head[1] == U')';
}

std::string line_text(const PageTextLine& line) {
  std::string joined;
  float prev_end = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const PageTextRun& r = line[i];
    // A space is added only where neither side already has one and the gap exceeds 0.15 of the
    // run's size, so more than 1.5 at size 10.
    if (i > 0 && !ends_with_whitespace(joined) && !starts_with_whitespace(r.text) &&
        r.start - prev_end > 0.15f * r.size) {
      joined.push_back(' ');
    }
    joined += r.text;
    // Keeps the furthest end so far, so that a short run lying over a longer one does not make the
    // next gap look too wide.
    prev_end = i == 0 ? r.end : std::max(prev_end, r.end);
  }
  return collapse_whitespace(joined);
}

std::string join_line_texts(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& next = lines[i];
    if (i == 0) {
      out = next;
      continue;
    }
    bool joins_word = false;
    // "exam-" and "ple" give "example". A capital or a digit after the hyphen keeps it, and so
    // does a digit before it. The size test keeps the subtraction below from wrapping around.
    if (out.size() >= 2 && out.back() == '-') {
      std::size_t before = out.size() - 2;
      while (before > 0 && (static_cast<unsigned char>(out[before]) & 0xC0) == 0x80) --before;
      std::size_t at = before, first = 0;
      joins_word = util::is_alphabetic(util::next_code_point(out, at)) && !next.empty() &&
                   util::is_lower(util::next_code_point(next, first));
    }
    if (joins_word) {
      out.pop_back();
    } else {
      out.push_back(' ');
    }
    out += next;
  }
  return out;
}

std::vector<PdfTextBlock> text_blocks_from(const std::vector<PdfTextItem>& items, std::vector<PageTextRun> runs,
                                           const DisplayFrame& frame) {
  ItemMap item_map;
  item_map.reserve(items.size());
  // The map points into items, which must therefore stay unchanged while blocks are built. For a
  // repeated index the first item counts.
  for (const PdfTextItem& item : items) item_map.emplace(item.index, &item);

  std::vector<Draft> drafts;
  // Positions instead of pointers, because push_back may move the drafts.
  std::vector<std::size_t> open;
  for (PageTextLine& line : group_lines(std::move(runs), true)) {
    const std::string key = font_key(line, item_map);
    bool taken = false;
    for (std::size_t index : open) {
      Draft& d = drafts[index];
      float gap = 0;
      if (!accepts(d, line, key, gap)) continue;
      if (!d.gap) d.gap = gap;
      d.add(std::move(line));
      taken = true;
      break;
    }
    if (!taken) {
      drafts.push_back(Draft{});
      drafts.back().font_key = key;
      drafts.back().add(std::move(line));
      open.push_back(drafts.size() - 1);
    }
    const PageTextRun& r = dominant_run(drafts.back().lines.back());
    std::erase_if(open, [&](std::size_t index) {
      const PageTextRun& d = dominant_run(drafts[index].lines.back());
      // A draft stays open while its last baseline is less than three sizes above r's, 36 at size
      // 12. A NaN closes it.
      return !(3 * std::max(r.size, d.size) > d.baseline - r.baseline);
    });
  }

  std::vector<PdfTextBlock> blocks;
  for (const Draft& d : drafts) {
    // A draft whose dominant run has no text item gives no block, as it has no style sample.
    if (auto block = finish_block(d, item_map, frame)) blocks.push_back(std::move(*block));
  }
  std::stable_sort(blocks.begin(), blocks.end(), [](const PdfTextBlock& a, const PdfTextBlock& b) {
    // Comparing raw NaNs would break the strict ordering that the sort relies on. Blocks with
    // equal keys keep the order in which their drafts were started.
    const float ay = sort_key(a.first.rect.y), by = sort_key(b.first.rect.y);
    if (ay != by) return ay < by;
    return sort_key(a.first.rect.x) < sort_key(b.first.rect.x);
  });
  return blocks;
}

}  // namespace folvane::text
