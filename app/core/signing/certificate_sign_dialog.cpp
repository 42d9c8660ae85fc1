/*
 * Carries one certificate question from show() to close(). show() resets the state, hands out the
 * future of a fresh promise and starts reading the system store; a PFX file or a device
 * certificate joins the same list through _add(), and _sign() closes with the choice. Opening and
 * closing raise _generation, and steps that waited compare it with the number they captured, so a
 * late answer can't change a newer opening. The file and password questions have promises of their
 * own, which the view settles through the answer functions.
 */
#include "core/signing/certificate_sign_dialog.h"

#include <QVariantMap>
#include <algorithm>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/signing/shown_name.h"

namespace folvane::app {
namespace {

template <typename T>
std::shared_ptr<QPromise<T>> startedPromise() {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  return promise;
}

// Answers the question in the slot, if there is one, so a second answer is ignored. The slot is
// emptied before the promise finishes, because finishing can wake code that puts a new question in
// the same slot.
template <typename T>
void settle(std::shared_ptr<QPromise<T>>& slot, T value) {
  if (!slot) return;
  const auto promise = std::move(slot);
  slot.reset();
  promise->addResult(std::move(value));
  promise->finish();
}

// The failure's text with its first "Exception: " taken out.
QString plainFailure(const std::exception_ptr& failure) {
  QString text = failureText(failure);
  const qsizetype at = text.indexOf(QStringLiteral("Exception: "));
  // 11 is the length of the marker. Text in front of it stays: "Lezen: Exception: fout" becomes
  // "Lezen: fout".
  if (at >= 0) text.remove(at, 11);
  return text;
}

}  // namespace

std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

CertificateSignDialog::CertificateSignDialog(QObject* parent)
    : CertificateSignDialog(CertificateSigning::instance(), parent) {}

CertificateSignDialog::CertificateSignDialog(CertificateSigning signing, QObject* parent)
    : QObject(parent), _signing(std::move(signing)) {
  _source = [signing = _signing] { return signing.systemCertificates(); };
}

// Whoever still waits gets an empty answer. A QPromise destroyed unfinished would cancel its
// future and leave it without a result.
CertificateSignDialog::~CertificateSignDialog() {
  settle(_fileAnswer, std::optional<PickedFile>{});
  settle(_passwordAnswer, std::optional<QString>{});
  settle(_answer, std::optional<CertificateChoice>{});
}

QFuture<std::optional<CertificateChoice>> CertificateSignDialog::show() {
  // Opening again while shown answers the earlier caller with nothing, as _answer holds one
  // question at a time.
  if (_shown) close(std::nullopt);
  ++_generation;
  _answer = startedPromise<std::optional<CertificateChoice>>();
  // Taken before the signals below: a slot may close the dialog at once, and that empties _answer.
  QFuture<std::optional<CertificateChoice>> answer = _answer->future();
  _lastChoice.reset();
  _systemStoreAvailable = _signing.available();
  // A _list without a value means it is still being read. Without a system store nothing will be
  // read, so it starts as an empty list and loading() is false.
  _list = _systemStoreAvailable ? std::optional<QList<Entry>>{} : QList<Entry>{};
  _selected.reset();
  _reason.clear();
  _location.clear();
  _busy = false;
  _errorText.clear();
  _shown = true;
  emit shownChanged();
  emit stateChanged();
  emit fieldsChanged();
  if (_systemStoreAvailable) _load();
  return answer;
}

void CertificateSignDialog::close(std::optional<CertificateChoice> choice) {
  if (!_shown) return;
  // The flag and the generation change before the promises are settled, since settling can run
  // waiting steps and those must already find the dialog closed.
  _shown = false;
  ++_generation;
  // Noted here because choice is moved away before closed() is emitted.
  const bool chosen = choice.has_value();
  _lastChoice = choice;
  // Questions still open in the view are answered with nothing.
  settle(_fileAnswer, std::optional<PickedFile>{});
  settle(_passwordAnswer, std::optional<QString>{});
  settle(_answer, std::move(choice));
  emit shownChanged();
  emit closed(chosen);
}

void CertificateSignDialog::cancel() { close(std::nullopt); }

// The key lets tiles() recognise the selected entry. An empty id can't tell two certificates
// apart, so those get "#1", "#2" and so on; show() doesn't restart the count, which keeps these
// keys distinct for the life of the dialog object.
CertificateSignDialog::Entry CertificateSignDialog::entryFor(const SigningCertificate& certificate) {
  const QString id = certificate.id();
  return {certificate, id.isEmpty() ? QStringLiteral("#%1").arg(++_nextKey) : id};
}

void CertificateSignDialog::_load() {
  if (!_shown) return;
  const quint64 generation = _generation;
  QFuture<QList<SigningCertificate>> loaded;
  try {
    loaded = _source();
  } catch (...) {
    // A source that throws becomes a failed future, so the handler below reports both kinds of
    // failure in one place.
    QPromise<QList<SigningCertificate>> failed;
    failed.start();
    failed.setException(std::current_exception());
    failed.finish();
    loaded = failed.future();
  }
  whenFinished(loaded, this, [this, generation](QFuture<QList<SigningCertificate>> done) {
    if (!stillShown(generation)) return;
    // On failure _list stays without a value: loading() remains true beside the error text, and
    // emptyStore() doesn't claim that the store answered.
    if (auto failure = failureOf(done)) {
      setError(QStringLiteral("Certificaten lezen mislukt: ") + failureText(failure));
      return;
    }
    QList<SigningCertificate> certificates = done.result();
    // Usable ones first; within each group by name in UTF-16 code units.
    QList<std::pair<bool, SigningCertificate>> keyed;
    // usable() is asked once per certificate, so the sort works with a fixed answer; one that
    // changed halfway would break the consistent order std::stable_sort needs.
    for (const SigningCertificate& c : certificates) keyed.append({c.usable(), c});
    // Usable "Bea", unusable "Anna" and usable "Cor" come out as Bea, Cor, Anna. Equal names keep
    // the order of the source.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first;
      return QString::compare(a.second.displayName(), b.second.displayName(), Qt::CaseSensitive) < 0;
    });
    QList<Entry> list;
    for (const auto& k : keyed) list.append(entryFor(k.second));
    _list = list;
    // Only a missing selection is filled in. _selected is a copy of its entry, so a refresh keeps
    // the user's choice even when the new list lacks it.
    if (!_selected) {
      for (const Entry& e : list) {
        if (e.certificate.usable()) {
          _selected = e;
          break;
        }
      }
    }
    emit stateChanged();
  });
}

