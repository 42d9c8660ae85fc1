/*
 * Breaks a paragraph greedily: its words are found first, then added to the current line until one
 * no longer fits and starts the next line. Fit is judged on the words joined with single spaces,
 * while the resulting ranges index the paragraph itself and cover its original white space without
 * gaps or overlap.
 */
#include "core/text_editing/editor_breaks.h"

#include <QStringList>
#include <algorithm>

namespace folvane::app::text_layer {

namespace {

// How far a line may close its gaps to keep its words: a fifth.
constexpr double kClosing = 0.2;

struct Word {
  qsizetype start = 0, end = 0;
};

QList<Word> wordsOf(const QString& text) {
  QList<Word> words;
  qsizetype from = -1;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype at = i;
    char32_t c = text.at(i).unicode();
    ++i;
    if (QChar::isHighSurrogate(c) && i < text.size() && text.at(i).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text.at(i).unicode());
      ++i;
    }
    if (isBreakingSpace(c)) {
      if (from >= 0) words.append({from, at});
      from = -1;
    } else if (from < 0) {
      from = at;
    }
  }
  if (from >= 0) words.append({from, text.size()});
  return words;
}

}  // namespace

// The no-break spaces 0xA0 and 0x202F separate words too; the zero-width space 0x200B, just past
// the range, does not.
bool isBreakingSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QList<EditorLine> breakParagraph(const QString& paragraph, qsizetype firstLine, const LineRoom& room) {
  const QList<Word> words = wordsOf(paragraph);
  if (words.isEmpty()) return {EditorLine{0, paragraph.size(), 0}};
  // The space as the face sets it, by the text's first letter.
  const QString letter = paragraph.mid(words.front().start, 1);
  const double space = std::max(0.0, room.measure(letter + u' ' + letter) - room.measure(letter + letter));

  QList<EditorLine> lines;
  QStringList current;          // the words of the line being set
  qsizetype lineStart = 0;      // where it starts in the paragraph
  const auto fits = [&](const QStringList& set) {
    // `lines` holds finished lines only, so its size gives the offset of the line being set.
    const qsizetype line = firstLine + lines.size();
    const double width = room.measure(set.join(u' '));
    if (width <= room.width(line)) return true;
    // With spaces 5 wide, four words have three gaps that may give up 1 each: in a room of 100
    // they fit up to a width of 103, provided the block's line had at least four words.
    return set.size() <= room.wordsBefore(line) && width - kClosing * space * double(set.size() - 1) <= room.width(line);
  };
  for (const Word& word : words) {
    const QString text = paragraph.mid(word.start, word.end - word.start);
    if (current.isEmpty()) {
      current << text;
      continue;
    }
    QStringList candidate = current;
    candidate << text;
    if (fits(candidate)) {
      current = std::move(candidate);
    } else {
      lines.append(EditorLine{lineStart, word.start - lineStart, 0});
      lineStart = word.start;
      current = QStringList{text};
    }
  }
  lines.append(EditorLine{lineStart, paragraph.size() - lineStart, 0});
  // Measured in front of a letter, so that the space counts even if `measure` drops trailing white
  // space.
  if (words.front().start > 0) lines.front().lead = room.measure(paragraph.left(words.front().start) + letter) - room.measure(letter);
  return lines;
}

}  // namespace folvane::app::text_layer
