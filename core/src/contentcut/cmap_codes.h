// The character codes of a composite font's CMap: how a shown string splits
// into codes (the CMap's code-space ranges, one to four bytes a code) and
// the CID each code selects, whose width the descendant font's /W gives.
// Read from an embedded CMap stream, or for a predefined CMap from its
// file where one is installed (poppler-data, Ghostscript); without the
// file, the predefined CMaps' code-space ranges are known here (they are
// few and fixed), their CIDs are not.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace folvane::contentcut {

class CodeMap {
 public:
  struct Space {
    std::size_t length = 1;  // bytes
    unsigned char low[4] = {}, high[4] = {};
  };
  struct Range {
    std::size_t length = 1;
    unsigned first = 0, last = 0, cid = 0;  // codes first..last select cid, cid + 1, ...
  };

  // How many bytes the code at the start of `rest` takes: the code-space
  // range it lies in; else, as a reader does with a code outside every
  // range, the shortest range whose first byte it matches, else one byte.
  // Never more than `rest` holds, never 0 for bytes left.
  std::size_t code_length(std::string_view rest) const;

  // The CID of a code; none where the map does not know CIDs (a predefined
  // CMap without its file), 0 (.notdef) for a code it does not map.
  std::optional<unsigned> cid(unsigned code, std::size_t length) const;

  bool identity = false;      // the code is the CID (Identity-H)
  bool knows_cids = false;    // the CID ranges were read
  bool vertical = false;      // WMode 1
  std::vector<Space> spaces;
  std::vector<Range> ranges;  // sorted by (length, first) once read
};

// The code's value: its bytes, high byte first.
unsigned code_value(std::string_view bytes);

// The CMap of a Type0 font's /Encoding (a name or a stream); none when it
// cannot be read, or is none of the known predefined ones without a file.
std::shared_ptr<const CodeMap> read_code_map(QPDFObjectHandle encoding);

// A CMap's text parsed (the code-space, CID range and CID char blocks, the
// writing mode), bounded in size; `use` is called with the name of a CMap
// it builds on (usecmap) and gives that one's map, or none.
std::optional<CodeMap> parse_cmap(std::string_view text,
                                  const std::function<std::optional<CodeMap>(const std::string&)>& use = {});

}  // namespace folvane::contentcut
