// Text drawn twice nearly in place to look bold: PDFium's text page keeps
// the characters of one copy only, so the other belongs to no block and
// would stay under an edit. Removing a text object takes such copies along.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_object_facts.h"

namespace folvane::textedit {

// The text objects that go with the removed ones: every text object without
// text-page characters in the same base font and size as a removed text
// object whose origin lies within half the font size of it. Not themselves
// among `removed`; ascending.
std::vector<std::uint32_t> fake_bold_copies(const std::vector<text::TextObjectFacts>& objects,
                                            const std::vector<std::uint32_t>& removed);

}  // namespace folvane::textedit
