/*
 * Derives an author's initials and avatar colour from the name alone, so the same name looks the
 * same everywhere without anything being stored.
 */
#include "core/comments/comment_visuals.h"

#include <QRegularExpression>
#include <array>

namespace folvane::app {

namespace {

// The first `count` characters, never splitting a surrogate pair.
QString leadingCharacters(const QString& word, int count) {
  int end = 0;
  for (int taken = 0; taken < count && end < word.size(); ++taken) {
    end += (word.at(end).isHighSurrogate() && end + 1 < word.size()) ? 2 : 1;
  }
  return word.left(end);
}

}  // namespace

QString commentInitials(const QString& name) {
  static const QRegularExpression separators(QStringLiteral("[\\s._-]+"));
  const QStringList words = name.trimmed().split(separators, Qt::SkipEmptyParts);
  if (words.isEmpty()) return QStringLiteral("?");
  if (words.size() == 1) return leadingCharacters(words.first(), 2).toUpper();
  // Middle words are skipped: "jan-peter de vries" gives "JV".
  return (leadingCharacters(words.first(), 1) + leadingCharacters(words.last(), 1)).toUpper();
}

QColor commentAvatarColor(const QString& name) {
  static constexpr std::array<QRgb, 7> palette = {0xFF1F9E7A, 0xFF3B6FD8, 0xFF8E5BD8, 0xFFD8673B,
                                                  0xFFC2416B, 0xFF2E8FA6, 0xFF6E8B2E};
  const QString key = name.trimmed().toLower();
  if (key.isEmpty()) return QColor::fromRgba(0xFF7A7F89);
  quint64 h = 0;
  // The mask keeps h below 2^31, so the multiplication can't overflow 64 bits. For "ab", 97 * 31 +
  // 98 = 3105, and 3105 % 7 = 4 picks the fifth colour; "AB" gives the same after lowering.
  for (const QChar unit : key) h = (h * 31 + unit.unicode()) & 0x7FFFFFFF;
  return QColor::fromRgba(palette[h % palette.size()]);
}

}  // namespace folvane::app
