#include "contentcut/font_metrics.h"

#include "fonts/free_type_face.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace folvane::contentcut {
namespace {

// A standard font as the generated tables give it: glyph names and widths
// ("A 722 B 667 ..."), and for the symbolic fonts their own encoding.
struct StandardFontTable {
  const char* name;
  const char* widths;
  const char* builtin;
};

#include "contentcut/standard_font_tables.inc"

std::vector<std::string> words_of(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The standard font a base font name stands for (a subset tag and the
// common names of the metric-compatible system fonts allowed).
const StandardFontTable* standard_font(std::string base) {
  if (base.size() > 7 && base[6] == '+') base = base.substr(7);
  static const std::unordered_map<std::string, std::string> aliases = {
      {"Arial", "Helvetica"}, {"ArialMT", "Helvetica"}, {"Arial,Bold", "Helvetica-Bold"},
      {"Arial-BoldMT", "Helvetica-Bold"}, {"Arial,Italic", "Helvetica-Oblique"},
      {"Arial-ItalicMT", "Helvetica-Oblique"}, {"Arial,BoldItalic", "Helvetica-BoldOblique"},
      {"Arial-BoldItalicMT", "Helvetica-BoldOblique"}, {"TimesNewRoman", "Times-Roman"},
      {"TimesNewRomanPSMT", "Times-Roman"}, {"TimesNewRoman,Bold", "Times-Bold"},
      {"TimesNewRomanPS-BoldMT", "Times-Bold"}, {"TimesNewRoman,Italic", "Times-Italic"},
      {"TimesNewRomanPS-ItalicMT", "Times-Italic"}, {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
      {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"}};
  if (auto alias = aliases.find(base); alias != aliases.end()) base = alias->second;
  for (const StandardFontTable& t : kStandardFonts) {
    if (base == t.name) return &t;
  }
  return nullptr;
}

// The glyph names of codes 0 to 255 under a named encoding; empty when the
// name is none of the three.
std::vector<std::string> named_encoding(const std::string& name) {
  if (name == "/StandardEncoding") return words_of(kStandardEncoding);
  if (name == "/WinAnsiEncoding") return words_of(kWinAnsiEncoding);
  if (name == "/MacRomanEncoding") return words_of(kMacRomanEncoding);
  return {};
}

// The glyph names of codes 0 to 255 by the font's /Encoding: a named base
// encoding (or `builtin` where none is named) with the /Differences over
// it; an empty name where the encoding names none. None for an encoding of
// another kind.
std::optional<std::vector<std::string>> encoding_names(QPDFObjectHandle font, std::vector<std::string> names) {
  QPDFObjectHandle encoding = font.getKey("/Encoding");
  QPDFObjectHandle base = encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : encoding;
  if (base.isName()) {
    names = named_encoding(base.getName());
    if (names.size() != 256) return std::nullopt;
  } else if (!base.isNull()) {
    return std::nullopt;
  }
  if (names.size() != 256) return std::nullopt;
  if (encoding.isDictionary() && encoding.getKey("/Differences").isArray()) {
    long long code = -1;
    for (QPDFObjectHandle item : encoding.getKey("/Differences").aitems()) {
      if (item.isInteger()) {
        code = item.getIntValue();
      } else if (item.isName() && code >= 0 && code < 256) {
        names[static_cast<std::size_t>(code++)] = item.getName().substr(1);
      }
    }
  }
  return names;
}

// The widths of a standard font listed without widths, by its encoding.
bool read_standard_widths(QPDFObjectHandle font, const StandardFontTable& table, FontMetrics& m) {
  const auto names =
      encoding_names(font, *table.builtin ? words_of(table.builtin) : named_encoding("/StandardEncoding"));
  if (!names) return false;
  std::unordered_map<std::string, double> widths;
  const std::vector<std::string> pairs = words_of(table.widths);
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) widths[pairs[i]] = std::stod(pairs[i + 1]);
  for (unsigned code = 0; code < 256; ++code) {
    if (auto w = widths.find((*names)[code]); w != widths.end()) m.widths[code] = w->second;
  }
  return true;
}

// The glyph the font program's own encoding gives a code: a Type 1 font's
// built-in encoding, a symbolic TrueType font's (3,0) or (1,0) table, and
// last a Unicode table read with the code as its character.
FT_UInt own_glyph(FT_Face face, unsigned code) {
  for (const bool unicode : {false, true}) {
    for (int i = 0; i < face->num_charmaps; ++i) {
      FT_CharMap map = face->charmaps[i];
      if ((map->encoding == FT_ENCODING_UNICODE) != unicode || FT_Set_Charmap(face, map) != 0) continue;
      if (map->platform_id == 3 && map->encoding_id == 0) {
        if (FT_UInt glyph = FT_Get_Char_Index(face, 0xF000 + code)) return glyph;
      }
      if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
    }
  }
  return 0;
}

// The widths of a font listed without widths, from the font program it
// embeds (read with FreeType): each code's glyph by the name the encoding
// gives it, else by the program's own encoding.
bool read_embedded_widths(QPDFObjectHandle font, FontMetrics& m) {
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return false;
  QPDFObjectHandle program;
  for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
    if (descriptor.getKey(key).isStream()) program = descriptor.getKey(key);
  }
  if (!program.isStream()) return false;
  const auto names = encoding_names(font, std::vector<std::string>(256));
  if (!names) return false;
  std::shared_ptr<Buffer> data;
  try {
    data = program.getStreamData(qpdf_dl_generalized);
  } catch (const std::exception&) {
    return false;
  }
  fonts::FreeTypeFace ft;
  if (!ft.open(data->getBuffer(), data->getSize()) || ft.face->units_per_EM == 0) return false;
  for (unsigned code = 0; code < 256; ++code) {
    const std::string& name = (*names)[code];
    FT_UInt glyph = name.empty() ? 0 : FT_Get_Name_Index(ft.face, name.c_str());
    if (glyph == 0) glyph = own_glyph(ft.face, code);
    if (glyph == 0 || FT_Load_Glyph(ft.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_TRANSFORM) != 0) continue;
    m.widths[code] = static_cast<double>(ft.face->glyph->metrics.horiAdvance) * 1000 / ft.face->units_per_EM;
  }
  return !m.widths.empty();
}

std::optional<double> number(QPDFObjectHandle o) {
  if (!o.isNumber()) return std::nullopt;
  const double v = o.getNumericValue();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::string name_of(QPDFObjectHandle o) { return o.isName() ? o.getName() : std::string(); }

// The glyph box's height from a font descriptor: /Ascent and /Descent, else
// the /FontBBox; `unit` carries width units into text space.
void read_height(QPDFObjectHandle descriptor, double unit, FontMetrics& m) {
  if (!descriptor.isDictionary()) return;
  const auto ascent = number(descriptor.getKey("/Ascent"));
  const auto descent = number(descriptor.getKey("/Descent"));
  if (ascent && descent && *ascent > *descent && *ascent > 0) {
    m.ascent = *ascent * unit;
    m.descent = std::min(*descent, 0.0) * unit;
    return;
  }
  QPDFObjectHandle bbox = descriptor.getKey("/FontBBox");
  if (bbox.isArray() && bbox.getArrayNItems() == 4) {
    const auto bottom = number(bbox.getArrayItem(1)), top = number(bbox.getArrayItem(3));
    if (bottom && top && *top > *bottom && *top > 0) {
      m.ascent = *top * unit;
      m.descent = std::min(*bottom, 0.0) * unit;
    }
  }
}

bool read_simple_widths(QPDFObjectHandle font, FontMetrics& m) {
  QPDFObjectHandle widths = font.getKey("/Widths");
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (descriptor.isDictionary()) {
    if (auto missing = number(descriptor.getKey("/MissingWidth"))) m.default_width = *missing;
  }
  if (!widths.isArray()) {
    // Only the standard fonts need no list; for another font the program
    // it embeds tells.
    const std::string base = name_of(font.getKey("/BaseFont"));
    if (base.rfind("/Courier", 0) == 0 || base.rfind("/CourierNew", 0) == 0) {
      m.default_width = 600;
      return true;
    }
    const StandardFontTable* table = base.empty() ? nullptr : standard_font(base.substr(1));
    if (table) return read_standard_widths(font, *table, m);
    return read_embedded_widths(font, m);
  }
  const auto first = number(font.getKey("/FirstChar")).value_or(0);
  if (first < 0 || first > 255) return false;
  const int n = widths.getArrayNItems();
  for (int i = 0; i < n && first + i <= 255; ++i) {
    if (auto w = number(widths.getArrayItem(i))) m.widths[static_cast<unsigned>(first) + i] = *w;
  }
  return true;
}

bool read_cid_widths(QPDFObjectHandle cid_font, FontMetrics& m) {
  m.default_width = number(cid_font.getKey("/DW")).value_or(1000);
  QPDFObjectHandle w = cid_font.getKey("/W");
  if (w.isNull()) return true;
  if (!w.isArray()) return false;
  const int n = w.getArrayNItems();
  for (int i = 0; i < n;) {
    const auto first = number(w.getArrayItem(i));
    if (!first || *first < 0 || *first > 65535 || i + 1 >= n) return false;
    QPDFObjectHandle next = w.getArrayItem(i + 1);
    if (next.isArray()) {
      const int k = next.getArrayNItems();
      for (int j = 0; j < k && *first + j <= 65535; ++j) {
        if (auto v = number(next.getArrayItem(j))) m.widths[static_cast<unsigned>(*first) + j] = *v;
      }
      i += 2;
      continue;
    }
    const auto last = number(next);
    const auto value = i + 2 < n ? number(w.getArrayItem(i + 2)) : std::nullopt;
    if (!last || !value || *last < *first || *last > 65535) return false;
    for (double c = *first; c <= *last; ++c) m.widths[static_cast<unsigned>(c)] = *value;
    i += 3;
  }
  return true;
}

std::optional<FontMetrics> read_metrics(QPDFObjectHandle font, bool vertical_too) {
  if (!font.isDictionary()) return std::nullopt;
  FontMetrics m;
  const std::string subtype = name_of(font.getKey("/Subtype"));
  if (subtype == "/Type0") {
    m.cmap = read_code_map(font.getKey("/Encoding"));
    if (!m.cmap || (m.cmap->vertical && !vertical_too)) return std::nullopt;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1) return std::nullopt;
    QPDFObjectHandle cid_font = descendants.getArrayItem(0);
    if (!cid_font.isDictionary() || !read_cid_widths(cid_font, m)) return std::nullopt;
    if (m.cmap->vertical) {
      auto vertical = read_vertical_metrics(cid_font);
      if (!vertical) return std::nullopt;
      // Without the CMap's CIDs every code must have the same metrics.
      if (!m.cmap->identity && !m.cmap->knows_cids && !all_default(*vertical)) return std::nullopt;
      m.vertical = std::make_shared<const VerticalMetrics>(std::move(*vertical));
    }
    // Without the CMap's CIDs every code must have the same width.
    if (!m.cmap->identity && !m.cmap->knows_cids &&
        std::any_of(m.widths.begin(), m.widths.end(), [&](const auto& w) { return w.second != m.default_width; })) {
      return std::nullopt;
    }
    read_height(cid_font.getKey("/FontDescriptor"), 0.001, m);
    return m;
  }
  if (subtype == "/Type3") {
    QPDFObjectHandle matrix = font.getKey("/FontMatrix");
    if (!matrix.isArray() || matrix.getArrayNItems() != 6) return std::nullopt;
    std::vector<double> v;
    for (int i = 0; i < 6; ++i) {
      auto n = number(matrix.getArrayItem(i));
      if (!n) return std::nullopt;
      v.push_back(*n);
    }
    if (v[1] != 0 || v[2] != 0 || v[0] == 0 || v[3] == 0) return std::nullopt;
    m.scale = v[0];
    if (!read_simple_widths(font, m)) return std::nullopt;
    QPDFObjectHandle bbox = font.getKey("/FontBBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
      const auto bottom = number(bbox.getArrayItem(1)), top = number(bbox.getArrayItem(3));
      if (bottom && top && *top != *bottom) {
        m.ascent = std::max(*top * v[3], *bottom * v[3]);
        m.descent = std::min(std::min(*top * v[3], *bottom * v[3]), 0.0);
      }
    }
    if (m.ascent <= 0) m.ascent = 0.8;
    return m;
  }
  if (!read_simple_widths(font, m)) return std::nullopt;
  read_height(font.getKey("/FontDescriptor"), 0.001, m);
  return m;
}

std::optional<FontMetrics> with_byte_advances(std::optional<FontMetrics> m) {
  if (m && !m->cmap) {
    for (unsigned code = 0; code < 256; ++code) m->byte_advances.push_back(m->advance(code));
  }
  return m;
}

}  // namespace

std::optional<FontMetrics> read_font_metrics(QPDFObjectHandle font) {
  return with_byte_advances(read_metrics(font, false));
}

std::optional<FontMetrics> read_placing_metrics(QPDFObjectHandle font) {
  return with_byte_advances(read_metrics(font, true));
}

}  // namespace folvane::contentcut
