/*
 * Brings the chosen program icon to the desktop program, the settings store and the `variant`
 * property. select() applies, stores and adopts in that order, so the property changes only after
 * the first two have succeeded. When one of them fails, the previous icon is applied again and the
 * caller gets the original failure. load() applies and adopts what was stored, without writing.
 */
#include "core/shell/app_icon_settings.h"

#include <QDebug>
#include <QPromise>
#include <QVariantMap>
#include <memory>

#include "core/async/failure_text.h"
#include "core/async/user_error.h"
#include "core/async/when_finished.h"
#include "core/channel/method_channel.h"
#include "core/settings/settings_store.h"

namespace folvane::app {
namespace {

QFuture<void> finishedFuture() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

}  // namespace

AppIconSettings::AppIconSettings(ApplyIcon apply, QObject* parent) : QObject(parent), _apply(std::move(apply)) {}

AppIconSettings& AppIconSettings::instance() {
  // Created on first use and not deleted here, so its destructor does not run at program exit.
  static auto* settings = new AppIconSettings();
  return *settings;
}

QVariantList AppIconSettings::variants() const {
  QVariantList list;
  for (const auto& info : kAppIconVariants) {
    list.append(QVariantMap{{QStringLiteral("variant"), QVariant::fromValue(info.variant)},
                            {QStringLiteral("name"), QString::fromLatin1(info.name)},
                            {QStringLiteral("label"), QString::fromUtf8(info.label)},
                            {QStringLiteral("description"), QString::fromUtf8(info.description)},
                            {QStringLiteral("picture"),
                             QStringLiteral("assets/icon/%1.png").arg(QString::fromLatin1(info.name))}});
  }
  return list;
}

QFuture<void> AppIconSettings::applyPlatformIcon(AppIconVariant variant) {
  // The continuation drops the reply's value; a failed call skips it, and its exception passes on
  // to the returned future.
  return MethodChannel(kChannel).invokeMethod(QStringLiteral("setIcon"), nameOf(variant)).then([](const QVariant&) {});
}

QFuture<void> AppIconSettings::load() {
  // Shared because a QPromise cannot be copied and must outlive this method, until the callback
  // finishes it.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const AppIconVariant stored = variantNamed(SettingsStore::read(kKey).value_or(QString())).value_or(AppIconVariant::Black);
  whenFinished(_apply(stored), this, [this, stored, promise](const QFuture<void>& applied) {
    // After a failure the property keeps its value, and the promise still finishes without an
    // exception.
    if (const auto failure = failureOf(applied)) {
      qDebug().noquote() << QStringLiteral("App-icoon herstellen: ") + failureText(failure);
    } else {
      setVariant(stored);
    }
    promise->finish();
  });
  return promise->future();
}

QFuture<void> AppIconSettings::select(AppIconVariant variant) {
  // A call that is turned down gets a future that finished normally, so the caller cannot tell it
  // from a completed switch.
  if (_busy || variant == _variant) return finishedFuture();
  const AppIconVariant previous = _variant;
  setBusy(true);
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // Busy stays set until the previous icon has been applied, so that no new switch starts in
  // between and is then overruled by the old icon.
  auto fail = [this, previous, promise](std::exception_ptr failure) {
    // Put the old icon back; its outcome does not matter.
    whenFinished(_apply(previous), this, [this, promise, failure](const QFuture<void>&) {
      setBusy(false);
      // Must come before finish(), after which a promise ignores an exception.
      promise->setException(failure);
      promise->finish();
    });
  };
  whenFinished(_apply(variant), this, [this, variant, promise, fail](const QFuture<void>& applied) {
    if (auto failure = failureOf(applied)) return fail(failure);
    // The new icon is already applied here. Without a stored choice the next load() would bring
    // back the old one, so a refused write counts as a failed switch.
    if (!SettingsStore::write(kKey, nameOf(variant))) {
      return fail(std::make_exception_ptr(UserError(QStringLiteral("Logokeuze kon niet worden bewaard."))));
    }
    // Adopted before busy is cleared, so that a busyChanged handler already sees the new variant.
    setVariant(variant);
    setBusy(false);
    promise->finish();
  });
  return promise->future();
}

// Drops the future and reports through the signal instead; a choice that select() turns down emits
// nothing, as its future carries no failure.
void AppIconSettings::choose(AppIconVariant variant) {
  whenFinished(select(variant), this, [this](const QFuture<void>& done) {
    if (const auto failure = failureOf(done)) emit selectFailed(failureText(failure));
  });
}

void AppIconSettings::setVariant(AppIconVariant variant) {
  if (_variant == variant) return;
  _variant = variant;
  emit variantChanged();
}

void AppIconSettings::setBusy(bool busy) {
  if (_busy == busy) return;
  _busy = busy;
  emit busyChanged();
}

}  // namespace folvane::app
