// The state of the compress dialog: the chosen level, the run of the core's
// compression on the document's current bytes, its result line, and handing
// a smaller copy to the caller's save callback. The dialog never writes a
// file and never changes the open document. Work that ends after the dialog
// has closed never touches it.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "bridge/records.h"

class QQuickItem;

namespace folvane::app {

// A byte count as the result line and the file chooser show it: "999 bytes",
// "2 kB" (of 1000 bytes), "1,5 MB".
QString formatBytes(quint64 n);
// The result line of a compression; its sizes are given as precisely as
// it takes for them to bear out its percentage ("Van 2,2 kB naar 1,9 kB").
QString compressResultText(const PdfCompressed& result);

class CompressDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(int level READ levelValue WRITE setLevelValue NOTIFY changed)
  Q_PROPERTY(QVariantList levels READ levels CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
  Q_PROPERTY(bool smaller READ smaller NOTIFY changed)
  Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool closed READ closed NOTIFY changed)

 public:
  // The document's current bytes.
  using BytesLoader = std::function<QFuture<QByteArray>()>;
  // Stores the copy; true when it was stored, false when the user cancelled.
  using SaveCallback = std::function<QFuture<bool>(const QByteArray&)>;
  using Compressor = std::function<QFuture<PdfCompressed>(const QByteArray&, PdfCompressLevel)>;

  // The compressor is the core's unless a test gives its own.
  CompressDialogState(BytesLoader load, SaveCallback save, Compressor compress = {}, QObject* parent = nullptr);

  // The size of the document's file when the loaded bytes stand for it: the
  // result then reads from that size to the size of the copy to be written.
  void setFileSize(std::optional<quint64> size) { fileSize_ = size; }

  PdfCompressLevel level() const { return level_; }
  int levelValue() const { return static_cast<int>(level_); }
  // Choosing a level clears the result (an error stays until the next run).
  void setLevelValue(int value);
  // Value, label and description of each level, in the order shown.
  static QVariantList levels();
  bool busy() const { return busy_; }
  bool hasResult() const { return result_.has_value(); }
  const std::optional<PdfCompressed>& result() const { return result_; }
  bool smaller() const { return result_ && result_->newSize < result_->originalSize; }
  QString resultText() const { return result_ ? compressResultText(*result_) : QString(); }
  QString errorText() const { return error_; }
  bool canRun() const { return !busy_ && !result_; }
  bool canSave() const { return !busy_ && smaller(); }
  bool closed() const { return *gone_; }

  // "Verkleinen": compress the current bytes with the chosen level.
  Q_INVOKABLE void run() { runAttempt(); }
  QFuture<void> runAttempt();
  // "Opslaan als…": hand the smaller copy to the save callback; closes the
  // dialog when it was stored.
  Q_INVOKABLE void save() { saveAttempt(); }
  QFuture<void> saveAttempt();
  // The dialog is gone (closed in any way): work still running ends
  // without touching it.
  Q_INVOKABLE void close();

 signals:
  void changed();
  // The copy was stored: the dialog closes.
  void done();

 private:
  BytesLoader load_;
  SaveCallback save_;
  Compressor compress_;
  PdfCompressLevel level_ = PdfCompressLevel::standard;
  bool busy_ = false;
  std::optional<PdfCompressed> result_;
  QString error_;
  std::optional<quint64> fileSize_;
  std::shared_ptr<bool> gone_ = std::make_shared<bool>(false);
};

// Shows the compress dialog over the window of `context`; the future
// finishes when it has closed.
QFuture<void> showCompressDialog(QQuickItem* context, CompressDialogState::SaveCallback save,
                                 CompressDialogState::BytesLoader load,
                                 std::optional<quint64> fileSize = std::nullopt);

}  // namespace folvane::app
