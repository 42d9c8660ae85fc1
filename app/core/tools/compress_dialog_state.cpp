/*
 * Compresses a document for a dialog, lets the user save the outcome and words the sizes in Dutch.
 * runAttempt loads and compresses; saveAttempt does nothing until that has left a result. busy_
 * keeps the two from overlapping, and choosing a level discards the result. The future of an
 * attempt finishes after a failure too, with the message kept in error_. Pending callbacks share
 * gone_, so after close they leave the state alone and only finish their future.
 * showCompressDialog joins such a state to a dialog and hands its ownership to that dialog.
 */
#include "core/tools/compress_dialog_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>

#include "bridge/api/compress.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"

namespace folvane::app {

namespace {

// A byte count in its unit with `decimals` more than formatBytes gives, and
// the count that text stands for.
struct SizeText {
  QString text;
  double shown = 0;
};

// `n` in `unit` bytes with `places` decimals, named `name`.
SizeText inUnit(quint64 n, double unit, int places, const QString& name) {
  // For 1234567 bytes in units of 1000000 with one place, 12.34567 rounds to 12: the text reads
  // 1,2 and the count it stands for is 1200000.
  const double scale = std::pow(10.0, places);
  // Halves away from zero, as std::round.
  const double value = std::round(static_cast<double>(n) / unit * scale) / scale;
  QString number = QString::number(value, 'f', places);
  // Dutch writes a decimal comma.
  number.replace(QLatin1Char('.'), QLatin1Char(','));
  return {number + name, value * unit};
}

// Bytes below a kilobyte; kilobytes of 1000 bytes (as the desktop's file
// managers count them) while they read below 1000; megabytes of 1000 kB.
SizeText sizeText(quint64 n, int decimals) {
  if (n < 1000) return {QStringLiteral("%1 bytes").arg(n), static_cast<double>(n)};
  const SizeText kilo = inUnit(n, 1000.0, decimals, QStringLiteral(" kB"));
  // Tests the rounded count, not n: 999600 bytes without decimals would read 1000 kB, so it
  // becomes 1,0 MB. With one decimal it stays 999,6 kB.
  if (kilo.shown < 1000000.0) return kilo;
  return inUnit(n, 1000000.0, 1 + decimals, QStringLiteral(" MB"));
}

// From 200 to 50 gives 75. `from` must not be zero, which both uses below ensure beforehand.
qint64 percentSmaller(double from, double to) { return static_cast<qint64>(std::round(100.0 - to * 100.0 / from)); }

}  // namespace

QString formatBytes(quint64 n) { return sizeText(n, 0).text; }

QString compressResultText(const PdfCompressed& result) {
  // Also guarantees that the original size is above zero for the division below.
  if (result.newSize >= result.originalSize) {
    return QStringLiteral("Dit document is al zo klein als het kan worden (") + formatBytes(result.originalSize) +
           QStringLiteral(").");
  }
  const qint64 percent = percentSmaller(static_cast<double>(result.originalSize), static_cast<double>(result.newSize));
  // The sizes as precise as it takes for them to show that percentage.
  SizeText from, to;
  // From 1440000 to 1360000 bytes is 6 % smaller, but both first read 1,4 MB, which would show 0
  // %. One more decimal gives 1,44 and 1,36 MB, which do show 6 %. If no round matches, the texts
  // with three extra decimals stay.
  for (int decimals = 0; decimals <= 3; ++decimals) {
    from = sizeText(result.originalSize, decimals);
    to = sizeText(result.newSize, decimals);
    if (from.shown > 0 && percentSmaller(from.shown, to.shown) == percent) break;
  }
  QString images;
  if (result.imagesDownscaled > 0) {
    images = QStringLiteral(", %1 afbeelding%2 verkleind")
                 .arg(result.imagesDownscaled)
                 .arg(result.imagesDownscaled == 1 ? QString() : QStringLiteral("en"));
  }
  return QStringLiteral("Van ") + from.text + QStringLiteral(" naar ") + to.text +
         QStringLiteral(" (%1 % kleiner").arg(percent) + images + QStringLiteral(").");
}

CompressDialogState::CompressDialogState(BytesLoader load, SaveCallback save, Compressor compress, QObject* parent)
    : QObject(parent), load_(std::move(load)), save_(std::move(save)), compress_(std::move(compress)) {
  if (!compress_) compress_ = [](const QByteArray& bytes, PdfCompressLevel level) {
    return api::pdfCompressBytes(bytes, level);
  };
}

QVariantList CompressDialogState::levels() {
  const auto level = [](PdfCompressLevel value, const QString& label, const QString& description) {
    return QVariantMap{{QStringLiteral("value"), static_cast<int>(value)},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("description"), description}};
  };
  return {level(PdfCompressLevel::standard, QStringLiteral("Standaard"),
                QStringLiteral("Afbeeldingen tot 150 dpi. Op scherm en papier nauwelijks verschil.")),
          level(PdfCompressLevel::strong, QStringLiteral("Zo klein mogelijk"),
                QStringLiteral("Afbeeldingen tot 100 dpi. Goed leesbaar, foto's iets zachter.")),
          level(PdfCompressLevel::lossless, QStringLiteral("Zonder kwaliteitsverlies"),
                QStringLiteral("Alleen opruimen en inpakken. Afbeeldingen blijven precies gelijk."))};
}

void CompressDialogState::setLevelValue(int value) {
  // The level is fixed while an attempt runs, and the range check keeps the cast within the three
  // levels offered.
  if (busy_ || value < 0 || value > 2) return;
  level_ = static_cast<PdfCompressLevel>(value);
  // Dropped so that a save cannot store bytes made at another level.
  result_.reset();
  emit changed();
}

