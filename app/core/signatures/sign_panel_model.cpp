/*
 * Keeps the panel's list of stored signatures and runs the steps that unlock, draw, arm and delete
 * them. Changes in the store or the session lead to refresh, which resets the list; changes in the
 * identity check lead to authChanged, which can only close the panel's lock. Card taps and digit
 * keys arm through armSaved, which asks for permission and confirmation itself and does not look
 * at that lock. The steps are coroutines, so the session pointer is tested again after their
 * waits.
 */
#include "core/signatures/sign_panel_model.h"

#include "core/account/account_gate.h"
#include "core/async/failure_text.h"
#include "core/edit_session/edit_session.h"
#include "core/shell/notice_queue.h"
#include "core/signatures/signature_pad_model.h"
#include "core/signatures/signature_store.h"

namespace folvane::app {

namespace {

// The models that answer digit keys, the latest last.
QList<QPointer<SignPanelModel>>& keyModels() {
  // Shared by the panels: setKeys adds and removes, and the destructor takes out what is left.
  static QList<QPointer<SignPanelModel>> models;
  return models;
}

}  // namespace

SignPanelModel::Services SignPanelModel::Services::program() {
  Services s;
  s.store = &SignatureStore::instance();
  s.auth = &SignerAuth::instance();
  s.ensure = [](QObject* context) { return AccountGate::instance().ensure(context, Permission::placeSignature); };
  s.permitted = [] { return KestrowAuth::instance().can(Permission::placeSignature); };
  // showPad stays empty here, so the pad goes to the screen through padRequested.
  return s;
}

SignPanelModel::SignPanelModel(QObject* parent) : SignPanelModel(Services::program(), parent) {
  connect(&KestrowAuth::instance(), &KestrowAuth::changed, this, &SignPanelModel::authChanged);
}

SignPanelModel::SignPanelModel(Services services, QObject* parent)
    : QAbstractListModel(parent), _services(std::move(services)) {
  // A panel made while the check still holds starts open, without asking again.
  _open = _services.auth->unlocked();
  connect(_services.auth, &SignerAuth::changed, this, &SignPanelModel::authChanged);
  connect(_services.store, &SignatureStore::changed, this, &SignPanelModel::refresh);
  _items = _services.store->items();
}

SignPanelModel::~SignPanelModel() { keyModels().removeAll(this); }

void SignPanelModel::setKeys(bool keys) {
  if (keys == _keys) return;
  _keys = keys;
  // Removed first, so a model is in the list at most once and a new claim puts it last, where
  // keysFor starts looking.
  keyModels().removeAll(this);
  if (_keys) keyModels().append(this);
  emit sessionChanged();
}

SignPanelModel* SignPanelModel::keysFor(const EditSession* session) {
  const QList<QPointer<SignPanelModel>>& models = keyModels();
  for (qsizetype i = models.size() - 1; i >= 0; --i) {
    if (models[i] && session && models[i]->session() == session) return models[i];
  }
  return nullptr;
}

QString SignPanelModel::suggestedName(int stored) {
  if (stored == 0) return QStringLiteral("Handtekening");
  if (stored == 1) return QStringLiteral("Paraaf");
  // The number comes from the count, not from the names in use: four stored give "Handtekening 5".
  return QStringLiteral("Handtekening %1").arg(stored + 1);
}

int SignPanelModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_items.size()); }

QVariant SignPanelModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _items.size()) return {};
  const Signature& s = _items[index.row()];
  switch (role) {
    case IdRole:
      return s.id;
    case NameRole:
      return s.name;
    case BadgeRole:
      // Only rows a digit key can reach get a badge: row 8 shows 9, row 9 shows nothing.
      return index.row() < 9 ? QString::number(index.row() + 1) : QString();
    case ArmedRole:
      return armedId() == s.id;
    case SignatureRole:
      return QVariant::fromValue(s);
    case UnavailableRole:
      return s.unavailable;
    default:
      return {};
  }
}

