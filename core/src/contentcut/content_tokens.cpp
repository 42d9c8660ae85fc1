#include "contentcut/content_tokens.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace folvane::contentcut {
namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }

bool is_delimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

bool ends_token(unsigned char c) { return is_space(c) || is_delimiter(c); }

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the word is a number: a sign, digits, at most one point and at
// least one digit ("4.", ".5", "-.0").
// A number's word read whole without a copy or the locale (a plus sign
// is allowed); false where that reading fails (out of range), and the C
// library reads it as before.
template <typename Number>
bool read_whole(std::string_view w, Number& value) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
  return error == std::errc() && end == w.data() + w.size();
}

ContentObject::Kind number_kind(std::string_view w, bool& number) {
  std::size_t i = w[0] == '+' || w[0] == '-' ? 1 : 0;
  bool digits = false, point = false;
  number = false;
  for (; i < w.size(); ++i) {
    if (w[i] >= '0' && w[i] <= '9') {
      digits = true;
    } else if (w[i] == '.' && !point) {
      point = true;
    } else {
      return ContentObject::Kind::op;
    }
  }
  number = digits;
  return point ? ContentObject::Kind::real : ContentObject::Kind::integer;
}

class Reader {
 public:
  Reader(std::string_view s, const std::atomic<bool>* stop) : s_(s), stop_(stop) {}

  bool read_all(std::vector<ContentItem>& items) {
    while (true) {
      if (stop_ && (items.size() & 1023) == 0 && stop_->load(std::memory_order_relaxed)) return false;
      skip_space();
      if (at_ >= s_.size()) return true;
      const std::size_t start = at_;
      ContentObject o;
      if (!object(o, 0)) return false;
      const bool image = o.isOperatorNamed("ID");
      items.push_back({std::move(o), start, at_ - start});
      if (image && !inline_image(items)) return false;
    }
  }