QFuture<void> CompressDialogState::runAttempt() {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  // A refused attempt returns a finished future, so a caller waiting on it is not left hanging.
  if (*gone_ || busy_) {
    finished->finish();
    return finished->future();
  }
  busy_ = true;
  error_.clear();
  result_.reset();
  emit changed();
  QPointer<CompressDialogState> self(this);
  // The flag is shared, so callbacks can still read it after the state is destroyed; `self` covers
  // destruction without a close.
  auto gone = gone_;
  // Every path of a started attempt ends here, which is what clears busy_ and finishes the future.
  const auto end = [self, gone, finished](const std::exception_ptr& failure, std::optional<PdfCompressed> result) {
    if (!*gone && self) {
      if (failure) {
        self->error_ = QStringLiteral("Verkleinen mislukt: ") + failureText(failure);
      } else if (result) {
        // The size the user can check on disk, not that of the bytes loaded.
        if (self->fileSize_) result->originalSize = *self->fileSize_;
        self->result_ = std::move(result);
      }
      self->busy_ = false;
      emit self->changed();
    }
    finished->finish();
  };
  QFuture<QByteArray> loading;
  // The loader may throw before it returns a future; that is reported like a failed load.
  try {
    loading = load_();
  } catch (...) {
    end(std::current_exception(), std::nullopt);
    return finished->future();
  }
  // Copied now, so that the callbacks need not reach into a state that may be gone by then.
  const auto compress = compress_;
  const PdfCompressLevel level = level_;
  whenFinished(loading, qApp, [end, compress, level, gone](const QFuture<QByteArray>& loaded) {
    if (auto failure = failureOf(loaded)) return end(failure, std::nullopt);
    // Closed during loading: skips the compression and only finishes the future.
    if (*gone) return end(nullptr, std::nullopt);
    QFuture<PdfCompressed> compressing;
    try {
      compressing = compress(loaded.result(), level);
    } catch (...) {
      return end(std::current_exception(), std::nullopt);
    }
    whenFinished(compressing, qApp, [end](const QFuture<PdfCompressed>& done) {
      if (auto failure = failureOf(done)) return end(failure, std::nullopt);
      end(nullptr, done.result());
    });
  });
  return finished->future();
}

QFuture<void> CompressDialogState::saveAttempt() {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (*gone_ || busy_ || !result_) {
    finished->finish();
    return finished->future();
  }
  busy_ = true;
  emit changed();
  QPointer<CompressDialogState> self(this);
  auto gone = gone_;
  const auto end = [self, gone, finished](const std::exception_ptr& failure, bool stored) {
    if (!*gone && self) {
      if (failure) self->error_ = QStringLiteral("Opslaan mislukt: ") + failureText(failure);
      self->busy_ = false;
      emit self->changed();
      // A save that returns false without a failure ends quietly: the result stays and done is not
      // emitted.
      if (!failure && stored) emit self->done();
    }
    finished->finish();
  };
  // Makes a deep copy, so the bytes handed to the saver do not depend on result_ staying alive.
  const QByteArray bytes(reinterpret_cast<const char*>(result_->bytes.data()),
                         static_cast<qsizetype>(result_->bytes.size()));
  QFuture<bool> saving;
  try {
    saving = save_(bytes);
  } catch (...) {
    end(std::current_exception(), false);
    return finished->future();
  }
  whenFinished(saving, qApp, [end](const QFuture<bool>& saved) {
    if (auto failure = failureOf(saved)) return end(failure, false);
    end(nullptr, saved.result());
  });
  return finished->future();
}

void CompressDialogState::close() {
  if (*gone_) return;
  *gone_ = true;
  // Emitted after the flag is set, so listeners already find the state closed. A second close
  // emits nothing.
  emit changed();
}

QFuture<void> showCompressDialog(QQuickItem* context, CompressDialogState::SaveCallback save,
                                 CompressDialogState::BytesLoader load, std::optional<quint64> fileSize) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
  if (engine == nullptr) {
    promise->finish();
    return future;
  }
  QQuickItem* host = context->window() != nullptr ? context->window()->contentItem() : context;
  auto* state = new CompressDialogState(std::move(load), std::move(save));
  state->setFileSize(fileSize);
  QQmlComponent component(engine);
  component.setData("import Folvane\nCompressDialog {}", QUrl());
  QObject* dialog = component.createWithInitialProperties(
      {{QStringLiteral("parent"), QVariant::fromValue(host)},
       {QStringLiteral("compressState"), QVariant::fromValue(state)}},
      qmlContext(context));
  if (dialog == nullptr) {
    qWarning("CompressDialog: %s", qPrintable(component.errorString()));
    // The state has no parent until the dialog exists, so it must be deleted by hand here.
    delete state;
    promise->finish();
    return future;
  }
  // The dialog goes with its window at the latest.
  dialog->setParent(host);
  state->setParent(dialog);
  // The dialog calls close() on the state when it closes in any way.
  QObject::connect(state, &CompressDialogState::changed, dialog, [state, dialog, promise] {
    // The signal also reports progress and errors, so only a closed state ends the dialog, and
    // only once.
    if (!state->closed() || promise->future().isFinished()) return;
    promise->finish();
    // Deferred because the state, a child of the dialog, is still emitting the signal that led
    // here.
    dialog->deleteLater();
  });
  // Opened only after the connection is made, so that no close can be missed.
  QMetaObject::invokeMethod(dialog, "open");
  return future;
}

}  // namespace folvane::app