QHash<int, QByteArray> SignPanelModel::roleNames() const {
  return {{IdRole, "signatureId"}, {NameRole, "name"}, {BadgeRole, "badge"}, {ArmedRole, "armed"},
          {SignatureRole, "signature"}, {UnavailableRole, "unavailable"}};
}

void SignPanelModel::setSession(EditSession* session) {
  if (session == _session) return;
  // Without this the old session would keep refreshing the panel.
  if (_session) disconnect(_session, nullptr, this, nullptr);
  _session = session;
  if (_session) connect(_session, &EditSession::changed, this, &SignPanelModel::refresh);
  emit sessionChanged();
  refresh();
}

EditSession* SignPanelModel::session() const { return _session.data(); }
QObject* SignPanelModel::sessionObject() const { return _session.data(); }
// An object of another kind counts as no session.
void SignPanelModel::setSessionObject(QObject* session) { setSession(qobject_cast<EditSession*>(session)); }
QObject* SignPanelModel::noticesObject() const { return _notices.data(); }
void SignPanelModel::setNoticesObject(QObject* notices) {
  _notices = notices;
  emit sessionChanged();
}

void SignPanelModel::setCompact(bool compact) {
  if (compact == _compact) return;
  _compact = compact;
  emit changed();
}

QString SignPanelModel::hint() const {
  if (_services.store->loadFailed()) return SignatureStore::loadFailedText();
  if (!_items.isEmpty()) return QStringLiteral("Kies er een en klik op de pagina. Of druk op het cijfer.");
  return QStringLiteral("Teken je handtekening één keer. Daarna zet je hem met één klik neer.");
}

bool SignPanelModel::hintIsError() const { return _services.store->loadFailed(); }

bool SignPanelModel::permitted() const { return !_services.permitted || _services.permitted(); }

// Something armed that is not a signature gives nothing, as does a missing session.
std::optional<QString> SignPanelModel::armedId() const {
  if (!_session || !_session->armed()) return std::nullopt;
  if (const auto* armed = std::get_if<ArmedSignature>(&*_session->armed())) return armed->signature.id;
  return std::nullopt;
}

// Runs for session changes too: the armed mark is worked out in data, so views must ask again even
// when the items are the same.
void SignPanelModel::refresh() {
  beginResetModel();
  _items = _services.store->items();
  endResetModel();
  emit changed();
}

void SignPanelModel::authChanged() {
  // An open lock stays open only while the window lasts; a closed one stays closed.
  const bool open = _open && _services.auth->unlocked();
  // An unlock through another panel does not open this one; after construction only unlockSteps
  // sets _open to true.
  if (open == _open) return;
  _open = open;
  emit changed();
}

void SignPanelModel::notify(const QString& text) {
  if (text.isEmpty()) return;
  if (auto* queue = qobject_cast<NoticeQueue*>(_notices.data())) {
    queue->show(text);
  } else if (_notices) {
    // A screen's own notice bar (the viewer's) with a show(text) function.
    QMetaObject::invokeMethod(_notices.data(), "show", Q_ARG(QVariant, QVariant(text)));
  }
}

void SignPanelModel::start() {
  if (_started) return;
  // Set even when nothing is asked, so a later call does not bring up the check after the lock has
  // closed.
  _started = true;
  if (!_open && !_busy) unlockSteps(false);
}

void SignPanelModel::unlock() {
  if (_busy) return;
  unlockSteps(true);
}

// `asked`: the user pressed the button, which always answers visibly: a
// result that says something also shows as a floating notice, so the same
// text again is not mistaken for no reaction.
Async<void> SignPanelModel::unlockSteps(bool asked) {
  // Set before the wait, so unlock and start ask nothing more while this runs.
  _busy = true;
  _error.clear();
  emit changed();
  const SignerAuthResult result = co_await _services.auth->confirm(SignerAuth::panelReason());
  _busy = false;
  _open = result == SignerAuthResult::ok;
  _error = _services.auth->resultText(result);
  emit changed();
  if (asked && !_error.isEmpty()) notify(_error);
}

