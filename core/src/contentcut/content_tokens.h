// A content stream's objects read straight from its bytes: each operand and
// operator is a light value that views the bytes it was read from (no qpdf
// object per token), decoded only when asked. The reading methods carry
// the names of qpdf's object handle, so that code walking a content reads
// alike either way; `handle()` makes the qpdf object where one is needed.
//
// The objects view the content's bytes: they are valid while those are,
// unchanged.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace folvane::contentcut {

class ContentObject {
 public:
  enum class Kind : std::uint8_t { null, boolean, integer, real, string, hex_string, name, array, dictionary,
                                   op, inline_image };

  ContentObject() = default;
  ContentObject(Kind kind, std::string_view raw, std::vector<ContentObject> items = {})
      : kind_(kind), raw_(raw), items_(std::move(items)) {}

  Kind kind() const { return kind_; }
  // The bytes as the content writes them (an inline image: its data).
  std::string_view text() const { return raw_; }

  bool isNull() const { return kind_ == Kind::null; }
  bool isBool() const { return kind_ == Kind::boolean; }
  bool getBoolValue() const { return raw_ == "true"; }
  bool isOperator() const { return kind_ == Kind::op; }
  std::string getOperatorValue() const { return std::string(raw_); }
  bool isOperatorNamed(std::string_view op) const { return kind_ == Kind::op && raw_ == op; }
  bool isInlineImage() const { return kind_ == Kind::inline_image; }
  bool isInteger() const { return kind_ == Kind::integer; }
  bool isReal() const { return kind_ == Kind::real; }
  bool isNumber() const { return kind_ == Kind::integer || kind_ == Kind::real; }
  double getNumericValue() const;
  long long getIntValue() const;
  bool isString() const { return kind_ == Kind::string || kind_ == Kind::hex_string; }
  std::string getStringValue() const;
  // Whether the string shows no byte (getStringValue is empty), told
  // without decoding it where its bytes can tell.
  bool isEmptyString() const;
  bool isName() const { return kind_ == Kind::name; }
  // The name with its leading slash, #xx decoded: "/F1".
  std::string getName() const;
  bool isNameAndEquals(std::string_view name) const;
  bool isArray() const { return kind_ == Kind::array; }
  int getArrayNItems() const { return kind_ == Kind::array ? static_cast<int>(items_.size()) : 0; }
  const ContentObject& getArrayItem(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  const std::vector<ContentObject>& getArrayAsVector() const { return items_; }
  // A dictionary's keys and values, one after the other.
  bool isDictionary() const { return kind_ == Kind::dictionary; }
  const std::vector<ContentObject>& members() const { return items_; }

  // As qpdf writes the object.
  std::string unparse() const { return handle().unparse(); }
  // The qpdf object of the same value.
  QPDFObjectHandle handle() const;

 private:
  Kind kind_ = Kind::null;
  std::string_view raw_;
  std::vector<ContentObject> items_;  // an array's items, a dictionary's keys and values
};

// One object or operator of a content, with where its bytes lie.
struct ContentItem {
  ContentObject object;
  std::size_t offset = 0, length = 0;
};

// Reads the content's objects and operators in order into `items`; false
// when the content cannot be read (an unbalanced array or dictionary, a
// bad hexadecimal string, a string or inline image without its end, a
// stray closing delimiter). An inline image gives `BI`, its keys and
// values, `ID`, its data (Kind::inline_image) and `EI`. `stop`, when given,
// is asked now and then, and a read it stops gives false.
bool read_content_items(std::string_view content, std::vector<ContentItem>& items,
                        const std::atomic<bool>* stop = nullptr);

}  // namespace folvane::contentcut
