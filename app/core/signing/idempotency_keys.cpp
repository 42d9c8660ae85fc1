/*
 * Remembers at most one key per operation, together with the SHA-256 digest of the content it was
 * made for. keyFor hands out the same key while the content is unchanged, and succeeded drops it
 * so that the next send gets a fresh one. Entries are kept oldest first in a single process-wide
 * list.
 */
#include "core/signing/idempotency_keys.h"

#include <QCryptographicHash>
#include <QList>

namespace folvane::app {
namespace {

// Reminders of many envelopes may wait at once; no more are remembered.
constexpr qsizetype kMaxEntries = 64;

}  // namespace

IdempotencyKeys& IdempotencyKeys::instance() {
  static IdempotencyKeys keys;
  return keys;
}

QString IdempotencyKeys::keyFor(const QString& operation, const QByteArray& content,
                                const std::function<QString()>& make) {
  const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
  for (qsizetype i = 0; i < _entries.size(); ++i) {
    if (_entries[i].operation != operation) continue;
    if (_entries[i].digest == digest) return _entries[i].key;
    // Changed content retires the old key; the new entry goes to the back of the list.
    _entries.removeAt(i);
    break;
  }
  // At 64 entries the oldest makes room, and a retry of that operation then gets a new key.
  if (_entries.size() >= kMaxEntries) _entries.removeFirst();
  _entries.append({operation, digest, make()});
  return _entries.last().key;
}

void IdempotencyKeys::succeeded(const QString& operation, const QString& key) {
  for (qsizetype i = 0; i < _entries.size(); ++i) {
    // The key must match too, so a late success for a replaced key leaves the newer one in place.
    if (_entries[i].operation == operation && _entries[i].key == key) {
      _entries.removeAt(i);
      return;
    }
  }
}

void IdempotencyKeys::clear() { _entries.clear(); }

}  // namespace folvane::app