 private:
  void skip_space() {
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (c == '%') {
        while (at_ < s_.size() && s_[at_] != '\n' && s_[at_] != '\r') ++at_;
      } else if (is_space(c)) {
        ++at_;
      } else {
        return;
      }
    }
  }

  bool object(ContentObject& o, int depth) {
    if (depth > 100) return false;
    const std::size_t start = at_;
    const char c = s_[at_];
    if (c == '(') return literal(o);
    const bool dict = c == '<' && at_ + 1 < s_.size() && s_[at_ + 1] == '<';
    if (c == '<' && !dict) return hex(o);
    if (dict || c == '[') {
      at_ += dict ? 2 : 1;
      const ContentObject::Kind kind = dict ? ContentObject::Kind::dictionary : ContentObject::Kind::array;
      // The members are read into this depth's scratch list, which keeps
      // its room from one array to the next, and then moved into a list of
      // their exact number: one allocation per array, not one per doubling.
      if (scratch_.size() <= static_cast<std::size_t>(depth)) scratch_.resize(depth + 1);
      if (!members(kind, dict ? ">>" : "]", depth)) return false;
      std::vector<ContentObject>& read = scratch_[depth];
      o = ContentObject(kind, s_.substr(start, at_ - start),
                        std::vector<ContentObject>(std::make_move_iterator(read.begin()),
                                                   std::make_move_iterator(read.end())));
      read.clear();
      return true;
    }
    if (c == '/') {
      ++at_;
      while (at_ < s_.size() && !ends_token(static_cast<unsigned char>(s_[at_]))) ++at_;
      o = ContentObject(ContentObject::Kind::name, s_.substr(start, at_ - start));
      return true;
    }
    if (is_delimiter(static_cast<unsigned char>(c))) return false;  // ) > ] { }
    while (at_ < s_.size() && !ends_token(static_cast<unsigned char>(s_[at_]))) ++at_;
    const std::string_view w = s_.substr(start, at_ - start);
    bool number = false;
    const ContentObject::Kind kind = number_kind(w, number);
    if (number) {
      o = ContentObject(kind, w);
    } else if (w == "true" || w == "false") {
      o = ContentObject(ContentObject::Kind::boolean, w);
    } else if (w == "null") {
      o = ContentObject(ContentObject::Kind::null, w);
    } else {
      o = ContentObject(ContentObject::Kind::op, w);
    }
    return true;
  }

  // The members of an array or dictionary up to `close`, into
  // scratch_[depth] (empty before).
  bool members(ContentObject::Kind kind, std::string_view close, int depth) {
    while (true) {
      skip_space();
      if (at_ >= s_.size()) return false;
      if (s_.substr(at_, close.size()) == close) {
        at_ += close.size();
        return kind != ContentObject::Kind::dictionary || scratch_[depth].size() % 2 == 0;
      }
      ContentObject item;
      if (!object(item, depth + 1)) return false;
      // Taken again: reading the item may have grown scratch_.
      scratch_[depth].push_back(std::move(item));
    }
  }

  bool literal(ContentObject& o) {
    const std::size_t start = at_++;
    int open = 1;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '\\') {
        ++at_;
      } else if (c == '(') {
        ++open;
      } else if (c == ')' && --open == 0) {
        o = ContentObject(ContentObject::Kind::string, s_.substr(start, at_ - start));
        return true;
      }
    }
    return false;
  }

  bool hex(ContentObject& o) {
    const std::size_t start = at_++;
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c == '>') {
        o = ContentObject(ContentObject::Kind::hex_string, s_.substr(start, at_ - start));
        return true;
      }
      if (hex_value(c) < 0 && !is_space(c)) return false;
    }
    return false;
  }

  // After `ID`: the byte that ended it, then the image's data up to an
  // `EI` that stands alone with content after it, then `EI`.
  bool inline_image(std::vector<ContentItem>& items) {
    const std::size_t data = ++at_;
    for (std::size_t i = data; i + 1 < s_.size(); ++i) {
      if (s_[i] != 'E' || s_[i + 1] != 'I') continue;
      if (i == data || !is_space(static_cast<unsigned char>(s_[i - 1]))) continue;
      if (i + 2 < s_.size() && !ends_token(static_cast<unsigned char>(s_[i + 2]))) continue;
      if (!content_follows(i + 2)) continue;
      items.push_back({ContentObject(ContentObject::Kind::inline_image, s_.substr(data, i - data)), data, i - data});
      items.push_back({ContentObject(ContentObject::Kind::op, s_.substr(i, 2)), i, 2});
      at_ = i + 2;
      return true;
    }
    return false;
  }

  // Whether what follows an `EI` looks like content rather than more of an
  // image's samples: printable text for a while, or the end.
  bool content_follows(std::size_t from) const {
    const std::size_t to = std::min(s_.size(), from + 32);
    for (std::size_t i = from; i < to; ++i) {
      const auto c = static_cast<unsigned char>(s_[i]);
      if (!is_space(c) && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
  }

  std::string_view s_;
  const std::atomic<bool>* stop_;
  std::size_t at_ = 0;
  std::vector<std::vector<ContentObject>> scratch_;  // by depth: the members being read
};

// At least as many as the content's objects and operators at its top level
// (in the usual content), found in one pass: the places where a token may
// start, after a space or a closing delimiter, or at an opening one. Room
// reserved for them and not written to is never touched.
std::size_t item_bound(std::string_view content) {
  std::size_t n = 0;
  bool after_break = true;
  for (const char ch : content) {
    const auto c = static_cast<unsigned char>(ch);
    const bool space = is_space(c);
    if (!space && (after_break || c == '(' || c == '[' || c == '<' || c == '/')) ++n;
    after_break = space || c == ')' || c == ']' || c == '>';
  }
  return n + 2;  // an inline image's data and `EI` may follow its `ID` closely
}

}  // namespace

double ContentObject::getNumericValue() const {
  if (kind_ == Kind::integer) return static_cast<double>(getIntValue());
  if (kind_ != Kind::real) return 0;
  double value = 0;
  if (read_whole(raw_, value)) return value;
  const std::string text(raw_);
  return std::strtod(text.c_str(), nullptr);
}

long long ContentObject::getIntValue() const {
  if (kind_ == Kind::real) return static_cast<long long>(getNumericValue());
  if (kind_ != Kind::integer) return 0;
  long long value = 0;
  if (read_whole(raw_, value)) return value;
  const std::string text(raw_);
  return std::strtoll(text.c_str(), nullptr, 10);
}

