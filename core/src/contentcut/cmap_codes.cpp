/*
 * Builds the map from a font's shown bytes to character codes and CIDs, out of an embedded CMap
 * stream or a predefined name. A name goes through a cache shared by the process to an installed
 * file, and failing that to the table of code-space ranges, which yields a map without CIDs. Both
 * kinds of text go through parse_cmap, which calls back for the CMap a text builds on and puts
 * that one's entries before its own. The lookups need the ranges sorted by length and first code,
 * so each merge is followed by a sort.
 */
#include "contentcut/cmap_codes.h"
#include "contentcut/cmap_tokens.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace folvane::contentcut {
namespace {

// A CMap larger than this, or with more entries, is not read: the largest
// predefined ones are well under both.
constexpr std::size_t kMaxText = 4 << 20;
// Counted over code-space and CID entries together, for one parsed text; entries taken from a base
// CMap are not counted again.
constexpr std::size_t kMaxEntries = 200000;
// How deep usecmap may nest. A CMap that names itself, directly or through others, is stopped here
// instead of recursing without end.
constexpr int kMaxUses = 4;

// The code-space ranges of the predefined CMaps for horizontal writing,
// by the names that share them.
struct PredefinedSpaces {
  const char* names;  // space-separated
  const char* spaces;  // "00-80 8140-9FFC ..."
};

// Each range bounds every byte on its own: 8140-9FFC takes a first byte of 81 to 9F and a second
// of 40 to FC, so 8220 is outside it although its value lies between the two ends.
constexpr PredefinedSpaces kPredefined[] = {
    {"Identity-H", "0000-FFFF"},
    {"UniCNS-UCS2-H UniGB-UCS2-H UniJIS-UCS2-H UniJIS-UCS2-HW-H UniKS-UCS2-H UniHojo-UCS2-H",
     "0000-D7FF E000-FFFF"},
    {"UniCNS-UTF16-H UniGB-UTF16-H UniJIS-UTF16-H UniJIS2004-UTF16-H UniKS-UTF16-H UniAKR-UTF16-H "
     "UniHojo-UTF16-H",
     "0000-D7FF D800DC00-DBFFDFFF E000-FFFF"},
    {"UniCNS-UTF32-H UniGB-UTF32-H UniJIS-UTF32-H UniJIS2004-UTF32-H UniJISX0213-UTF32-H "
     "UniJISX02132004-UTF32-H UniKS-UTF32-H UniAKR-UTF32-H UniHojo-UTF32-H",
     "00000000-0010FFFF"},
    {"UniCNS-UTF8-H UniGB-UTF8-H UniJIS-UTF8-H UniJIS2004-UTF8-H UniKS-UTF8-H UniAKR-UTF8-H UniHojo-UTF8-H",
     "00-7F C080-DFBF E08080-EFBFBF F0808080-F7BFBFBF"},
    {"78-RKSJ-H 78ms-RKSJ-H 90ms-RKSJ-H 90msp-RKSJ-H Add-RKSJ-H Ext-RKSJ-H RKSJ-H",
     "00-80 8140-9FFC A0-DF E040-FCFC"},
    {"83pv-RKSJ-H 90pv-RKSJ-H", "00-80 8140-9FFC A0-DF E040-FCFC FD-FF"},
    {"H 78-H Add-H Ext-H Hojo-H NWP-H CNS1-H CNS2-H GB-H GBT-H KSC-H", "2121-7E7E"},
    {"EUC-H 78-EUC-H", "00-80 8EA0-8EDF A1A1-FEFE"},
    {"GB-EUC-H GBT-EUC-H KSC-EUC-H", "00-80 A1A1-FEFE"},
    {"GBpc-EUC-H GBTpc-EUC-H", "00-80 A1A1-FCFE FD-FF"},
    {"GBK-EUC-H GBKp-EUC-H", "00-80 8140-FEFE"},
    {"GBK2K-H", "00-7F 8140-FEFE 81308130-FE39FE39"},
    {"B5-H ETen-B5-H ETenms-B5-H HKdla-B5-H HKm314-B5-H HKm471-B5-H", "00-80 A140-FEFE"},
    {"B5pc-H", "00-80 A140-FCFE FD-FF"},
    {"ETHK-B5-H HKscs-B5-H", "00-80 8740-FEFE"},
    {"CNS-EUC-H", "00-80 A1A1-FEFE 8EA1A1A1-8EA1FEFE 8EA2A1A1-8EA2FEFE 8EA3A1A1-8EA3FEFE"},
    {"KSCms-UHC-H KSCms-UHC-HW-H", "00-80 8141-FEFE"},
    {"KSCpc-EUC-H", "00-84 A141-FDFE FE-FF"},
    {"KSC-Johab-H", "00-80 8441-D3FE D831-DEFE E031-F9FE"},
};

// Both ends must have the same length, one to four bytes, to fit the fixed arrays of a Space; any
// other pair gives none.
std::optional<CodeMap::Space> space_of(const std::string& low, const std::string& high) {
  if (low.empty() || low.size() != high.size() || low.size() > 4) return std::nullopt;
  CodeMap::Space s;
  s.length = low.size();
  for (std::size_t i = 0; i < low.size(); ++i) {
    s.low[i] = static_cast<unsigned char>(low[i]);
    s.high[i] = static_cast<unsigned char>(high[i]);
  }
  return s;
}

std::vector<CodeMap::Space> predefined_spaces(const std::string& name) {
  for (const PredefinedSpaces& p : kPredefined) {
    std::istringstream names(p.names);
    for (std::string n; names >> n;) {
      // Whole names are compared, as a search for "H" within the list would hit nearly every
      // entry.
      if (n != name) continue;
      std::vector<CodeMap::Space> out;
      std::istringstream spaces(p.spaces);
      for (std::string range; spaces >> range;) {
        const std::size_t dash = range.find('-');
        if (auto s = space_of(hex_bytes(range.substr(0, dash)), hex_bytes(range.substr(dash + 1)))) out.push_back(*s);
      }
      return out;
    }
  }
  return {};
}

// Nine digits at most: 999999999 fits in 32 bits, so stoul cannot throw and the cast loses
// nothing.
std::optional<unsigned> number_of(const std::optional<std::string>& token) {
  if (!token || token->empty() || token->size() > 9 ||
      !std::all_of(token->begin(), token->end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::stoul(*token));
}

// The name comes from the document and becomes the end of a file path, so one that holds a slash
// or ".." is turned down before the disk is touched.
bool safe_name(const std::string& name) {
  return !name.empty() && name.size() < 64 && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// The installed file of a predefined CMap: poppler-data's, else
// Ghostscript's.
std::optional<std::string> installed_cmap(const std::string& name) {
  if (!safe_name(name)) return std::nullopt;
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  std::error_code ec;
  for (const char* root : {"/usr/share/poppler/cMap", "/usr/share/ghostscript"}) {
    // With the error code given, a root that does not exist makes an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      candidates.push_back(entry.path() / name);
      candidates.push_back(entry.path() / "Resource" / "CMap" / name);
    }
  }
  for (const fs::path& path : candidates) {
    // A failed file_size returns the largest value of its type, so a file whose size cannot be
    // told is passed over like one that is too large.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxText) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return std::nullopt;
}

// Declared ahead because it and parse_with_uses call each other, one level deeper at each usecmap.
std::optional<CodeMap> predefined(const std::string& name, int depth);

std::optional<CodeMap> parse_with_uses(std::string_view text, int depth) {
  return parse_cmap(text, [depth](const std::string& used) -> std::optional<CodeMap> {
    if (depth >= kMaxUses) return std::nullopt;
    return predefined(used, depth + 1);
  });
}

std::optional<CodeMap> predefined(const std::string& name, int depth) {
  if (name == "Identity-H" || name == "Identity-V") {
    CodeMap m;
    m.identity = m.knows_cids = true;
    m.vertical = name == "Identity-V";
    m.spaces = predefined_spaces("Identity-H");
    return m;
  }
  if (auto text = installed_cmap(name)) {
    // A file that does not parse, or gives no code spaces, is not the end: the table below may
    // still know how the name's codes split.
    if (auto m = parse_with_uses(*text, depth); m && !m->spaces.empty()) return m;
  }
  CodeMap m;
  const bool vertical = name.size() > 2 && name.compare(name.size() - 2, 2, "-V") == 0;
  // The table lists horizontal names only, and a vertical CMap splits its codes as its horizontal
  // twin does: 90ms-RKSJ-V is looked up as 90ms-RKSJ-H. knows_cids stays false on this path, so
  // cid() answers none instead of a wrong number.
  m.spaces = predefined_spaces(vertical ? name.substr(0, name.size() - 1) + "H" : name);
  m.vertical = vertical || name == "V";
  // "V" has no "-V" ending to swap, so its twin "H" is named outright.
  if (name == "V") m.spaces = predefined_spaces("H");
  if (m.spaces.empty()) return std::nullopt;
  return m;
}

// The predefined CMaps read once per process.
std::shared_ptr<const CodeMap> predefined_shared(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const CodeMap>> read;
  // Held while the file is read, so two threads never read the same CMap twice. The mutex is not
  // recursive: base CMaps met during that read must go through predefined, not back through this
  // function.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = read.find(name);
  if (found == read.end()) {
    auto m = predefined(name, 0);
    // A failure is kept as a null pointer, so an unknown name is not searched for on disk again.
    found = read.emplace(name, m ? std::make_shared<const CodeMap>(std::move(*m)) : nullptr).first;
  }
  return found->second;
}

}  // namespace

unsigned code_value(std::string_view bytes) {
  unsigned v = 0;
  for (unsigned char c : bytes.substr(0, 4)) v = v << 8 | c;
  return v;
}

// With the ranges 00-80 and 8140-9FFC, the bytes 81 40 match the longer range at one byte and
// complete it at two, giving 2. 81 20 also gives 2, as the match breaks at the second byte, and FF
// gives 1 because no range starts with it.
std::size_t CodeMap::code_length(std::string_view rest) const {
  if (rest.empty()) return 0;
  // As a reader splits them: byte by byte, while a longer range holds the
  // bytes so far.
  for (std::size_t n = 1; n <= 4 && n <= rest.size(); ++n) {
    bool longer = false;
    for (const Space& s : spaces) {
      bool within = s.length >= n;
      for (std::size_t i = 0; within && i < n; ++i) {
        const auto b = static_cast<unsigned char>(rest[i]);
        within = b >= s.low[i] && b <= s.high[i];
      }
      if (!within) continue;
      if (s.length == n) return n;
      longer = true;
    }
    if (!longer) return n;
  }
  // Reached when the string ends inside a longer code: a lone 81 at the end counts as one byte.
  return std::min<std::size_t>(rest.size(), 4);
}

std::optional<unsigned> CodeMap::cid(unsigned code, std::size_t length) const {
  if (identity) return code;
  if (!knows_cids) return std::nullopt;
  // Finds the first range that starts after the code, so the candidates lie just before it. Given
  // 20-7E from CID 1 and a single code 30 with CID 500, code 30 gives 500, while 41 steps back
  // over the single code and gives 1 + 21 hex = 34.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(length, code),
                             [](const std::pair<std::size_t, unsigned>& key, const Range& r) {
                               return key.first < r.length || (key.first == r.length && key.second < r.first);
                             });
  // The last range that holds the code, among the few before it (a single
  // code may be given again inside a range).
  for (int steps = 0; it != ranges.begin() && steps < 64; ++steps) {
    --it;
    // Lengths are sorted first, so every range further back is for shorter codes.
    if (it->length != length) break;
    if (code >= it->first && code <= it->last) return it->cid + (code - it->first);
  }
  return 0u;
}

std::optional<CodeMap> parse_cmap(std::string_view text,
                                  const std::function<std::optional<CodeMap>(const std::string&)>& use) {
  if (text.size() > kMaxText) return std::nullopt;
  CodeMap m;
  m.knows_cids = true;
  CmapTokens tokens(text);
  std::string previous;
  std::size_t entries = 0;
  const auto hex = [](const std::optional<std::string>& t) -> std::optional<std::string> {
    if (!t || t->empty() || (*t)[0] != '<') return std::nullopt;
    return hex_bytes(std::string_view(*t).substr(1));
  };
  while (auto token = tokens.next()) {
    if (*token == "begincodespacerange") {
      for (auto low = tokens.next(); low && *low != "endcodespacerange"; low = tokens.next()) {
        const auto high = hex(tokens.next());
        const auto l = hex(low);
        // A token that is not a hex string fails the whole CMap, whereas a pair of unequal or too
        // long ends is only left out by space_of.
        if (!l || !high || ++entries > kMaxEntries) return std::nullopt;
        if (auto s = space_of(*l, *high)) m.spaces.push_back(*s);
      }
    } else if (*token == "begincidrange" || *token == "begincidchar") {
      const bool range = *token == "begincidrange";
      const std::string end = range ? "endcidrange" : "endcidchar";
      for (auto first = tokens.next(); first && *first != end; first = tokens.next()) {
        const auto f = hex(first);
        // A cidchar entry has no second code and becomes a range of one: <8140> 633 is stored as
        // 8140 to 8140 from CID 633.
        const auto l = range ? hex(tokens.next()) : f;
        const auto cid = number_of(tokens.next());
        if (!f || !l || !cid || f->size() != l->size() || f->size() > 4 || ++entries > kMaxEntries) {
          return std::nullopt;
        }
        const unsigned a = code_value(*f), b = code_value(*l);
        if (b >= a) m.ranges.push_back({f->size(), a, b, *cid});
      }
    } else if (*token == "usecmap" && previous.size() > 1 && previous[0] == '/') {
      // Calling an empty std::function would throw; without a resolver a CMap that builds on
      // another is not read.
      if (!use) return std::nullopt;
      auto base = use(previous.substr(1));
      if (!base) return std::nullopt;
      // The base's entries go in front so that, after the stable sort, this CMap's own entry comes
      // later among equal starts and is the one cid() meets first.
      m.spaces.insert(m.spaces.begin(), base->spaces.begin(), base->spaces.end());
      m.ranges.insert(m.ranges.begin(), base->ranges.begin(), base->ranges.end());
      // If the base knows only its code spaces, the merged map must not claim CIDs either, or
      // cid() would report 0 for codes the base does map.
      m.knows_cids = m.knows_cids && base->knows_cids;
    } else if (previous == "/WMode") {
      m.vertical = *token == "1";
    }
    previous = *token;
  }
  // Later entries win over earlier ones for a code: the sort keeps their
  // order among equal starts, and the lookup takes the last that holds it.
  std::stable_sort(m.ranges.begin(), m.ranges.end(), [](const CodeMap::Range& a, const CodeMap::Range& b) {
    return a.length < b.length || (a.length == b.length && a.first < b.first);
  });
  return m;
}

std::shared_ptr<const CodeMap> read_code_map(QPDFObjectHandle encoding) {
  if (encoding.isName()) {
    const std::string name = encoding.getName().substr(1);
    return safe_name(name) ? predefined_shared(name) : nullptr;
  }
  if (!encoding.isStream()) return nullptr;
  std::string text;
  try {
    auto data = encoding.getStreamData(qpdf_dl_generalized);
    if (data->getSize() > kMaxText) return nullptr;
    text.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    return nullptr;
  }
  QPDFObjectHandle base = encoding.getDict().getKey("/UseCMap");
  // Returns a copy, so the merge never touches the map in the shared cache.
  const auto use = [&](const std::string& name) -> std::optional<CodeMap> {
    if (auto shared = predefined_shared(name)) return *shared;
    return std::nullopt;
  };
  auto m = parse_cmap(text, use);
  if (!m) return nullptr;
  if (base.isName()) {
    auto used = use(base.getName().substr(1));
    if (!used) return nullptr;
    m->spaces.insert(m->spaces.begin(), used->spaces.begin(), used->spaces.end());
    m->ranges.insert(m->ranges.begin(), used->ranges.begin(), used->ranges.end());
    m->knows_cids = m->knows_cids && used->knows_cids;
    // The entries put in front break the order parse_cmap left, and the binary search in cid()
    // depends on it.
    std::stable_sort(m->ranges.begin(), m->ranges.end(), [](const CodeMap::Range& a, const CodeMap::Range& b) {
      return a.length < b.length || (a.length == b.length && a.first < b.first);
    });
  } else if (!base.isNull()) {
    // A base given as something other than a name, such as a stream, is not followed, and the map
    // is refused instead of being returned incomplete.
    return nullptr;
  }
  QPDFObjectHandle mode = encoding.getDict().getKey("/WMode");
  // An integer in the stream's dictionary overrides the writing mode found in the text.
  if (mode.isInteger()) m->vertical = mode.getIntValue() == 1;
  if (m->spaces.empty()) return nullptr;
  return std::make_shared<const CodeMap>(std::move(*m));
}

}  // namespace folvane::contentcut
