// The dialogs the viewer's save, lock and document flows ask, each an
// asynchronous question. A question left empty is a dialog this build does
// not have: its command counts as absent (disabled entry, inert key).
// QmlFlowDialogs answers them through the viewer's dialog host; tests put
// their own answers in.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "bridge/records.h"
#include "core/files/local_file.h"
#include "core/fonts/font_service.h"
#include "core/redaction/redact_save_question.h"
#include "core/signing/certificate_choice.h"
#include "core/viewer/locks/lock_texts.h"

namespace folvane::app {

class PdfDocument;
class MissingFontException;

enum class OverwriteSignedChoice { copy, overwrite };
// The answer when another program changed the document's file since it was
// read: a copy saved elsewhere, or the file written all the same.
enum class ChangedFileChoice { copy, overwrite };

// What the sending dialog gets to know of the document.
struct SendForSigningRequest {
  QString name;
  QString title;
  int pageCount = 0;
  std::function<QFuture<QByteArray>()> bytes;  // the current bytes, pending work applied
};

// A save chooser's answer: the file chosen and, when the user agreed to
// replace a file there, that file reached through every link, by the bytes
// of its path and held from the answer on: the file that is written, and
// no other.
struct ChosenFile {
  ChosenFile(QUrl chosen = {}, const QUrl& agreedFile = {})
      : file(std::move(chosen)), agreed(agreedFile.isEmpty() ? std::nullopt : LocalFile::heldFile(agreedFile)) {}
  QUrl file;
  std::optional<LocalFile> agreed;
};

struct ViewerFlowDialogs {
  // Locks.
  std::function<QFuture<std::optional<SignatureChoice>>(bool editing)> signature;
  std::function<QFuture<bool>()> confirmPdfaEditing;
  // Saving.
  std::function<QFuture<std::optional<OverwriteSignedChoice>>(const QString& name)> confirmOverwriteSigned;
  std::function<QFuture<std::optional<RedactSaveChoice>>(bool overwriteOffered)> confirmRedactionSave;
  std::function<QFuture<std::optional<ChangedFileChoice>>(const QString& name)> confirmOverwriteChanged;
  std::function<QFuture<std::optional<bool>>(bool signOnly)> seal;
  std::function<QFuture<bool>(const QString& message)> sealFailed;
  // The save dialog: the chosen location, or nothing when cancelled.
  // `reason`: why the last choice could not be saved (shown with the
  // dialog), or empty.
  std::function<QFuture<std::optional<ChosenFile>>(const QString& title, const QString& folder, const QString& name,
                                                   const QString& reason)>
      saveLocation;
  // Document commands.
  std::function<QFuture<std::optional<int>>()> recognizeText;  // words recognised
  std::function<QFuture<std::optional<CertificateChoice>>()> certificate;
  std::function<QFuture<void>()> compare;
  std::function<QFuture<void>()> envelopes;
  // load: the current bytes; save(bytes): true once they are stored;
  // fileSize: the size of the document's file, when that file is what load
  // answers (the result compares with it).
  std::function<QFuture<void>(std::function<QFuture<QByteArray>()> load,
                              std::function<QFuture<bool>(const QByteArray&)> save,
                              std::optional<quint64> fileSize)>
      compress;
  // The merged document, or null.
  std::function<QFuture<std::shared_ptr<PdfDocument>>()> merge;
  std::function<QFuture<std::optional<QList<int>>>(int pageCount, int currentPage)> reorderPages;
  std::function<QFuture<bool>()> properties;  // true when changed and applied
  std::function<QFuture<std::optional<int>>(const SendForSigningRequest& request)> sendForSigning;  // signers
  // In-place text editing: the font to use when the block's font lacks glyphs.
  std::function<QFuture<std::optional<PdfFallbackFont>>(const MissingFontException& missing)> missingFont;
};

}  // namespace folvane::app
