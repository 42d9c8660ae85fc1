#pragma once
// The JSON reader keeps no difference between 12 and 12.0, but a stored page
// count counts only when written as a whole number. This looks at the raw text
// of a stored array instead.
#include <QByteArray>
#include <QList>
#include <QString>

namespace folvane::app {

// For each element of the JSON array `text` (valid JSON), the raw text of the
// value of its member `key` when the element is an object that has it, else
// an empty text.
QList<QByteArray> memberTokens(const QByteArray& text, const QByteArray& key);

// Whether a raw JSON token is a whole number without fraction or exponent.
bool isWholeNumberToken(const QByteArray& token);

}  // namespace folvane::app
