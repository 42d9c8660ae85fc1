/*
 * Holds what the user fills in, derives the error texts and summaries from it, and turns it into
 * one envelope upload. Edits go through setters that end in touch(), which bumps the revision and
 * emits changed. Placed fields point at their SignerRow object, so they survive a reorder and are
 * pruned when a row goes away or stops signing. sendTask() runs the checks in a fixed order, from
 * input and places to address, account and client, and stops at the first that fails; the
 * document's bytes are only asked for after that.
 */
#include "core/signing/send_for_signing_state.h"

#include <QPointer>
#include <QSet>
#include <chrono>

#include "core/account/account_gate.h"
#include "core/account/auth_exception.h"
#include "core/account/kestrow_auth.h"
#include "core/async/failure_text.h"
#include "core/signing/signing_api.h"

namespace folvane::app {
namespace {

// White space as ECMAScript's \s knows it.
bool isScriptSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Resets the in-flight flag when an attempt ends in any way.
struct InFlight {
  // The pointer guards the flag: the flag is a member of the owner, so once the owner is
  // destroyed, writing to it would touch freed memory.
  QPointer<QObject> owner;
  bool* flag;
  ~InFlight() {
    if (owner) *flag = false;
  }
};

}  // namespace

bool matchesEmailPattern(const QString& text) {
  // Works on code points, so a character outside the basic plane counts as one and not as two
  // surrogates.
  const QList<uint> points = text.toUcs4();
  qsizetype at = -1;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const char32_t c = points[i];
    if (isScriptSpace(c)) return false;
    if (c == U'@') {
      if (at >= 0) return false;
      at = i;
    }
  }
  // Rejects both a missing at sign (-1) and one in first place (0), which leaves nothing before
  // it.
  if (at <= 0) return false;
  // After the at sign: one or more, a dot, one or more.
  for (qsizetype i = at + 2; i < points.size() - 1; ++i) {
    if (points[i] == U'.') return true;
  }
  return false;
}

void SignerRow::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit changed();
}

void SignerRow::setEmail(const QString& email) {
  if (email == email_) return;
  email_ = email;
  emit changed();
}

void SignerRow::setRole(SignerRole role) {
  if (role == role_) return;
  role_ = role;
  emit changed();
}

// editFields is left empty here; until a caller fills it in, editFieldsTask() returns without
// doing anything.
SendForSigningState::Services SendForSigningState::defaultServices() {
  Services s;
  s.ensureAccess = [](QObject* context) { return AccountGate::instance().ensure(context, Permission::sendForSigning); };
  s.accessToken = [] { return KestrowAuth::instance().accessToken(); };
  s.apiFor = [](const SigningSettings& settings) { return settings.api(); };
  s.now = [] {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  };
  return s;
}

// title_ reads from input_ and not from the parameter, which has been moved from by then; this
// relies on input_ being declared before title_. The address field starts visible only when the
// settings hold no address.
SendForSigningState::SendForSigningState(Input input, const SigningSettings& settings, Services services,
                                         QObject* parent)
    : QObject(parent),
      input_(std::move(input)),
      services_(std::move(services)),
      title_(input_.title),
      server_(settings.serverUrl),
      showServer_(settings.serverUrl.trimmed().isEmpty()) {
  // The list starts with one row, and remove() refuses to take the last one, so there is always a
  // row to fill in.
  add();
}

SendForSigningState::~SendForSigningState() { closed_ = true; }

// label(), nameError() and emailError() take an index and so have no change signal of their own; a
// binding that also reads revision is evaluated again after each touch. The count goes up before
// the signal so that listeners see the new value.
void SendForSigningState::touch() {
  ++revision_;
  emit changed();
}

void SendForSigningState::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  touch();
}

void SendForSigningState::setMessage(const QString& message) {
  if (message == message_) return;
  message_ = message;
  touch();
}

void SendForSigningState::setServer(const QString& server) {
  if (server == server_) return;
  server_ = server;
  touch();
}

void SendForSigningState::setSequential(bool on) {
  if (on == sequential_) return;
  sequential_ = on;
  touch();
}