QFuture<std::optional<Signature>> SignPanelModel::showPad(const QString& suggested) {
  if (_services.showPad) return _services.showPad(this, suggested);
  // The screen of the previous pad is gone by now.
  if (_lastPad) _lastPad->deleteLater();
  // The pad lives until the next one is asked for or the panel goes, since its screen may still
  // use it after the result.
  auto* pad = new SignaturePadModel(suggested, this);
  _lastPad = pad;
  QFuture<std::optional<Signature>> result = pad->result();
  emit padRequested(pad);
  return result;
}

QFuture<void> SignPanelModel::createNew() { return createSteps(); }

Async<void> SignPanelModel::createSteps() {
  // Permission comes before the pad, so nobody draws a signature they may not place.
  if (!(co_await _services.ensure(this))) co_return;
  const std::optional<Signature> signature = co_await showPad(suggestedName(int(_services.store->items().size())));
  if (!signature) co_return;
  try {
    co_await _services.store->add(*signature);
  } catch (...) {
    // Not stored: tell the user, and arm nothing that would be gone at the next start.
    notify(failureText(std::current_exception()));
    co_return;
  }
  // A signature just drawn is armed without the identity check that armSteps asks for.
  if (_session) _session->arm(ArmedSignature{*signature});
}

QFuture<bool> SignPanelModel::armSaved(const Signature& signature) { return armSteps(signature); }

Async<bool> SignPanelModel::armSteps(Signature signature) {
  // Tested first, so the user is not asked to confirm for a card that cannot be placed.
  if (signature.unavailable) {
    notify(QStringLiteral("Deze handtekening is niet beschikbaar: de afbeelding ervan kan niet worden gelezen."));
    co_return false;
  }
  if (!(co_await _services.ensure(this))) co_return false;
  const SignerAuthResult result = co_await _services.auth->confirm();
  if (result == SignerAuthResult::ok) {
    // The session can be gone after the two waits; its QPointer is then null.
    if (!_session) co_return false;
    _session->arm(ArmedSignature{signature});
    // The session refuses what its document does not allow.
    co_return armedId() == signature.id;
  }
  notify(_services.auth->resultText(result));
  co_return false;
}

void SignPanelModel::tapCard(int row) {
  if (row < 0 || row >= _items.size()) return;
  const Signature s = _items[row];
  if (armedId() == s.id) {
    if (_session) _session->disarm();
    return;
  }
  tapSteps(s);
}

// Takes a copy, since refresh can replace _items during the wait.
Async<void> SignPanelModel::tapSteps(Signature signature) {
  const bool armed = co_await armSaved(signature);
  if (armed && _compact) emit closeSheet();
}

void SignPanelModel::tapNew() { newTapSteps(); }

Async<void> SignPanelModel::newTapSteps() {
  co_await createNew();
  if (_compact && _session && _session->isArmed()) emit closeSheet();
}

QString SignPanelModel::deleteTitle(int row) const {
  if (row < 0 || row >= _items.size()) return {};
  return QStringLiteral("\"%1\" verwijderen?").arg(_items[row].name);
}

// The future is dropped; removeSteps reports a failure itself.
void SignPanelModel::confirmDelete(const QString& id) { remove(id); }

QFuture<void> SignPanelModel::remove(const QString& id) { return removeSteps(id); }

Async<void> SignPanelModel::removeSteps(QString id) {
  // Disarmed before the removal, so the session no longer holds it; if the removal then fails, it
  // stays disarmed.
  if (armedId() == id && _session) _session->disarm();
  try {
    co_await _services.store->remove(id);
  } catch (...) {
    notify(failureText(std::current_exception()));
  }
}

void SignPanelModel::digit(int number) {
  // Reads the store, not _items. With three stored, 3 arms the last and 5 does nothing; in an
  // empty library the number does not matter.
  const QList<Signature> items = _services.store->items();
  if (items.isEmpty()) {
    createNew();
    return;
  }
  if (number >= 1 && number <= 9 && number <= items.size()) armSaved(items[number - 1]);
}

}  // namespace folvane::app
