// Unique field names: numbering within a batch and across batches, read
// from the file in one pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/field_names.h"

namespace folvane::forms {
namespace {

// The rule the names must follow, candidate by candidate: the first "base n"
// neither given before nor in the file as "(base n)".
std::string name_by_scanning(const std::string& file, std::vector<std::string>& given, const std::string& base) {
  // The loop ends because the file and the given names are finite, so some number is free.
  for (int n = 1;; ++n) {
    const std::string candidate = base + " " + std::to_string(n);
    // Both parentheses are part of the search, so "(Tekstveld 10)" does not make "Tekstveld 1"
    // count as used.
    bool used = file.find("(" + candidate + ")") != std::string::npos;
    for (const auto& g : given) used = used || g == candidate;
    if (!used) {
      given.push_back(candidate);
      return candidate;
    }
  }
}

// Each answer is compared with the slow search above. With 1, 3 and 4 in the file, three requests
// give 2, 5 and 6. A name cut off by the end of the file is not taken, so "(Tekstveld 2" leaves 2
// free, and numbers too large to count must not disturb the first answer, 1.
TEST(FieldNames, NamesMatchTheCandidateByCandidateRule) {
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string_view> asks;  // bases in the order asked
  } cases[] = {
      {"empty document", "", {kTextFieldBase, kTextFieldBase, kCheckBoxBase}},
      {"earlier batch", "<< /T (Tekstveld 1) >> << /T (Tekstveld 2) >> << /T (Selectievakje 1) >>",
       {kTextFieldBase, kCheckBoxBase, kCheckBoxBase}},
      {"gap in the numbers", "(Tekstveld 1) (Tekstveld 3) (Tekstveld 4)", {kTextFieldBase, kTextFieldBase, kTextFieldBase}},
      {"not literal strings", "(Tekstveld 01) (Tekstveld 1 ) <Tekstveld 2> (Tekstveld 2x) (Tekstveld1) (Tekstveld 0)",
       {kTextFieldBase, kTextFieldBase}},
      {"nested parenthesis", "((Tekstveld 1)) (x(Tekstveld 2)", {kTextFieldBase, kTextFieldBase}},
      {"names within names", "(Tekstveld 10) (Tekstveld 11)", {kTextFieldBase, kTextFieldBase}},
      {"file ends inside a name", "(Tekstveld 1) (Tekstveld 2", {kTextFieldBase, kTextFieldBase}},
      {"huge numbers", "(Tekstveld 99999999999999999999999) (Tekstveld 18446744073709551615)", {kTextFieldBase}},
  };
  for (const auto& c : cases) {
    // One index serves the whole case, since it must remember the names it has handed out. The
    // slow search keeps its own list for the same purpose.
    FieldNameIndex index(c.file, {kTextFieldBase, kCheckBoxBase});
    std::vector<std::string> given;
    for (std::string_view base : c.asks) {
      EXPECT_EQ(index.unique_name(base), name_by_scanning(c.file, given, std::string(base))) << c.what;
    }
  }
}

TEST(FieldNames, SecondBatchContinuesAfterTheFirst) {
  FieldNameIndex first("", {kTextFieldBase, kCheckBoxBase});
  EXPECT_EQ(first.unique_name(kTextFieldBase), "Tekstveld 1");
  EXPECT_EQ(first.unique_name(kTextFieldBase), "Tekstveld 2");
  EXPECT_EQ(first.unique_name(kCheckBoxBase), "Selectievakje 1");
  // The second index shares nothing with the first and knows the earlier names only from this
  // text. A batch must therefore be written to the file before the index for the next one is made.
  FieldNameIndex second("/T (Tekstveld 1) /T (Tekstveld 2) /T (Selectievakje 1)", {kTextFieldBase, kCheckBoxBase});
  EXPECT_EQ(second.unique_name(kTextFieldBase), "Tekstveld 3");
  EXPECT_EQ(second.unique_name(kCheckBoxBase), "Selectievakje 2");
}

}  // namespace
}  // namespace folvane::forms
