/*
 * Finds out which replacements can be offered for a font that an edit lacked, and turns the user's
 * pick into a single answer. The state object runs its checks first and builds the choices from
 * their results; a pick then either answers at once or goes through a download, which on failure
 * leaves the dialog open with an error line. All answers pass through close(), which emits
 * finished only once. showMissingFontDialog ties that signal to a future, hands the state to the
 * QML dialog as its owner, and also answers with nothing when the dialog is destroyed, so the
 * caller's wait ends either way.
 */
#include "core/text_editing/missing_font_dialog_state.h"

#include <QPromise>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

#include "core/fonts/font_names.h"

namespace folvane::app {

// The calls look up the service when they are made, but webFontsSetUp is read once, here, so a
// state keeps the value it was built with.
MissingFontDialogState::Fonts MissingFontDialogState::Fonts::service() {
  return {
      .availableOnGoogle = [](const QString& family) { return FontService::instance().availableOnGoogle(family); },
      .download = [](const QString& family, bool bold,
                     bool italic) { return FontService::instance().download(family, bold, italic); },
      .webFontsSetUp = FontService::webFontsSetUp(),
      .wideFace = [](const QString& text, const QString& builtin, bool bold,
                     bool italic) { return FontService::instance().wideFace(text, builtin, bold, italic); },
  };
}

// Members initialise in the order the class declares them, so family_ must stay declared ahead of
// substitute_ and builtin_, which are derived from it. A built-in name carried by the exception
// wins over the one derived from the family.
MissingFontDialogState::MissingFontDialogState(const MissingFontException& missing, Fonts fonts, QObject* parent)
    : QObject(parent),
      family_(missing.family()),
      bold_(missing.bold()),
      italic_(missing.italic()),
      embedded_(missing.embedded()),
      subset_(missing.subset()),
      text_(missing.newText()),
      fonts_(std::move(fonts)),
      substitute_(FontService::substituteFor(family_)),
      builtin_(missing.builtin().isEmpty() ? FontService::builtinFor(family_) : missing.builtin()) {}

QString MissingFontDialogState::title() const {
  return QStringLiteral("Lettertype ") + family_ + QStringLiteral(" ontbreekt");
}

QString MissingFontDialogState::message() const {
  if (embedded_ && subset_) {
    return QStringLiteral("In de PDF zit alleen een deel van ") + family_ +
           QStringLiteral(": de letters die er al stonden. Voor je nieuwe tekst is het hele lettertype nodig, maar "
                          "het staat niet op je pc.");
  }
  if (embedded_) {
    return QStringLiteral("In de PDF zit ") + family_ +
           QStringLiteral(", maar zonder alle tekens van je nieuwe tekst, en het staat niet op je pc.");
  }
  return QStringLiteral("De PDF noemt ") + family_ +
         QStringLiteral(" alleen bij naam: het lettertype zit er niet in en staat niet op je pc. Kies een "
                        "lettertype voor je nieuwe tekst.");
}

bool MissingFontDialogState::builtinShowsText() const { return fonts::standardFaceShows(text_); }

QString MissingFontDialogState::webFontsNote() const {
  return fonts_.webFontsSetUp ? QString()
                              : QStringLiteral("Lettertypen downloaden is in deze versie van de app niet ingesteld.");
}

// At most one entry is recommended: the font itself if it can be downloaded, else its look-alike,
// else the installed face. With no download of the font itself but both others present, only the
// look-alike is marked. The standard face comes last and is never recommended. While a download
// runs no entry is enabled, and the one being fetched shows as busy.
QList<MissingFontDialogState::Choice> MissingFontDialogState::choiceList() const {
  QList<Choice> list;
  if (!checked_) return list;
  const bool idle = !downloading_;
  if (available_) {
    list.append({QStringLiteral("same"), family_ + QStringLiteral(" downloaden"),
                 QStringLiteral("Gratis van Google Fonts. Zelfde lettertype, wordt in de PDF ingesloten."), true,
                 downloading_ == family_, idle});
  }
  if (substitute_ && substituteAvailable_) {
    list.append({QStringLiteral("substitute"), QStringLiteral("Vervangen door ") + *substitute_,
                 QStringLiteral("Gratis lettertype dat sterk lijkt op ") + family_ +
                     QStringLiteral(" (zelfde maten). Van Google Fonts."),
                 !available_, downloading_ == *substitute_, idle});
  }
  if (installed_) {
    list.append({QStringLiteral("installed"), QStringLiteral("Vervangen door ") + installed_->family,
                 QStringLiteral("Staat op je pc en heeft alle tekens van je nieuwe tekst. Wordt in de PDF "
                                "ingesloten."),
                 !available_ && !(substitute_ && substituteAvailable_), false, idle});
  }
  const QString standard = TextFont::standard(builtin_).family;
  // A standard face that cannot show the text would only end in a failure.
  const bool shows = builtinShowsText();
  list.append({QStringLiteral("builtin"), QStringLiteral("Standaardletter ") + standard,
               shows ? QStringLiteral("Altijd beschikbaar, maar kan er iets anders uitzien dan de rest van de tekst.")
                     : QStringLiteral("Heeft niet alle tekens van je nieuwe tekst."),
               false, false, idle && shows});
  return list;
}

QVariantList MissingFontDialogState::choices() const {
  QVariantList out;
  for (const Choice& c : choiceList()) {
    out.append(QVariantMap{{QStringLiteral("kind"), c.kind},
                           {QStringLiteral("title"), c.title},
                           {QStringLiteral("subtitle"), c.subtitle},
                           {QStringLiteral("recommended"), c.recommended},
                           {QStringLiteral("busy"), c.busy},
                           {QStringLiteral("enabled"), c.enabled}});
  }
  return out;
}

void MissingFontDialogState::start() { check(); }

// The installed face is looked for only when the standard face cannot show the text, and a failed
// search counts as none found. The choices stay hidden until checked_ is set, so the list appears
// complete in one change instead of growing while the answers come in.
Async<void> MissingFontDialogState::check() {
  if (!builtinShowsText() && fonts_.wideFace) {
    try {
      installed_ = co_await fonts_.wideFace(text_, builtin_, bold_, italic_);
    } catch (...) {
      installed_.reset();
    }
  }
  if (!fonts_.webFontsSetUp) {
    checked_ = true;
    emit changed();
    co_return;
  }
  const bool available = co_await fonts_.availableOnGoogle(family_);
  bool substituteAvailable = false;
  if (substitute_) substituteAvailable = co_await fonts_.availableOnGoogle(*substitute_);
  available_ = available;
  substituteAvailable_ = substituteAvailable;
  checked_ = true;
  emit changed();
}

// The kind arrives as a plain string from QML, so each branch repeats the condition under which
// choiceList() offers that entry; a kind that is unknown or not on offer does nothing. A second
// pick during a download is ignored too.
void MissingFontDialogState::choose(const QString& kind) {
  if (closed_ || downloading_ || !checked_) return;
  if (kind == QStringLiteral("builtin") && builtinShowsText()) {
    PdfFallbackFont font;
    font.builtin = builtin_.toStdString();
    font.bold = bold_;
    font.italic = italic_;
    close(font);
  } else if (kind == QStringLiteral("installed") && installed_) {
    close(fileFont(installed_->path));
  } else if (kind == QStringLiteral("same") && available_) {
    downloadTask(family_);
  } else if (kind == QStringLiteral("substitute") && substitute_ && substituteAvailable_) {
    downloadTask(*substitute_);
  }
}

// The name is taken by value because the coroutine still needs it after the wait, for the error
// line. An exception and an empty result end the same way: the error is set and the choices become
// enabled again for another try.
Async<void> MissingFontDialogState::downloadTask(QString name) {
  downloading_ = name;
  error_.clear();
  emit changed();
  std::optional<FoundFont> found;
  try {
    found = co_await fonts_.download(name, bold_, italic_);
  } catch (...) {
    found.reset();
  }
  // A closed dialog drops the coroutine at the wait above.
  if (found) {
    // If the dialog was cancelled during the download, closed_ is already set and close() returns
    // without emitting, so the late font is dropped.
    downloading_.reset();
    close(fileFont(found->path));
    co_return;
  }
  downloading_.reset();
  error_ = QStringLiteral("Downloaden van ") + name + QStringLiteral(" is niet gelukt. Controleer je internetverbinding.");
  emit changed();
}

PdfFallbackFont MissingFontDialogState::fileFont(const QString& path) const {
  PdfFallbackFont font;
  font.fontFile = path.toStdString();
  font.bold = bold_;
  font.italic = italic_;
  return font;
}

void MissingFontDialogState::cancel() {
  // The dialog's button is disabled during a download; Esc and a tap beside
  // the dialog close it then as well, and the download's end is dropped.
  close(std::nullopt);
}

// The flag is set before the signal goes out, so a slot that leads back here, through cancel() for
// example, finds the state closed and cannot cause a second answer.
void MissingFontDialogState::close(std::optional<PdfFallbackFont> font) {
  if (closed_) return;
  closed_ = true;
  emit finished(font);
}

QFuture<std::optional<PdfFallbackFont>> showMissingFontDialog(QQuickItem* context,
                                                              const MissingFontException& missing) {
  // A QPromise can only be moved, while the answer lambda is copied into two connections; the
  // shared pointer lets the copies finish the same promise.
  auto promise = std::make_shared<QPromise<std::optional<PdfFallbackFont>>>();
  QFuture<std::optional<PdfFallbackFont>> future = promise->future();
  promise->start();
  const auto answer = [promise](std::optional<PdfFallbackFont> font) {
    // The first answer counts. After a normal pick the dialog's destruction calls this again with
    // nothing, and that call must not touch the finished promise.
    if (promise->future().isFinished()) return;
    promise->addResult(std::move(font));
    promise->finish();
  };
  QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
  if (engine == nullptr) {
    answer(std::nullopt);
    return future;
  }
  // Parented to the window's content item, the dialog is laid out against the whole window and not
  // just the context item, which serves only when it has no window.
  QQuickItem* host = context->window() != nullptr ? context->window()->contentItem() : context;
  auto* state = new MissingFontDialogState(missing);
  QQmlComponent component(engine);
  component.setData("import Folvane\nMissingFontDialog {}", QUrl());
  QObject* dialog = component.createWithInitialProperties(
      {{QStringLiteral("parent"), QVariant::fromValue(host)}, {QStringLiteral("fontState"), QVariant::fromValue(state)}},
      qmlContext(context));
  if (dialog == nullptr) {
    qWarning("MissingFontDialog: %s", qPrintable(component.errorString()));
    delete state;
    answer(std::nullopt);
    return future;
  }
  // From here the dialog owns the state and deletes it along with itself; up to this point the
  // state had no parent, which is why the failure branch deletes it by hand.
  state->setParent(dialog);
  QObject::connect(state, &MissingFontDialogState::finished, dialog,
                   [dialog, answer](std::optional<PdfFallbackFont> font) {
                     answer(std::move(font));
                     // Deletion is deferred because this runs inside a signal of the state, a
                     // child of the dialog; deleting at once would destroy the sender in the
                     // middle of its own emit.
                     dialog->deleteLater();
                   });
  // Covers a dialog that goes away without an answer, for instance together with its window.
  QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
  QMetaObject::invokeMethod(dialog, "open");
  state->start();
  return future;
}

}  // namespace folvane::app