std::string ContentObject::getStringValue() const {
  std::string out;
  if (kind_ == Kind::hex_string) {
    int high = -1;
    for (std::size_t i = 1; i + 1 < raw_.size(); ++i) {
      const int v = hex_value(static_cast<unsigned char>(raw_[i]));
      if (v < 0) continue;
      if (high < 0) {
        high = v;
      } else {
        out += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    if (high >= 0) out += static_cast<char>(high * 16);
    return out;
  }
  if (kind_ != Kind::string) return out;
  const std::string_view s = raw_.substr(1, raw_.size() - 2);
  // Most strings hold no escape and no end of line: their bytes as they
  // stand.
  if (s.find_first_of("\\\r") == std::string_view::npos) return std::string(s);
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r') {
      // An end of line in a string is a line feed.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += '\n';
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      if (c != '\\') out += c;
      continue;
    }
    const char e = s[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case '\r':
        if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        break;
      case '\n': break;
      default:
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k) v = v * 8 + (s[++i] - '0');
          out += static_cast<char>(v & 0xff);
        } else {
          out += e;
        }
    }
  }
  return out;
}

bool ContentObject::isEmptyString() const {
  if (kind_ == Kind::hex_string) {
    for (std::size_t i = 1; i + 1 < raw_.size(); ++i) {
      if (hex_value(static_cast<unsigned char>(raw_[i])) >= 0) return false;
    }
    return true;
  }
  if (kind_ != Kind::string) return true;
  // A byte that is not an escape shows itself; only escapes (a continued
  // line) may show nothing.
  const std::string_view s = raw_.substr(1, raw_.size() - 2);
  if (s.find('\\') == std::string_view::npos) return s.empty();
  return getStringValue().empty();
}

std::string ContentObject::getName() const {
  if (kind_ != Kind::name) return {};
  if (raw_.find('#') == std::string_view::npos) return std::string(raw_);
  std::string out;
  for (std::size_t i = 0; i < raw_.size(); ++i) {
    if (raw_[i] == '#' && i + 2 < raw_.size() && hex_value(static_cast<unsigned char>(raw_[i + 1])) >= 0 &&
        hex_value(static_cast<unsigned char>(raw_[i + 2])) >= 0) {
      out += static_cast<char>(hex_value(static_cast<unsigned char>(raw_[i + 1])) * 16 +
                               hex_value(static_cast<unsigned char>(raw_[i + 2])));
      i += 2;
    } else {
      out += raw_[i];
    }
  }
  return out;
}

bool ContentObject::isNameAndEquals(std::string_view name) const {
  if (kind_ != Kind::name) return false;
  if (raw_.find('#') == std::string_view::npos) return raw_ == name;
  return getName() == name;
}

QPDFObjectHandle ContentObject::handle() const {
  switch (kind_) {
    case Kind::null: return QPDFObjectHandle::newNull();
    case Kind::boolean: return QPDFObjectHandle::newBool(getBoolValue());
    case Kind::integer: return QPDFObjectHandle::newInteger(getIntValue());
    case Kind::real: return QPDFObjectHandle::newReal(std::string(raw_));
    case Kind::string:
    case Kind::hex_string: return QPDFObjectHandle::newString(getStringValue());
    case Kind::name: return QPDFObjectHandle::newName(getName());
    case Kind::op: return QPDFObjectHandle::newOperator(std::string(raw_));
    case Kind::inline_image: return QPDFObjectHandle::newInlineImage(std::string(raw_));
    case Kind::array: {
      QPDFObjectHandle array = QPDFObjectHandle::newArray();
      for (const ContentObject& item : items_) array.appendItem(item.handle());
      return array;
    }
    case Kind::dictionary: {
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      for (std::size_t i = 0; i + 1 < items_.size(); i += 2) {
        if (items_[i].isName()) dict.replaceKey(items_[i].getName(), items_[i + 1].handle());
      }
      return dict;
    }
  }
  return QPDFObjectHandle::newNull();
}

bool read_content_items(std::string_view content, std::vector<ContentItem>& items, const std::atomic<bool>* stop) {
  items.clear();
  items.reserve(item_bound(content));
  return Reader(content, stop).read_all(items);
}

}  // namespace folvane::contentcut