void CertificateSignDialog::refresh() {
  if (!_shown || !_systemStoreAvailable || _busy) return;
  // Without a value the view shows loading again, and select() refuses an index until the new list
  // is there.
  _list.reset();
  emit stateChanged();
  _load();
}

void CertificateSignDialog::select(int index) {
  if (!_shown || _busy || !_list || index < 0 || index >= _list->size()) return;
  const Entry& entry = _list->at(index);
  if (!entry.certificate.usable()) return;
  _selected = entry;
  emit stateChanged();
}

// Puts the certificate first and selects it, replacing entries with the same id, so importing a
// file twice gives one tile. An unusable certificate is selected too: the error text then says
// why, while canSign() stays false.
void CertificateSignDialog::_add(const SigningCertificate& certificate) {
  QList<Entry> list = _list.value_or(QList<Entry>{});
  const QString id = certificate.id();
  if (!id.isEmpty()) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.certificate.id() == id; }),
               list.end());
  }
  const Entry entry = entryFor(certificate);
  list.prepend(entry);
  _list = list;
  _selected = entry;
  _errorText = certificate.usable() ? QString() : _whyNot(certificate);
  emit stateChanged();
}

// Asks for the file, then its password, then imports. Giving up either question ends it without an
// error, and busy is set only once both answers are in.
void CertificateSignDialog::_pickPfx() {
  if (!_shown || _busy) return;
  const quint64 generation = _generation;
  whenFinished(_askFile(), this, [this, generation](QFuture<std::optional<PickedFile>> picked) {
    // The failure is tested before result(), which would rethrow it.
    if (!stillShown(generation) || failureOf(picked) || !picked.result()) return;
    const PickedFile file = *picked.result();
    whenFinished(_askPassword(file.name), this, [this, generation, file](QFuture<std::optional<QString>> asked) {
      if (!stillShown(generation) || failureOf(asked) || !asked.result()) return;
      setBusy(true);
      whenFinished(_signing.fromPfx(file.bytes, *asked.result()), this,
                   [this, generation](QFuture<SigningCertificate> imported) {
                     // Busy is left as it is here: show() resets it, and clearing it now could end
                     // the wait of a newer opening.
                     if (!stillShown(generation)) return;
                     if (auto failure = failureOf(imported)) {
                       setError(plainFailure(failure));
                     } else {
                       _add(imported.result());
                     }
                     setBusy(false);
                   });
    });
  });
}

// Busy covers the choosing itself here, unlike in _pickPfx(). Choosing nothing leaves list and
// error text unchanged.
void CertificateSignDialog::_pickDevice() {
  if (!_shown || _busy) return;
  const quint64 generation = _generation;
  setBusy(true);
  whenFinished(_signing.chooseDeviceCertificate(), this,
               [this, generation](QFuture<std::optional<SigningCertificate>> chosen) {
                 if (!stillShown(generation)) return;
                 if (auto failure = failureOf(chosen)) {
                   setError(QStringLiteral("Certificaat kiezen mislukt: ") + failureText(failure));
                 } else if (chosen.result()) {
                   _add(*chosen.result());
                 }
                 setBusy(false);
               });
}

void CertificateSignDialog::_sign() {
  // canSign() also makes sure that _selected has a value, which the next line dereferences.
  if (!canSign()) return;
  close(CertificateChoice{_selected->certificate, trimmedOrNone(_reason), trimmedOrNone(_location)});
}