void SendForSigningState::setExpiryDays(int days) {
  // Any other number of days is ignored and the old choice stays.
  if (days == expiryDays_ || (days != 7 && days != 14 && days != 30 && days != 60)) return;
  expiryDays_ = days;
  touch();
}

void SendForSigningState::setReminderValue(int days) {
  std::optional<int> value;
  // Unlike the expiry, an unlisted number is not ignored but switches reminders off: 5 leaves the
  // value empty, which reads back as 0.
  if (days == 2 || days == 3 || days == 7) value = days;
  if (value == reminderDays_) return;
  reminderDays_ = value;
  touch();
}

void SendForSigningState::setShowServer(bool on) {
  if (on == showServer_) return;
  showServer_ = on;
  touch();
}

QVariantList SendForSigningState::rowList() const {
  QVariantList list;
  for (SignerRow* row : rows_) list.append(QVariant::fromValue<QObject*>(row));
  return list;
}

QList<SignerRow*> SendForSigningState::mustSign() const {
  QList<SignerRow*> signers;
  for (SignerRow* row : rows_) {
    if (row->role() == SignerRole::signer) signers.append(row);
  }
  return signers;
}

// The index counts all rows, copy recipients included. Labels and the signer numbers in the
// request both build on it. Gives -1 for a row that is no longer listed.
int SendForSigningState::positionOf(const void* row) const {
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_[i] == row) return i;
  }
  return -1;
}

void SendForSigningState::setFields(const QList<PlacedField>& fields) {
  fields_ = fields;
  touch();
}

QString SendForSigningState::label(int i) const {
  // value() gives null for an index outside the list, so a bad index ends up at the numbered
  // fallback: index 2 reads "Ondertekenaar 3".
  const QString name = rows_.value(i) ? rows_[i]->name().trimmed() : QString();
  return name.isEmpty() ? QStringLiteral("Ondertekenaar ") + QString::number(i + 1) : name;
}

// Stays silent until the first send attempt sets submitted_, so an untouched form shows no errors.
QString SendForSigningState::nameError(int i) const {
  if (!submitted_ || !rows_.value(i) || !rows_[i]->name().trimmed().isEmpty()) return {};
  return QStringLiteral("Vul een naam in");
}

QString SendForSigningState::emailError(int i) const {
  if (!submitted_ || !rows_.value(i)) return {};
  const QString email = rows_[i]->email().trimmed();
  if (email.isEmpty()) return QStringLiteral("Vul een e-mailadres in");
  if (!matchesEmailPattern(email)) return QStringLiteral("Geen geldig e-mailadres");
  const QString lower = email.toLower();
  int same = 0;
  for (SignerRow* row : rows_) {
    if (row->email().trimmed().toLower() == lower) ++same;
  }
  if (same > 1) return QStringLiteral("Dit adres staat er al");
  return {};
}

QString SendForSigningState::titleError() const {
  return submitted_ && title_.trimmed().isEmpty() ? QStringLiteral("Vul een onderwerp in") : QString();
}

// Does not look at submitted_, so it also answers before the first attempt. Copy recipients need a
// name and a unique address too, but at least one row must be a signer.
bool SendForSigningState::valid() const {
  if (title_.trimmed().isEmpty() || mustSign().isEmpty()) return false;
  // The row errors as they would read once submitted.
  for (int i = 0; i < rows_.size(); ++i) {
    const QString email = rows_[i]->email().trimmed();
    if (rows_[i]->name().trimmed().isEmpty() || email.isEmpty() || !matchesEmailPattern(email)) return false;
    for (int j = 0; j < rows_.size(); ++j) {
      if (j != i && rows_[j]->email().trimmed().toLower() == email.toLower()) return false;
    }
  }
  return true;
}

