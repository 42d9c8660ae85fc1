#include "lock/field_keys.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::lock {
namespace {

using Handle = QPDFObjectHandle;

bool is_space(std::uint8_t c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_delimiter(std::uint8_t c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The nesting a skipped value may have; deeper ones are left to qpdf.
constexpr int kMaxDepth = 16;

struct Keys {
  std::optional<std::string> type;        // /FT
  std::optional<QPDFObjGen> value;        // /V
  std::optional<std::vector<QPDFObjGen>> kids;  // /Kids
};

// A reader of the plain subset of the object syntax: every function returns
// false on anything outside it, and the object is then left to qpdf.
class Plain {
 public:
  Plain(const std::uint8_t* at, const std::uint8_t* end) : p_(at), end_(end) {}

  // "n g obj << ... >> endobj" for `og`, its keys of interest in `keys`.
  bool object(QPDFObjGen og, Keys& keys) {
    long long n = 0, g = 0;
    if (!integer(n) || !integer(g) || n != og.getObj() || g != og.getGen() || !keyword("obj")) return false;
    space();
    if (!opens_dictionary()) return false;
    if (!dictionary(keys)) return false;
    return keyword("endobj");
  }

 private:
  void space() {
    while (p_ < end_ && is_space(*p_)) ++p_;
  }
  bool ends_token() const { return p_ == end_ || is_space(*p_) || is_delimiter(*p_); }
  bool opens_dictionary() const { return end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '<'; }

  // Digits only, as a reference's numbers are written.
  bool integer(long long& v) {
    space();
    const std::uint8_t* from = p_;
    v = 0;
    while (p_ < end_ && is_digit(*p_) && p_ - from < 10) v = v * 10 + (*p_++ - '0');
    return p_ > from && ends_token();
  }
  bool keyword(std::string_view word) {
    space();
    const std::string_view rest(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(end_ - p_));
    if (rest.substr(0, word.size()) != word) return false;
    p_ += word.size();
    return ends_token();
  }
  // A name without # escapes, with its slash.
  bool name(std::string& out) {
    space();
    if (p_ == end_ || *p_ != '/') return false;
    const std::uint8_t* from = p_++;
    while (p_ < end_ && !is_space(*p_) && !is_delimiter(*p_)) {
      if (*p_ == '#') return false;
      ++p_;
    }
    out.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(p_ - from));
    return true;
  }
  // "n g R" with n > 0.
  bool reference(QPDFObjGen& og) {
    long long n = 0, g = 0;
    if (!integer(n) || !integer(g) || !keyword("R") || n <= 0 || n > 0x7fffffff || g > 0xffff) return false;
    og = QPDFObjGen(static_cast<int>(n), static_cast<int>(g));
    return true;
  }
  bool references(std::vector<QPDFObjGen>& out) {
    space();
    if (p_ == end_ || *p_ != '[') return false;
    return items([&] {
      QPDFObjGen og;
      if (!reference(og)) return false;
      out.push_back(og);
      return true;
    });
  }

  // The items of a list whose "[" is next, each read by `item`, and its "]".
  template <class Item>
  bool items(Item&& item) {
    ++p_;
    for (;;) {
      space();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (!item()) return false;
    }
  }

  // The entries of a dictionary whose "<<" is next, each value read by
  // `value` after its key, and its ">>".
  template <class Value>
  bool entries(Value&& value) {
    p_ += 2;
    for (;;) {
      space();
      if (end_ - p_ >= 2 && p_[0] == '>' && p_[1] == '>') {
        p_ += 2;
        return true;
      }
      std::string key;
      if (!name(key) || !value(key)) return false;
    }
  }

  bool dictionary(Keys& keys) {
    return entries([&](const std::string& key) {
      if (key == "/FT") {
        std::string type;
        if (keys.type || !name(type)) return false;
        keys.type = std::move(type);
        return true;
      }
      if (key == "/V") {
        QPDFObjGen og;
        if (keys.value || !reference(og)) return false;
        keys.value = og;
        return true;
      }
      if (key == "/Kids") {
        std::vector<QPDFObjGen> kids;
        if (keys.kids || !references(kids)) return false;
        keys.kids = std::move(kids);
        return true;
      }
      return skip(0);
    });
  }

  // One value of another key, passed over.
  bool skip(int depth) {
    if (depth > kMaxDepth) return false;
    space();
    if (p_ == end_) return false;
    const std::uint8_t c = *p_;
    if (c == '/') {
      std::string ignored;
      return name(ignored);
    }
    if (c == '(') return literal_string();
    if (opens_dictionary()) return entries([&](const std::string&) { return skip(depth + 1); });
    if (c == '<') return hex_string();
    if (c == '[') return items([&] { return skip(depth + 1); });
    if (is_digit(c)) {
      // An integer, a reference or a real.
      const std::uint8_t* from = p_;
      QPDFObjGen og;
      if (reference(og)) return true;
      p_ = from;
      return number();
    }
    if (c == '+' || c == '-' || c == '.') return number();
    return keyword("true") || keyword("false") || keyword("null");
  }

  // [+-] digits [. digits] or [+-] . digits, as qpdf reads numbers.
  bool number() {
    if (*p_ == '+' || *p_ == '-') ++p_;
    std::size_t digits = 0;
    while (p_ < end_ && is_digit(*p_)) ++p_, ++digits;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      while (p_ < end_ && is_digit(*p_)) ++p_, ++digits;
    }
    return digits > 0 && digits <= 15 && ends_token();
  }

  bool literal_string() {
    int open = 0;
    while (p_ < end_) {
      const std::uint8_t c = *p_++;
      if (c == '\\') {
        if (p_ == end_) return false;
        ++p_;
      } else if (c == '(') {
        ++open;
      } else if (c == ')' && --open == 0) {
        return true;
      }
    }
    return false;
  }

  bool hex_string() {
    ++p_;
    while (p_ < end_) {
      const std::uint8_t c = *p_++;
      if (c == '>') return true;
      const bool hex = is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && !is_space(c)) return false;
    }
    return false;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace

FieldKeys::FieldKeys(QPDF& pdf, std::span<const std::uint8_t> file) : pdf_(pdf), file_(file) {
  try {
    plain_ = !pdf.isEncrypted() && !pdf.anyWarnings();
    if (plain_) xref_ = pdf.getXRefTable();
  } catch (const std::exception&) {
    plain_ = false;
  }
}

Handle FieldKeys::of(Handle field) {
  // A warning may come with a rebuilt cross-reference table: from then on
  // qpdf reads every object.
  if (!plain_ || pdf_.anyWarnings()) {
    plain_ = false;
    return field;
  }
  if (!field.isIndirect()) return field;
  const auto at = xref_.find(field.getObjGen());
  if (at == xref_.end() || at->second.getType() != 1) return field;
  const qpdf_offset_t offset = at->second.getOffset();
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= file_.size()) return field;
  Keys keys;
  Plain plain(file_.data() + offset, file_.data() + file_.size());
  if (!plain.object(field.getObjGen(), keys)) return field;
  // References read here resolve as qpdf's own would: to objects it lists.
  const auto listed = [this](QPDFObjGen og) { return xref_.count(og) > 0; };
  if (keys.value && !listed(*keys.value)) return field;
  if (keys.kids) {
    for (const QPDFObjGen& kid : *keys.kids) {
      if (!listed(kid)) return field;
    }
  }
  Handle out = Handle::newDictionary();
  if (keys.type) out.replaceKey("/FT", Handle::newName(*keys.type));
  if (keys.value) out.replaceKey("/V", pdf_.getObject(*keys.value));
  if (keys.kids) {
    std::vector<Handle> kids;
    kids.reserve(keys.kids->size());
    for (const QPDFObjGen& kid : *keys.kids) kids.push_back(pdf_.getObject(kid));
    out.replaceKey("/Kids", Handle::newArray(kids));
  }
  return out;
}

}  // namespace folvane::lock
