// The Unicode text of a composite font's character codes, for text PDFium's
// text page does not list: from the font's /ToUnicode CMap (bfchar and
// bfrange entries), else, for a predefined CMap, from the character set its
// name tells (Shift-JIS, EUC, GBK, Big Five, UTF-16, UTF-8, UTF-32), decoded
// with ICU.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

struct UConverter;

namespace folvane::search {

class CodeText {
 public:
  // The text of the code `bytes`; empty when the font does not tell it.
  std::u32string text(std::string_view bytes) const;

  // The reading of a Type0 font dictionary; none when neither its
  // /ToUnicode nor its /Encoding tells any text.
  static std::optional<CodeText> of(QPDFObjectHandle font);

  // The reading of a /ToUnicode CMap's bytes alone.
  static CodeText from_cmap(std::string_view cmap);

  // The ICU character set of a predefined CMap's name; empty when it has
  // none (Identity-H, Identity-V, a CMap of CIDs such as "H").
  static std::string charset_of(std::string_view cmap_name);

 private:
  struct Range {
    std::string low, high;                    // codes of one length
    std::vector<std::u32string> texts;        // one (the first code's, counted on) or one per code
  };
  std::vector<Range> ranges_;
  // The predefined CMap's character set, opened once for every code of
  // the font; shared by copies, which one thread at a time uses.
  std::shared_ptr<UConverter> converter_;
};

}  // namespace folvane::search