QString SendForSigningState::fieldsSummary() const {
  if (fields_.isEmpty()) {
    return QStringLiteral("Nog geen plekken aangegeven: de server voegt dan achteraan een handtekeningpagina toe.");
  }
  const int n = static_cast<int>(fields_.size());
  // A set, so that several fields on one page count as one page.
  QSet<int> pages;
  for (const PlacedField& f : fields_) pages.insert(f.page);
  const int p = static_cast<int>(pages.size());
  QStringList parts;
  for (SignerRow* row : mustSign()) {
    int count = 0;
    for (const PlacedField& f : fields_) count += f.signer == row ? 1 : 0;
    // Signers without a field are left out. Two fields on page 1 for the first signer and one on
    // page 2 for the second, both unnamed, read "3 velden op 2 pagina's (Ondertekenaar 1: 2,
    // Ondertekenaar 2: 1)."
    if (count > 0) parts << label(positionOf(row)) + QStringLiteral(": ") + QString::number(count);
  }
  return QString::number(n) + QStringLiteral(" veld") + (n == 1 ? QString() : QStringLiteral("en")) +
         QStringLiteral(" op ") + QString::number(p) + QStringLiteral(" pagina") +
         (p == 1 ? QString() : QStringLiteral("'s")) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
         QStringLiteral(").");
}

QString SendForSigningState::missingPlaces() const {
  const QList<SignerRow*> signers = mustSign();
  const QList<const void*> rows(signers.begin(), signers.end());
  const QList<const void*> missing = sign_fields::signersWithoutSignature(fields_, rows);
  if (missing.isEmpty()) return {};
  QStringList labels;
  for (const void* row : missing) labels << label(positionOf(row));
  return labels.join(QStringLiteral(", ")) + QLatin1Char(' ') +
         (missing.size() == 1 ? QStringLiteral("heeft") : QStringLiteral("hebben")) +
         QStringLiteral(" nog geen plek om te tekenen. Geef die aan bij \"Wie tekent waar\".");
}

void SendForSigningState::add() {
  // Keys only go up and are not handed out again after a removal, so a key keeps identifying one
  // row while its index changes.
  auto* row = new SignerRow(nextKey_++, this);
  // An edit inside a row thus also bumps the revision of the whole state.
  connect(row, &SignerRow::changed, this, &SendForSigningState::touch);
  rows_.append(row);
  emit rowsChanged();
  touch();
}

void SendForSigningState::remove(int i) {
  if (i < 0 || i >= rows_.size() || rows_.size() == 1) return;
  SignerRow* row = rows_.takeAt(i);
  // Runs after the row has left the list and before it is deleted, so no field keeps a pointer to
  // a dead row.
  pruneFields();
  row->deleteLater();
  emit rowsChanged();
  touch();
}

void SendForSigningState::move(int from, int to) {
  if (from < 0 || from >= rows_.size() || to < 0 || to >= rows_.size() || from == to) return;
  // Moving 0 to 2 turns A, B, C into B, C, A. The fields need no change, since they refer to the
  // row object and not to its index.
  rows_.move(from, to);
  emit rowsChanged();
  touch();
}

void SendForSigningState::setRole(int i, int role) {
  if (!rows_.value(i)) return;
  // Any value other than copy becomes signer.
  rows_[i]->setRole(role == static_cast<int>(SignerRole::copy) ? SignerRole::copy : SignerRole::signer);
  pruneFields();
  // The row's own signal fired before the pruning, so a second touch is needed to show the fields
  // that were dropped.
  touch();
}

void SendForSigningState::pruneFields() {
  const QList<SignerRow*> signers = mustSign();
  fields_.removeIf([&signers](const PlacedField& f) {
    return std::none_of(signers.begin(), signers.end(), [&f](SignerRow* row) { return row == f.signer; });
  });
}

void SendForSigningState::close() {
  if (closed_) return;
  closed_ = true;
  touch();
}

void SendForSigningState::fail(const QString& text) {
  error_ = text;
  touch();
}

QFuture<void> SendForSigningState::editFieldsAttempt() { return editFieldsTask(); }

Async<void> SendForSigningState::editFieldsTask() {
  const QList<SignerRow*> signers = mustSign();
  // With nobody to sign, or while an upload runs, the editor does not open.
  if (signers.isEmpty() || busy_ || !services_.editFields) co_return;
  QList<FieldSigner> editorSigners;
  for (SignerRow* row : signers) editorSigners.append(FieldSigner{row, label(positionOf(row))});
  const std::optional<QList<PlacedField>> result = co_await services_.editFields(fields_, editorSigners);
  // An empty optional means the editor was closed without a result and the old fields stay; an
  // empty list is a result and clears them.
  if (!result || closed_) co_return;
  fields_ = *result;
  error_.clear();
  touch();
}

