/*
 * Reads and orders release versions; the constructor throws on bad input, so compareTo works on
 * numbers already parsed.
 */
#include "core/updates/app_version.h"

#include <QList>
#include <limits>

#include "core/updates/update_error.h"

namespace folvane::app {
namespace {

// One decimal number of ASCII digits that fits 64 bits.
bool readNumber(QStringView text, quint64& value) {
  if (text.isEmpty()) return false;
  quint64 result = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
    const quint64 digit = c.unicode() - u'0';
    // Tests for overflow before multiplying: after 1844674407370955161 the digit 5 still fits and
    // 6 does not.
    if (result > (std::numeric_limits<quint64>::max() - digit) / 10) return false;
    result = result * 10 + digit;
  }
  value = result;
  return true;
}

}  // namespace

AppVersion::AppVersion(const QString& version, qint64 build) : _version(version), _build(build) {
  // split keeps empty parts, so "1..2" has three and fails in readNumber.
  const QList<QStringView> parts = QStringView(version).split(u'.');
  bool ok = build > 0 && parts.size() == 3;
  for (int i = 0; ok && i < 3; ++i) ok = readNumber(parts[i], _parts[i]);
  if (!ok) throw formatError(QStringLiteral("Ongeldig versienummer."));
}

int AppVersion::compareTo(const AppVersion& other) const {
  for (int i = 0; i < 3; ++i) {
    // Compared as numbers, so 0.1.10 is newer than 0.1.9.
    if (_parts[i] != other._parts[i]) return _parts[i] < other._parts[i] ? -1 : 1;
  }
  if (_build != other._build) return _build < other._build ? -1 : 1;
  return 0;
}

}  // namespace folvane::app
