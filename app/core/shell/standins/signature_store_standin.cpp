/*
 * Holds a settable list of signatures in one shared instance, and arms a signature in an editing
 * session once the session, the account's permission and the session's own rule allow it.
 */
#include "core/shell/standins/signature_store_standin.h"

#include "core/account/kestrow_auth.h"
#include "core/async/async_task.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {

SignatureStoreStandin& SignatureStoreStandin::instance() {
  // Allocated and not deleted, so it stays valid while other static objects are destroyed at exit.
  static SignatureStoreStandin* store = new SignatureStoreStandin();
  return *store;
}

void SignatureStoreStandin::setItems(QList<Signature> items) {
  items_ = std::move(items);
  emit changed();
}

QStringList SignatureStoreStandin::names() const {
  QStringList names;
  for (const Signature& s : items_) names.append(s.name);
  return names;
}

QFuture<bool> SignPanelStandin::armSaved(EditSession* session, const Signature& signature) {
  // The null test must come first, as the next one calls into the session. A refusal is answered
  // with false, not with an error.
  if (!session || session->disposed() || !KestrowAuth::instance().can(Permission::placeSignature)) {
    return readyFuture(false);
  }
  const Armed armed = ArmedSignature{signature};
  if (!session->armAllowed(armed)) return readyFuture(false);
  session->arm(armed);
  return readyFuture(true);
}

void SignPanelStandin::createNew(EditSession*) {}

}  // namespace folvane::app
