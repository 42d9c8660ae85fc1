#include "core/text_editing/missing_font_dialog_state.h"

#include <QPromise>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

namespace folvane::app {

MissingFontDialogState::Fonts MissingFontDialogState::Fonts::service() {
  return {
      .availableOnGoogle = [](const QString& family) { return FontService::instance().availableOnGoogle(family); },
      .download = [](const QString& family, bool bold,
                     bool italic) { return FontService::instance().download(family, bold, italic); },
      .webFontsSetUp = FontService::webFontsSetUp(),
  };
}

MissingFontDialogState::MissingFontDialogState(const MissingFontException& missing, Fonts fonts, QObject* parent)
    : QObject(parent),
      family_(missing.family()),
      bold_(missing.bold()),
      italic_(missing.italic()),
      fonts_(std::move(fonts)),
      substitute_(FontService::substituteFor(family_)),
      builtin_(FontService::builtinFor(family_)) {}

QString MissingFontDialogState::title() const {
  return QStringLiteral("Lettertype ") + family_ + QStringLiteral(" ontbreekt");
}

QString MissingFontDialogState::message() const {
  return QStringLiteral("In de PDF zit alleen een deel van ") + family_ +
         QStringLiteral(": de letters die er al stonden. Voor je nieuwe tekst is het hele lettertype nodig, maar "
                        "het staat niet op je pc.");
}

QString MissingFontDialogState::webFontsNote() const {
  return fonts_.webFontsSetUp ? QString()
                              : QStringLiteral("Lettertypen downloaden is in deze versie van de app niet ingesteld.");
}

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
  const QString standard = builtin_ == QStringLiteral("times")     ? QStringLiteral("Times")
                           : builtin_ == QStringLiteral("courier") ? QStringLiteral("Courier")
                                                                   : QStringLiteral("Helvetica");
  list.append({QStringLiteral("builtin"), QStringLiteral("Standaardletter ") + standard,
               QStringLiteral("Altijd beschikbaar, maar kan er iets anders uitzien dan de rest van de tekst."), false,
               false, idle});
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

Async<void> MissingFontDialogState::check() {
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

void MissingFontDialogState::choose(const QString& kind) {
  if (closed_ || downloading_ || !checked_) return;
  if (kind == QStringLiteral("builtin")) {
    PdfFallbackFont font;
    font.builtin = builtin_.toStdString();
    font.bold = bold_;
    font.italic = italic_;
    close(font);
  } else if (kind == QStringLiteral("same") && available_) {
    downloadTask(family_);
  } else if (kind == QStringLiteral("substitute") && substitute_ && substituteAvailable_) {
    downloadTask(*substitute_);
  }
}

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
    PdfFallbackFont font;
    font.fontFile = found->path.toStdString();
    font.bold = bold_;
    font.italic = italic_;
    downloading_.reset();
    close(font);
    co_return;
  }
  downloading_.reset();
  error_ = QStringLiteral("Downloaden van ") + name + QStringLiteral(" is niet gelukt. Controleer je internetverbinding.");
  emit changed();
}

void MissingFontDialogState::cancel() {
  // The dialog's button is disabled during a download; Esc and a tap beside
  // the dialog close it then as well, and the download's end is dropped.
  close(std::nullopt);
}

void MissingFontDialogState::close(std::optional<PdfFallbackFont> font) {
  if (closed_) return;
  closed_ = true;
  emit finished(font);
}

QFuture<std::optional<PdfFallbackFont>> showMissingFontDialog(QQuickItem* context,
                                                              const MissingFontException& missing) {
  auto promise = std::make_shared<QPromise<std::optional<PdfFallbackFont>>>();
  QFuture<std::optional<PdfFallbackFont>> future = promise->future();
  promise->start();
  const auto answer = [promise](std::optional<PdfFallbackFont> font) {
    if (promise->future().isFinished()) return;
    promise->addResult(std::move(font));
    promise->finish();
  };
  QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
  if (engine == nullptr) {
    answer(std::nullopt);
    return future;
  }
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
  state->setParent(dialog);
  QObject::connect(state, &MissingFontDialogState::finished, dialog,
                   [dialog, answer](std::optional<PdfFallbackFont> font) {
                     answer(std::move(font));
                     dialog->deleteLater();
                   });
  QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
  QMetaObject::invokeMethod(dialog, "open");
  state->start();
  return future;
}

}  // namespace folvane::app