// The first reason that applies wins: an expired certificate that isn't meant for signing is
// reported as expired. Empty when none applies.
QString CertificateSignDialog::_whyNot(const SigningCertificate& certificate) {
  if (certificate.expired()) {
    return QStringLiteral("Dit certificaat is verlopen op ") + _date(certificate.validUntil()) + QLatin1Char('.');
  }
  if (certificate.notYetValid()) {
    return QStringLiteral("Dit certificaat is pas geldig vanaf ") + _date(certificate.validFrom()) + QLatin1Char('.');
  }
  if (!certificate.info().canSign) return QStringLiteral("Dit certificaat is niet bedoeld voor handtekeningen.");
  return {};
}

QString CertificateSignDialog::_date(const QDateTime& time) {
  // The day is the user's own: 31-12-2025 23:30 UTC reads 01-01-2026 at UTC+1.
  return time.toLocalTime().toString(QStringLiteral("dd-MM-yyyy"));
}

// A picker that was put in bypasses the signal. Otherwise a question still open is answered with
// nothing before its slot is reused.
QFuture<std::optional<PickedFile>> CertificateSignDialog::_askFile() {
  if (_filePicker) return _filePicker();
  settle(_fileAnswer, std::optional<PickedFile>{});
  _fileAnswer = startedPromise<std::optional<PickedFile>>();
  // Taken before the signal, since a slot may answer at once and empty _fileAnswer.
  QFuture<std::optional<PickedFile>> answer = _fileAnswer->future();
  emit fileAsked();
  return answer;
}

QFuture<std::optional<QString>> CertificateSignDialog::_askPassword(const QString& fileName) {
  if (_passwordAsker) return _passwordAsker(fileName);
  settle(_passwordAnswer, std::optional<QString>{});
  _passwordAnswer = startedPromise<std::optional<QString>>();
  QFuture<std::optional<QString>> answer = _passwordAnswer->future();
  emit passwordAsked(fileName);
  return answer;
}

void CertificateSignDialog::answerFile(const QUrl& url) {
  if (!_fileAnswer) return;
  const LocalFile file = LocalFile::fromUrl(url).value_or(LocalFile(url.toString()));
  QByteArray bytes;
  try {
    bytes = file.read();
  } catch (...) {
    // A file that can't be read leaves its error text and then counts as no file, which ends the
    // waiting _pickPfx().
    setError(QStringLiteral("Certificaatbestand lezen mislukt: ") +
             failureText(std::current_exception(), FileUse::reading));
    settle(_fileAnswer, std::optional<PickedFile>{});
    return;
  }
  settle(_fileAnswer, std::optional<PickedFile>(PickedFile{file.name(), std::nullopt, bytes}));
}

void CertificateSignDialog::answerNoFile() { settle(_fileAnswer, std::optional<PickedFile>{}); }

// An empty password is still an answer and goes on to the import; only answerNoPassword() stops
// it.
void CertificateSignDialog::answerPassword(const QString& password) {
  settle(_passwordAnswer, std::optional<QString>(password));
}

void CertificateSignDialog::answerNoPassword() { settle(_passwordAnswer, std::optional<QString>{}); }

// Tiles keep the order of _list, so a tile's position is the index select() expects. There are
// none while the list is being read.
QVariantList CertificateSignDialog::tiles() const {
  QVariantList tiles;
  if (!_list) return tiles;
  for (const Entry& e : *_list) {
    const SigningCertificate& c = e.certificate;
    const bool usable = c.usable();
    QVariantMap tile;
    tile.insert(QStringLiteral("displayName"), shownName(c.displayName()));
    tile.insert(QStringLiteral("detail"), usable ? QStringLiteral("Uitgegeven door ") + shownName(c.issuer()) +
                                                       QStringLiteral(" · geldig tot ") + _date(c.validUntil())
                                                 : _whyNot(c));
    tile.insert(QStringLiteral("usable"), usable);
    tile.insert(QStringLiteral("selected"), _selected && _selected->key == e.key);
    tiles.append(tile);
  }
  return tiles;
}

void CertificateSignDialog::setReason(const QString& text) {
  // Equal text stops here, so a view that writes back what it just read doesn't set off another
  // round of signals.
  if (text == _reason) return;
  _reason = text;
  emit fieldsChanged();
}

void CertificateSignDialog::setLocation(const QString& text) {
  if (text == _location) return;
  _location = text;
  emit fieldsChanged();
}

bool CertificateSignDialog::canSign() const {
  return _shown && !_busy && _selected && _selected->certificate.usable();
}

QList<SigningCertificate> CertificateSignDialog::certificates() const {
  QList<SigningCertificate> out;
  if (_list) {
    for (const Entry& e : *_list) out.append(e.certificate);
  }
  return out;
}

std::optional<SigningCertificate> CertificateSignDialog::selected() const {
  if (!_selected) return std::nullopt;
  return _selected->certificate;
}

void CertificateSignDialog::setBusy(bool busy) {
  _busy = busy;
  emit stateChanged();
}

void CertificateSignDialog::setError(const QString& text) {
  _errorText = text;
  emit stateChanged();
}

}  // namespace folvane::app
