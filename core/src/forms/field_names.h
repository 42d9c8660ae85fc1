// Unique names for new form fields: "Tekstveld 1", "Selectievakje 3" and so
// on, skipping the names an earlier batch left in the file as literal
// strings and those already given in this batch.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::forms {

inline constexpr std::string_view kTextFieldBase = "Tekstveld";
inline constexpr std::string_view kCheckBoxBase = "Selectievakje";

class FieldNameIndex {
 public:
  // Reads the file once and notes every literal string "(base n)" of the
  // given bases, n a decimal number without leading zeros.
  FieldNameIndex(std::string_view file, const std::vector<std::string_view>& bases);

  // "base n" for the smallest n from 1 whose name is neither in the file as
  // "(base n)" nor given before by this index; it counts as given from now
  // on. The base must be one the index was built for.
  std::string unique_name(std::string_view base);

 private:
  struct Taken {
    std::set<std::uint64_t> numbers;
    std::uint64_t next = 1;  // no free number lies below it
  };
  std::map<std::string, Taken, std::less<>> bases_;
};

}  // namespace folvane::forms
