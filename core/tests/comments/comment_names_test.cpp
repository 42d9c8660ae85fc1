// The /NM grammar of replies and review states, the comment date text and
// the time token.
#include <gtest/gtest.h>

#include <chrono>

#include "comments/comment_clock.h"
#include "comments/comment_names.h"

namespace folvane::comments {
namespace {

// The two shapes differ in how many colons they need. After "re:" one colon ends the token and the
// rest, further colons included, is the parent's name. After "st:" a second colon ends the state,
// so "folvane-st:1a2b:Completed" with one colon yields nothing at all, not even a state. Prefix
// and tag match by case, for both "folvane-" and "trel-".
TEST(CommentNames, ParsedFromTheName) {
  struct Case {
    const char* name;
    // Absent and empty are different results: "folvane-re:1a2b:" is a reply to the empty name,
    // while "folvane-re:1a2b" is no reply.
    std::optional<std::string> in_reply_to, state;
  };
  const Case cases[] = {
      {"folvane-re:1a2b:abc", "abc", std::nullopt},
      {"folvane-re:1a2b:", "", std::nullopt},
      {"folvane-re:1a2b", std::nullopt, std::nullopt},
      {"folvane-re:1a2b:x:y", "x:y", std::nullopt},
      {"folvane-st:1a2b:Completed:abc", "abc", "Completed"},
      {"folvane-st:1a2b:Completed:a:b", "a:b", "Completed"},
      {"folvane-st:1a2b::abc", "abc", ""},
      {"folvane-st:1a2b:Completed", std::nullopt, std::nullopt},
      {"folvane-st:1a2b", std::nullopt, std::nullopt},
      {"trel-re:9:x:y", "x:y", std::nullopt},
      {"trel-st:9:None:p", "p", "None"},
      {"folvane-RE:1a2b:abc", std::nullopt, std::nullopt},
      {"Folvane-re:1a2b:abc", std::nullopt, std::nullopt},
      {"trel-ST:1:None:p", std::nullopt, std::nullopt},
      {"folvane-reply-1a2b", std::nullopt, std::nullopt},
      {"folvane-1a2b-p", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const ParsedName parsed = parse_comment_nm(c.name);
    EXPECT_EQ(parsed.in_reply_to, c.in_reply_to) << c.name;
    EXPECT_EQ(parsed.state, c.state) << c.name;
  }
}

// The tag must be followed directly by its colon, so "trel-re1:x" is refused although it begins
// with the right letters. The token stays in what is returned.
TEST(CommentNames, PrefixStrippedByTag) {
  EXPECT_EQ(strip_nm_prefix("folvane-re:1:x", "re"), "1:x");
  EXPECT_EQ(strip_nm_prefix("trel-st:1:x", "st"), "1:x");
  EXPECT_EQ(strip_nm_prefix("folvane-re:1:x", "st"), std::nullopt);
  EXPECT_EQ(strip_nm_prefix("trel-re1:x", "re"), std::nullopt);
}

TEST(CommentNames, WrittenFormsShareTheToken) {
  EXPECT_EQ(reply_marker("ff01"), "folvane-reply-ff01");
  EXPECT_EQ(generated_parent_name("ff01"), "folvane-ff01-p");
  EXPECT_EQ(reply_name("ff01", "abc", std::nullopt), "folvane-re:ff01:abc");
  // The parent's name comes last because it may hold colons itself; the reader splits off token
  // and state first and gets "a:b" back whole.
  EXPECT_EQ(reply_name("ff01", "a:b", std::string("Completed")), "folvane-st:ff01:Completed:a:b");
  // What is written reads back as written.
  EXPECT_EQ(parse_comment_nm(reply_name("ff01", "a:b", std::string("None"))).in_reply_to, "a:b");
}

TEST(CommentClock, DateTextAndToken) {
  using std::chrono::system_clock;
  // 13 December 2026 18:45:00 UTC.
  const system_clock::time_point moment{std::chrono::seconds(1797187500)};
  EXPECT_EQ(comment_date_text(moment), "D:20261213184500Z00'00'");
  // Fractions of a second are cut off, not rounded: 999 ms later still reads 18:45:00.
  EXPECT_EQ(comment_date_text(moment + std::chrono::milliseconds(999)), "D:20261213184500Z00'00'");
  // The token is the count of nanoseconds since the epoch in lowercase hexadecimal, without
  // padding. Adding 0x2a nanoseconds therefore turns the ending b800 into b82a.
  EXPECT_EQ(time_token(moment), "18f0e4826445b800");
  EXPECT_EQ(time_token(moment + std::chrono::nanoseconds(0x2a)), "18f0e4826445b82a");
  EXPECT_EQ(time_token(system_clock::time_point{}), "0");
  // A moment before the epoch gives "0" and no negative number.
  EXPECT_EQ(time_token(system_clock::time_point{} - std::chrono::seconds(5)), "0");
}

}  // namespace
}  // namespace folvane::comments
