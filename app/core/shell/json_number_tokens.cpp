/*
 * Scans raw JSON bytes by index, without building a parsed tree. memberTokens walks the outer
 * array, finds the end of each element with skipValue and lets memberToken search those that are
 * objects; the returned bytes can then go to isWholeNumberToken. The skip helpers do not validate,
 * so the text must be valid JSON.
 */
#include "core/shell/json_number_tokens.h"

#include <QRegularExpression>

namespace folvane::app {
namespace {

qsizetype skipSpace(const QByteArray& t, qsizetype i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
  return i;
}

// Starts on the opening quote and returns the index after the closing one. A backslash skips the
// next byte too, so \" does not end the string.
qsizetype skipString(const QByteArray& t, qsizetype i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') ++i;
    else if (t[i] == '"') return i + 1;
  }
  return i;
}

// The index just after the value that starts at i.
qsizetype skipValue(const QByteArray& t, qsizetype i) {
  if (i >= t.size()) return i;
  if (t[i] == '"') return skipString(t, i);
  if (t[i] == '{' || t[i] == '[') {
    int depth = 0;
    for (; i < t.size(); ++i) {
      if (t[i] == '"') {
        // Brackets inside strings must not change the depth; the -1 makes up for the loop's ++i.
        i = skipString(t, i) - 1;
      } else if (t[i] == '{' || t[i] == '[') {
        ++depth;
      } else if ((t[i] == '}' || t[i] == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return i;
  }
  while (i < t.size() && !QByteArrayView(",]} \n\r\t").contains(t[i])) ++i;
  return i;
}

QByteArray memberToken(const QByteArray& t, qsizetype i, qsizetype end, const QByteArray& key) {
  const QByteArray quotedKey = '"' + key + '"';
  i = skipSpace(t, i + 1);  // past '{'
  while (i < end && t[i] == '"') {
    const qsizetype keyEnd = skipString(t, i);
    const QByteArray name = t.mid(i, keyEnd - i);
    const qsizetype valueStart = skipSpace(t, skipSpace(t, keyEnd) + 1);  // past ':'
    const qsizetype valueEnd = skipValue(t, valueStart);
    // Keys are compared as raw bytes, quotes included, so one written with escapes does not match.
    // The first of duplicate keys wins.
    if (name == quotedKey) return t.mid(valueStart, valueEnd - valueStart);
    i = skipSpace(t, valueEnd);
    if (i < end && t[i] == ',') i = skipSpace(t, i + 1);
  }
  return {};
}

}  // namespace

QList<QByteArray> memberTokens(const QByteArray& text, const QByteArray& key) {
  QList<QByteArray> tokens;
  qsizetype i = skipSpace(text, 0);
  if (i >= text.size() || text[i] != '[') return tokens;
  i = skipSpace(text, i + 1);
  while (i < text.size() && text[i] != ']') {
    const qsizetype end = skipValue(text, i);
    // The empty entry keeps token n paired with element n.
    tokens.append(text[i] == '{' ? memberToken(text, i, end, key) : QByteArray());
    i = skipSpace(text, end);
    if (i < text.size() && text[i] == ',') i = skipSpace(text, i + 1);
  }
  return tokens;
}

bool isWholeNumberToken(const QByteArray& token) {
  // Accepts 0, -5 and 12; refuses 12.0, 1e3 and 012.
  static const QRegularExpression whole(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
  return whole.match(QString::fromLatin1(token)).hasMatch();
}

}  // namespace folvane::app
