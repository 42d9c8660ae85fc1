// Opening the send-for-signing dialog and its field editor over a screen.
// Both are modal dialogs that a click outside does not close.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <functional>
#include <optional>

#include "core/signing/envelope.h"
#include "core/signing/send_for_signing_state.h"
#include "core/signing/sign_fields.h"

class QQuickItem;

namespace folvane::app {

class PageRenderer;
class PdfDocument;

namespace FieldEditor {
// The working list once "Klaar" passed its check, or nothing when closed.
QFuture<std::optional<QList<PlacedField>>> show(QQuickItem* context, PdfDocument* document,
                                                const QList<PlacedField>& fields, const QList<FieldSigner>& signers);
// The same over pages of the given sizes (points) drawn by `renderer`.
QFuture<std::optional<QList<PlacedField>>> show(QQuickItem* context, const QList<QSizeF>& pagePoints,
                                                PageRenderer* renderer, const QList<PlacedField>& fields,
                                                const QList<FieldSigner>& signers);
}  // namespace FieldEditor

namespace SendForSigningDialog {
// The account gate first (no dialog when it answers no), then the dialog;
// the created envelope, or nothing when the user cancels.
QFuture<std::optional<Envelope>> show(QQuickItem* context, PdfDocument* document, const QString& fileName,
                                      const QString& title, std::function<QFuture<QByteArray>()> saveBytes,
                                      int pageCount,
                                      SendForSigningState::Services services = SendForSigningState::defaultServices());
}  // namespace SendForSigningDialog

}  // namespace folvane::app