QFuture<void> SendForSigningState::sendAttempt() {
  // busy_ only covers the upload; inFlight_ also covers the checks and the sign-in before it, so a
  // second press during sign-in starts nothing.
  if (busy_ || inFlight_ || closed_) return QtFuture::makeReadyFuture();
  return sendTask();
}

Async<void> SendForSigningState::sendTask() {
  inFlight_ = true;
  const InFlight guard{this, &inFlight_};
  // 1. and 2.: the input.
  submitted_ = true;
  error_.clear();
  touch();
  if (!valid()) {
    fail(mustSign().isEmpty() ? QStringLiteral("Er moet minstens één iemand tekenen.")
                              : QStringLiteral("Controleer de gemarkeerde velden."));
    co_return;
  }
  // 3. Every signer has a place, or nobody has one.
  pruneFields();
  // Pruning comes first, so a field of a removed or demoted row cannot count as a place.
  if (const QString missing = missingPlaces(); !missing.isEmpty()) {
    fail(missing);
    co_return;
  }
  // 4. The address.
  if (server_.trimmed().isEmpty()) {
    showServer_ = true;
    fail(QStringLiteral("Vul het adres van de Kestrow-server in."));
    co_return;
  }
  // 5. The account and its token.
  std::optional<QString> token;
  try {
    // The token is only asked for once the gate says yes. A refusal and a missing token both leave
    // it empty and get the same message below.
    if (co_await services_.ensureAccess(context_)) token = co_await services_.accessToken();
  } catch (...) {
    fail(failureText(std::current_exception()));
    co_return;
  }
  // The dialog may have been closed while the sign-in was open.
  if (closed_) co_return;
  if (!token) {
    fail(QStringLiteral("Meld je aan met je Kestrow-account om te versturen."));
    co_return;
  }
  // 6. The client for the typed address.
  const SigningSettings settings{server_, *token};
  std::unique_ptr<SigningApi> client;
  try {
    client = services_.apiFor(settings);
  } catch (const SigningApiException& e) {
    // Brings the address field into view, as the refusal came from building a client for that
    // address.
    showServer_ = true;
    fail(e.message());
    co_return;
  }
  // 7. to 11.
  busy_ = true;
  touch();
  try {
    // Saved only after a client could be made, so an address refused there is not stored.
    settings.save();
    const QByteArray bytes = co_await input_.saveBytes();
    SigningRequest request;
    request.title = title_.trimmed();
    request.message = message_;
    request.signingOrder = sequential_ ? SigningOrder::sequential : SigningOrder::parallel;
    for (SignerRow* row : rows_) request.signers.append(SignerInput{row->name(), row->email(), row->role()});
    // With 14 days the first press fixes now plus 1,209,600 seconds, and a retry reuses that
    // moment. Choosing 30 days in between makes the numbers differ and computes a new one.
    if (!expiry_ || expiry_->days != expiryDays_) {
      expiry_ = FixedExpiry{expiryDays_, services_.now() + std::chrono::seconds(std::int64_t{expiryDays_} * 86'400)};
    }
    request.expiresAt = expiry_->at;
    request.reminderIntervalDays = reminderDays_;
    // Field signers become indexes into rows_, which match request.signers because that list was
    // filled from all rows in the same order.
    request.fields = sign_fields::toFieldInputs(fields_, [this](const void* row) { return positionOf(row); });
    const Envelope envelope =
        co_await client->createEnvelope(input_.fileName, input_.pageCount, bytes, request);
    client->close();
    expiry_.reset();  // accepted: a next send is a new one
    if (closed_) co_return;
    emit sent(envelope);
  } catch (const SigningApiException& e) {
    client->close();
    if (closed_) co_return;
    // Cleared before fail(), whose signal makes listeners read busy again.
    busy_ = false;
    fail(e.statusCode() == 403
             ? QStringLiteral("De Kestrow-server weigert: je account mag geen documenten laten ondertekenen.")
             : e.message());
  } catch (...) {
    client->close();
    if (closed_) co_return;
    busy_ = false;
    fail(QStringLiteral("Versturen mislukt: ") + failureText(std::current_exception()));
  }
}

}  // namespace folvane::app
