/*
 * Turns the raw facts of text objects into display-ready items and holds the rules that read style
 * from font names. text_items_from_objects leaves out objects that show nothing, then takes the
 * subset tag off the font name before asking for weight, slant and family. Names are judged
 * together with the descriptor flags because either may be silent about a style.
 */
#include "text/text_items.h"

#include <array>

#include "util/unicode_props.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::text {

namespace {

constexpr std::array<std::string_view, 5> kBoldWords = {"bold", "black", "heavy", "semibold", "demi"};
// Bits of the font descriptor's /Flags, which PDF numbers from 1: fixed pitch is bit 1, serif 2,
// italic 7 and force bold 19.
constexpr int kFixedPitchFlag = 0x1;
constexpr int kSerifFlag = 0x2;
constexpr int kForceBoldFlag = 0x40000;
constexpr int kItalicFlag = 0x40;

// TeX's Computer Modern names its faces by abbreviations: "CMBX12" bold
// extended, "CMTI10" text italic, "CMSSI10" sans italic.
constexpr std::array<std::string_view, 3> kTexBoldNames = {"cmbx", "cmb1", "cmssbx"};
// "cmbxti" and "cmbxsl" also begin with "cmbx" from the bold list, so such a face is both bold and
// italic.
constexpr std::array<std::string_view, 7> kTexItalicNames = {"cmti", "cmsl",  "cmmi", "cmbxti",
                                                             "cmbxsl", "cmitt", "cmssi"};

// Changes only A to Z, independent of the locale, so the bytes of other UTF-8 characters stay
// whole.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

SubsetSplit split_subset_prefix(std::string_view name) {
  // "ABCDEF+Arial" gives "Arial" and true. At least one character must follow the plus, so a bare
  // "ABCDEF+" stays as it is and the base name is not left empty.
  if (name.size() >= 8 && name[6] == '+') {
    bool capitals = true;
    for (std::size_t i = 0; i < 6; ++i) capitals = capitals && name[i] >= 'A' && name[i] <= 'Z';
    if (capitals) return {std::string(name.substr(7)), true};
  }
  return {std::string(name), false};
}

// Any one sign is enough: a word anywhere in the name, a TeX name at its start, the flag or the
// weight. The TeX names match only at the start, so the subset tag must be gone already.
bool font_is_bold(std::string_view base_font, std::optional<int> flags, std::optional<int> weight) {
  const std::string lower = ascii_lower(base_font);
  for (std::string_view word : kBoldWords) {
    if (lower.find(word) != std::string::npos) return true;
  }
  for (std::string_view name : kTexBoldNames) {
    if (starts_with(lower, name)) return true;
  }
  if (flags && (*flags & kForceBoldFlag)) return true;
  // Only these four values count; a weight of 650 is not bold by this test.
  return weight && (*weight == 600 || *weight == 700 || *weight == 800 || *weight == 900);
}

bool font_is_italic(std::string_view base_font, std::optional<int> flags) {
  const std::string lower = ascii_lower(base_font);
  if (lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos) return true;
  for (std::string_view name : kTexItalicNames) {
    if (starts_with(lower, name)) return true;
  }
  return flags && (*flags & kItalicFlag);
}

bool font_is_fixed_pitch(std::string_view base_font, std::optional<int> flags) {
  if (flags && (*flags & kFixedPitchFlag)) return true;
  // Takes the tag off itself, so names with and without one work; otherwise the "cm" test below
  // would miss a tagged "CMTT10".
  const std::string lower = ascii_lower(split_subset_prefix(base_font).base_font);
  if (lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos) return true;
  // "tt" alone would also match inside ordinary names such as "Ottawa", hence the "cm" in front.
  return starts_with(lower, "cm") && lower.find("tt") != std::string::npos;
}

std::string derive_family(std::string_view base_font) {
  // Style words follow the first comma or hyphen: "TimesNewRomanPS-BoldMT" leaves
  // "TimesNewRomanPS", and the suffix step below makes that "TimesNewRoman". Without either mark
  // the whole name is kept.
  std::string_view part = base_font.substr(0, base_font.find_first_of(",-"));
  if (part.size() > 4 && ends_with(part, "PSMT")) {
    part.remove_suffix(4);
  } else if (part.size() >= 3 && (ends_with(part, "PS") || ends_with(part, "MT"))) {
    part.remove_suffix(2);
  }
  std::string out;
  out.reserve(part.size() + 4);
  char32_t previous = 0;
  for (std::size_t i = 0; i < part.size();) {
    const char32_t c = util::next_code_point(part, i);
    // A space goes only between a lower-case and an upper-case letter: "TimesNewRoman" becomes
    // "Times New Roman", while "MSGothic" stays in one piece.
    if (!out.empty() && util::is_upper(c) && util::is_lower(previous)) out.push_back(' ');
    util::append_utf8(out, c);
    previous = c;
  }
  return out;
}

std::string font_family(std::string_view base_font, const std::optional<std::string>& reported, bool embedded) {
  // A font that is not embedded is drawn with a stand-in face, and PDFium
  // names that face: the document's own name is the base font's.
  if (embedded && reported && !util::trim_whitespace(*reported).empty() && reported->find('+') == std::string::npos) {
    return *reported;
  }
  return derive_family(base_font);
}

std::uint32_t packed_color(const std::optional<std::array<unsigned, 4>>& rgba) {
  if (!rgba) return 0xFF000000u;
  const auto [r, g, b, a] = *rgba;
  // A component above 255 would spill into the bits of its neighbour. Within range, opaque red
  // (255, 0, 0, 255) packs to 0xFFFF0000.
  if (r > 255 || g > 255 || b > 255 || a > 255) return 0xFF000000u;
  return a << 24 | r << 16 | g << 8 | b;
}

std::string replace_no_break_spaces(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // U+00A0 is the byte pair C2 A0 in UTF-8. C2 only ever starts a character, so the pair cannot
    // match across two others.
    if (utf8[i] == '\xC2' && i + 1 < utf8.size() && utf8[i + 1] == '\xA0') {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

float scaled_font_size(const TextObjectFacts& object, const DisplayFrame& frame) {
  // A font size of 10 with a displayed d of 1.2 gives 12. The sign of d is kept.
  const float d = object.matrix ? frame.to_display(*object.matrix).d : 0.0f;
  return object.font_size * d;
}

std::vector<bridge::PdfTextItem> text_items_from_objects(const std::vector<TextObjectFacts>& objects,
                                                         const DisplayFrame& frame) {
  std::vector<bridge::PdfTextItem> items;
  for (const TextObjectFacts& o : objects) {
    if (!shows_text(o.render_mode)) continue;
    std::string text = replace_no_break_spaces(o.text);
    // Skipped objects leave no gap in the list, so an item's position is not its object index; use
    // item.index to find the object.
    if (util::trim_whitespace(text).empty() || !o.bounds) continue;
    bridge::PdfTextItem item;
    item.index = o.object_index;
    item.text = std::move(text);
    item.rect = frame.object_rect(bounding_box(frame.to_display(*o.bounds)));
    item.fontKey = o.font.base_name;
    // The split name is read for weight, slant and family before it is moved into baseFont.
    // fontKey keeps the full name with its tag.
    SubsetSplit names = split_subset_prefix(o.font.base_name);
    item.bold = font_is_bold(names.base_font, o.font.flags, o.font.weight);
    item.italic = font_is_italic(names.base_font, o.font.flags);
    item.family = font_family(names.base_font, o.font.family_name, o.font.embedded);
    item.baseFont = std::move(names.base_font);
    item.subset = names.subset;
    item.size = scaled_font_size(o, frame);
    item.color = packed_color(o.fill);
    item.embedded = o.font.embedded;
    item.serif = o.font.flags && (*o.font.flags & kSerifFlag);
    item.fixedPitch = o.font.flags && (*o.font.flags & kFixedPitchFlag);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace folvane::text
