// Finding placeholder annotations by their delimited names, and the object
// that holds each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/placeholder_lookup.h"

namespace folvane::forms {
namespace {

// Checks the steps that lead from a field name to the place in the PDF text where its placeholder
// stands. locate_names gives one optional position per requested name, object_before goes back
// from such a position to the object header that governs it, and placeholder_site finds the
// dictionary around it and the end of the object. The steps share plain offsets into one text, so
// an offset is valid only while that text is unchanged. The helper here writes one object whose
// dictionary holds the name as a closed string.
std::string placeholder(int object, const std::string& name) {
  return std::to_string(object) + " 0 obj\n<< /Type /Annot /Subtype /Square /Contents (" + name + ") >>\nendobj\n";
}

// In a batch of twelve, "…-1" is the start of "…-10" and "…-11"; with those
// written first, a search for the bare name would land in the wrong object.
TEST(PlaceholderLookup, NameThatIsThePrefixOfAnotherFindsItsOwnObject) {
  std::string file = "%PDF-1.7\n";
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("folvane-field-18c2f-" + std::to_string(i));
  // Objects are numbered 100 + i and written from 11 down to 0, so the object found tells which
  // name was matched.
  for (int i = 11; i >= 0; --i) file += placeholder(100 + i, names[static_cast<std::size_t>(i)]);

  const auto found = locate_names(file, names);
  ASSERT_EQ(found.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(found[static_cast<std::size_t>(i)].has_value()) << i;
    const std::size_t at = *found[static_cast<std::size_t>(i)];
    // The position is that of the first character of the name; comparing one character more shows
    // that the string ends there, as "...-1)" and not "...-10)".
    EXPECT_EQ(file.compare(at, names[static_cast<std::size_t>(i)].size() + 1, names[static_cast<std::size_t>(i)] + ")"), 0);
    EXPECT_EQ(object_before(file, at), (ObjectId{static_cast<std::uint64_t>(100 + i), 0})) << i;
  }
}

TEST(PlaceholderLookup, FirstOccurrenceWinsAndMissingNamesAreReported) {
  const std::string file = placeholder(7, "a-1") + placeholder(8, "a-1") + placeholder(9, "b-2");
  // Results follow the order of the request, not of the file, and a name asked for twice is
  // answered twice.
  const auto found = locate_names(file, {"a-1", "b-2", "c-3", "a-1"});
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(object_before(file, *found[0]), (ObjectId{7, 0}));
  EXPECT_EQ(object_before(file, *found[1]), (ObjectId{9, 0}));
  EXPECT_FALSE(found[2].has_value());
  EXPECT_EQ(found[3], found[0]);
  EXPECT_TRUE(locate_names(file, {}).empty());
}

// A header needs two separate numbers before "obj". "zie 3 obj" has one and "a12 0 obj" has its
// first glued to a letter, so the search goes on back to 4 0 obj. A number beyond 64 bits, such as
// the one with twenty nines, yields no object.
TEST(PlaceholderLookup, ObjectHeaderBeforeTheName) {
  const struct {
    const char* what;
    std::string text;  // "@" marks the name's position
    std::optional<ObjectId> object;
  } cases[] = {
      {"plain", "12 0 obj << /Contents (@", ObjectId{12, 0}},
      {"generation and line breaks", "x\r\n12\r\n 3 obj\n<< (@", ObjectId{12, 3}},
      {"nearest header", "4 0 obj endobj 5 0 obj << (@", ObjectId{5, 0}},
      {"header at the very start", "9 0 obj(@", ObjectId{9, 0}},
      {"no header", "<< /Contents (@", std::nullopt},
      {"no generation", "12 obj (@", std::nullopt},
      {"number too large", "99999999999999999999 0 obj (@", std::nullopt},
      {"header after the name does not count", "(@ 3 0 obj", std::nullopt},
      {"header ending at the name", "1 0 obj@", ObjectId{1, 0}},
      {"a comment's word before the name", "4 0 obj <</Annots[<</Contents(Dit object)>> <</Contents(@",
       ObjectId{4, 0}},
      {"a comment ending in obj", "4 0 obj <</Annots[<</Contents(zie 3 obj)>> <</Contents(@", ObjectId{4, 0}},
      {"a number glued to a word", "4 0 obj << (a12 0 obj) (@", ObjectId{4, 0}},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // The marker stays in the text; the position alone limits the search, so a header that comes
    // after it is not considered.
    const std::size_t at = text.find('@');
    EXPECT_EQ(object_before(text, at), c.object) << c.what;
  }
}

// Text that reads like a header ("3 0 obj" in a comment) is passed over
// when the check says the object starts elsewhere.
TEST(PlaceholderLookup, HeaderTheCheckRefusesIsPassedOver) {
  const std::string text = "3 0 obj 7 endobj\n4 0 obj <</Annots[<</Contents(zie 3 0 obj)>> <</Contents(@";
  const std::size_t at = text.find('@');
  EXPECT_EQ(object_before(text, at), (ObjectId{3, 0})) << "without a check the nearest look-alike wins";
  // The check gets the parsed header and the offset of its first digit. The real "3 0 obj" is at
  // offset 0, so the one in the comment fails and the search reaches 4 0 obj.
  const HeaderCheck real_starts = [&](const ObjectId& id, std::size_t start) {
    return start == text.find(std::to_string(id.number) + " 0 obj");
  };
  EXPECT_EQ(object_before(text, at, real_starts), (ObjectId{4, 0}));
  // When every candidate is refused the result is empty, with no fallback to the nearest one.
  EXPECT_EQ(object_before(text, at, [](const ObjectId&, std::size_t) { return false; }), std::nullopt);
}

// The whole-object flag holds when the dictionary is itself the body of the object, and not when
// it sits in a list or another dictionary. A dictionary followed by a stream is refused, but the
// words stream and endobj inside strings must not count.
TEST(PlaceholderSite, OwnObjectOrWrittenInsideAnother) {
  const struct {
    const char* what;
    std::string text;  // "@" marks the name; "{" and "}" the placeholder's dictionary
    bool found;
    bool whole;
  } cases[] = {
      {"object of its own", "7 0 obj\n{<< /Contents (@) >>}\nendobj\n", true, true},
      {"inside the page's annotation list", "4 0 obj\n<</Annots[{<</Contents(@)/Rect[ 1 2 3 4]>>}]/Type/Page>>\nendobj", true,
       false},
      {"back to back", "4 0 obj <</Annots[<</Contents(x)>>{<</Contents(@)/AP<</N 3 0 R>>>>}]>> endobj", true, false},
      {"in an array object", "5 0 obj\n[ 1 0 R {<< /Contents (@) >>} ]\nendobj", true, false},
      {"strings with brackets before it", "4 0 obj << /A (>> <<) /B <3E3E> /Annots [{<< /Contents (@) >>}] >> endobj",
       true, false},
      {"a stream", "6 0 obj << /Length 3 /Contents (@) >>\nstream\nabc\nendstream endobj", false, false},
      {"a stream right after its dictionary", "6 0 obj<</Length 3/Contents(@)>>stream\nabc\nendstream endobj", false,
       false},
      {"the word stream in a neighbour's text", "4 0 obj\n<</Annots[<</Contents(upstream)>>{<</Contents(@)>>}]>>\nendobj",
       true, false},
      {"the word stream after it", "4 0 obj\n<</Annots[{<</Contents(@)>>}<</Contents(a stream)>>]>>\nendobj", true, false},
      {"the word endobj after it", "4 0 obj\n<</Annots[{<</Contents(@)>>}<</Contents(zie endobj)>>]>>\nendobj", true,
       false},
      {"in an array object with endobj after it", "5 0 obj [{<< /Contents (@) >>} (endobj)] endobj", true, false},
      {"no dictionary around it", "8 0 obj (@) endobj", false, false},
      {"no endobj", "8 0 obj << /Contents (@) >>", false, false},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // The opening marker is removed before the closing one is looked up, so both offsets fit the
    // cleaned text. Rows without markers skip the erase, which would throw for npos.
    const std::size_t open = text.find('{');
    if (open != std::string::npos) text.erase(open, 1);
    const std::size_t close = text.find('}');
    if (close != std::string::npos) text.erase(close, 1);
    const auto site = placeholder_site(text, text.find('@'));
    ASSERT_EQ(site.has_value(), c.found) << c.what;
    if (!site) continue;
    EXPECT_EQ(site->whole_object, c.whole) << c.what;
    EXPECT_EQ(site->dict_begin, open) << c.what;
    // The end is exclusive: the closing marker stood right after the last bracket of the
    // dictionary.
    EXPECT_EQ(site->dict_end, close) << c.what;
    // The last endobj is the real one in these rows, since some of them have the word in a string
    // before it.
    EXPECT_EQ(site->body_end, text.rfind("endobj")) << "the object's own endobj: " << c.what;
  }
}

}  // namespace
}  // namespace folvane::forms
