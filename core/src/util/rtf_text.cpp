/*
 * Turns RTF into UTF-8 text in one pass over the input, without building a tree. Reader::run takes
 * a byte at a time and hands backslashes to control, which reads a symbol, or a word with its
 * number for control_word to act on. An opening brace copies the current group state and a closing
 * one drops the copy, so settings end with their group. Output goes through character, emit and
 * unicode, which share the output string, the count of fallback characters still to skip and a
 * high surrogate waiting for its partner.
 */
#include "util/rtf_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "util/plain_text.h"
#include "util/utf8_codec.h"

namespace folvane::util {
namespace {

// Destinations that hold no text of the document.
constexpr std::string_view kNoText[] = {"fonttbl", "colortbl", "stylesheet", "listtable", "listoverridetable",
                                        "pict",    "themedata", "colorschememapping", "datastore", "objdata",
                                        "blipuid", "rsidtbl",   "generator"};

// Control words that stand for a character.
struct Named {
  std::string_view word;
  char32_t character;
};
constexpr Named kCharacters[] = {{"par", '\n'},       {"line", '\n'},       {"sect", '\n'},        {"page", '\n'},
                                 {"row", '\n'},       {"cell", '\t'},       {"tab", '\t'},         {"emdash", 0x2014},
                                 {"endash", 0x2013},  {"bullet", 0x2022},   {"lquote", 0x2018},    {"rquote", 0x2019},
                                 {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};

struct Group {
  int fallback = 1;   // \ucN: characters that follow \uN for readers without Unicode
  bool text = true;   // false inside a destination that holds no text
};

class Reader {
 public:
  explicit Reader(std::string_view rtf) : rtf_(rtf) {}

  // Good for one pass per Reader: the position is not reset and the output is moved out at the
  // end.
  std::string run() {
    groups_.push_back({});
    while (at_ < rtf_.size()) {
      const char c = rtf_[at_++];
      if (c == '{') {
        groups_.push_back(groups_.back());
        // A brace ends a run of fallback characters, so none still owed is taken from the text of
        // the next group.
        skip_ = 0;
      } else if (c == '}') {
        // The base group stays even when closing braces outnumber opening ones, so groups_.back()
        // is valid throughout.
        if (groups_.size() > 1) groups_.pop_back();
        skip_ = 0;
      } else if (c == '\\') {
        control();
      } else if (c != '\r' && c != '\n') {
        character(static_cast<unsigned char>(c));
      }
    }
    flush_high();
    return std::move(out_);
  }

 private:
  void control() {
    if (at_ >= rtf_.size()) return;
    const char c = rtf_[at_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++at_;
      if (c == '\'') {
        hex_byte();
      } else if (c == '\\' || c == '{' || c == '}') {
        character(static_cast<unsigned char>(c));
      } else if (c == '~') {
        emit(0xA0);
      } else if (c == '_') {
        emit('-');
      } else if (c == '\r' || c == '\n') {
        emit('\n');
      } else if (c != '*' && c != '-' && c != ':' && c != '|') {
        counted();
      }
      return;
    }
    const std::size_t start = at_;
    while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_])) && at_ - start < 32) ++at_;
    const std::string_view word = rtf_.substr(start, at_ - start);
    long value = 0;
    bool has_value = false, negative = false;
    if (at_ < rtf_.size() && rtf_[at_] == '-') negative = true, ++at_;
    const std::size_t digits = at_;
    // Digits after the tenth are not part of the number and are read as text.
    while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_])) && at_ - digits < 10) {
      value = value * 10 + (rtf_[at_++] - '0');
      has_value = true;
    }
    if (negative) value = -value;
    // One space belongs to the control word as its end; a second one is text.
    if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;
    control_word(word, has_value ? value : -1, has_value);
  }

  void control_word(std::string_view word, long value, bool has_value) {
    if (word == "bin" && has_value && value > 0) {
      // The raw bytes may hold braces and backslashes, so they are jumped over whole; the cut at
      // the end of the input keeps at_ within rtf_.
      at_ += std::min<std::size_t>(static_cast<std::size_t>(value), rtf_.size() - at_);
      counted();
      return;
    }
    if (word == "uc" && has_value) {
      groups_.back().fallback = static_cast<int>(std::clamp<long>(value, 0, 16));
      return;
    }
    if (word == "u" && has_value) {
      // A signed 16-bit number; then the fallback characters, skipped.
      unicode(static_cast<char32_t>(value < 0 ? value + 65536 : value));
      skip_ = groups_.back().fallback;
      return;
    }
    if (std::find(std::begin(kNoText), std::end(kNoText), word) != std::end(kNoText)) {
      // Groups nested in this one copy the flag and nothing sets it back to true; text resumes
      // when this group closes.
      groups_.back().text = false;
      return;
    }
    for (const Named& named : kCharacters) {
      // The whole word must match, so \pard does not count as \par.
      if (named.word == word) {
        emit(named.character);
        return;
      }
    }
  }

  void hex_byte() {
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // Without two hex digits nothing more is consumed, and what follows the apostrophe is read as
    // ordinary input.
    if (at_ + 2 > rtf_.size() || digit(rtf_[at_]) < 0 || digit(rtf_[at_ + 1]) < 0) return;
    const int byte = digit(rtf_[at_]) * 16 + digit(rtf_[at_ + 1]);
    at_ += 2;
    character(static_cast<unsigned char>(byte));
  }

  // One character of the text, or one of the fallback characters skipped.
  void character(unsigned char byte) {
    // Tested before the text flag, so fallback characters are counted off in groups without text
    // too.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (!groups_.back().text) return;
    flush_high();
    const char c = static_cast<char>(byte);
    out_ += byte < 0x80 ? std::string(1, c) : windows1252_to_utf8(std::string_view(&c, 1));
  }

  // A control that counts as one fallback character.
  void counted() {
    if (skip_ > 0) --skip_;
  }

  void emit(char32_t c) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (!groups_.back().text) return;
    flush_high();
    append_utf8(out_, c);
  }

  // A character of \uN; a high surrogate waits for its low one.
  void unicode(char32_t c) {
    if (!groups_.back().text) return;
    if (c >= 0xD800 && c < 0xDC00) {
      flush_high();
      high_ = c;
      return;
    }
    if (c >= 0xDC00 && c < 0xE000 && high_) {
      c = 0x10000 + ((high_ - 0xD800) << 10) + (c - 0xDC00);
      high_ = 0;
    }
    flush_high();
    append_utf8(out_, c);
  }

  void flush_high() {
    // Zero means that no surrogate waits. One that other output overtakes, or that the input ends
    // on, becomes U+FFFD.
    if (high_) append_utf8(out_, 0xFFFD);
    high_ = 0;
  }

  std::string_view rtf_;
  std::size_t at_ = 0;
  std::vector<Group> groups_;
  int skip_ = 0;
  char32_t high_ = 0;
  std::string out_;
};

}  // namespace

bool looks_like_rtf(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kStart = "{\\rtf";
  return bytes.size() >= kStart.size() && std::equal(kStart.begin(), kStart.end(), bytes.begin());
}

std::string rtf_text(std::string_view rtf) { return Reader(rtf).run(); }

}  // namespace folvane::util
