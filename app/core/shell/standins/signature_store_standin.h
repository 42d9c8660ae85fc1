#pragma once
// Stand-ins for the signature library until it exists: the library's items
// (set by whoever drives it, tests) and the sign panel's two entry points.
// armSaved arms the signature without the identity check; createNew does
// nothing yet.
#include <QFuture>
#include <QList>
#include <QObject>

#include "core/edit_session/signature.h"

namespace folvane::app {

class EditSession;

class SignatureStoreStandin : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList names READ names NOTIFY changed)
 public:
  static SignatureStoreStandin& instance();
  // Loads once; nothing to load yet.
  void load() { loaded_ = true; }
  bool loaded() const { return loaded_; }
  const QList<Signature>& items() const { return items_; }
  void setItems(QList<Signature> items);
  QStringList names() const;

 signals:
  void changed();

 private:
  using QObject::QObject;
  QList<Signature> items_;
  bool loaded_ = false;
};

struct SignPanelStandin {
  // Arms the signature in the session when the account may place
  // signatures and the session allows it; answers whether it did.
  static QFuture<bool> armSaved(EditSession* session, const Signature& signature);
  // Drawing a new signature belongs to the signature pad.
  static void createNew(EditSession* session);
};

}  // namespace folvane::app
