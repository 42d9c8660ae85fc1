#pragma once
// The Idempotency-Key of each logical request to the signing server: one
// send (the same operation with the same manifest, which holds the
// document's digest, or the same reminder) keeps its key through every
// retry until the server has accepted it, so that a request whose answer
// was lost is not carried out twice. Changing what is sent makes a new key.
// Process-wide, kept in memory only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace folvane::app {

class IdempotencyKeys {
 public:
  static IdempotencyKeys& instance();

  // The key for `content` sent as `operation`: the one handed out before
  // for the same content, else a new one from `make` that replaces the
  // operation's earlier key.
  QString keyFor(const QString& operation, const QByteArray& content, const std::function<QString()>& make);
  // The server accepted the request sent with `key`: its next send is new.
  void succeeded(const QString& operation, const QString& key);
  // Forgets every key (tests).
  void clear();

 private:
  struct Entry {
    QString operation;
    QByteArray digest;
    QString key;
  };
  QList<Entry> _entries;
};

}  // namespace folvane::app
