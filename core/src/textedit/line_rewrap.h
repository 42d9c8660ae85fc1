// Breaking a new text into lines that fit the widths of a block's lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::textedit {

// Per paragraph (the text split at "\n", trailing "\r" dropped), its words
// joined by single spaces onto lines while a line measures at most its
// width + 0.5 (line i uses width min(i, last)); a paragraph always ends a
// line, so a blank one gives an empty line. A word wider than its line
// stands alone.
std::vector<std::string> rewrap_lines(std::string_view text, const std::vector<float>& widths,
                                      const std::function<float(const std::string&)>& measure);

// The same, `measure` given also the number of the line the candidate
// would be (lines may differ in their word gaps).
std::vector<std::string> rewrap_lines(std::string_view text, const std::vector<float>& widths,
                                      const std::function<float(const std::string&, std::size_t)>& measure);

// The text split at "\n": each line without trailing "\r" and trimmed of
// white space at both ends.
std::vector<std::string> split_trimmed_lines(std::string_view text);

// The text split at "\n" into paragraphs, trailing "\r" removed.
std::vector<std::string_view> paragraphs(std::string_view text);

}  // namespace folvane::textedit
