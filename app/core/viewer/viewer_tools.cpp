// Switching tools, arming saved signatures by digit key and picking an image
// for placement; the session and account listeners that bring the tool back
// to read; and the Escape steps of the editing tools.
#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "bridge/api/search.h"
#include "core/async/failure_text.h"
#include "core/edit_session/document_locked.h"
#include "core/fonts/font_service.h"
#include "core/signatures/sign_panel_model.h"
#include "core/signatures/signature_store.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

// Binds the viewer's hooks to the running program: the permission check, the clipboard, the
// signature store and the fonts. The methods below test signatures, armSaved, createNew and
// documentFont before they call them, so those four may be left empty; can is handed on untested.
ViewerServices ViewerServices::standard() {
  ViewerServices s;
  s.can = accountPermissionCheck();
  // With all set, both points are ignored and the whole page is selected. page must not be
  // negative, because the cast to quint32 would wrap it to a very large number.
  s.selectText = [](quint32 handle, int page, QPointF from, QPointF to, bool all) {
    if (all) return api::pdfSelectAllText(handle, static_cast<quint32>(page));
    return api::pdfSelectText(handle, static_cast<quint32>(page), from.x(), from.y(), to.x(), to.y());
  };
  s.readClipboard = []() -> std::optional<QString> {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // nullopt means the clipboard holds no text at all, which callers can tell apart from an empty
    // text.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
  };
  s.writeClipboard = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  // The library's own store; arming and drawing go through the panel model
  // the viewer keeps for its digit keys (identity check, notices, the pad).
  s.signatures = [] { return SignatureStore::instance().items(); };
  s.armSaved = [](EditSession* session, const Signature& signature) {
    // Without a panel model for this session the answer is a finished false, so armSignatureTask
    // can await it like any other result and simply leaves the tool as it was.
    SignPanelModel* keys = SignPanelModel::keysFor(session);
    return keys ? keys->armSaved(signature) : readyFuture(false);
  };
  s.createNew = [](EditSession* session) {
    if (SignPanelModel* keys = SignPanelModel::keysFor(session)) keys->createNew();
  };
  s.documentFont = [](const PdfTextItem& item) { return FontService::instance().documentFont(item); };
  return s;
}

QString ViewerState::_lockedMessage() const { return lockedMessage(session_->lock()); }

// An unknown tool name answers false, so the lock is only looked at for a name that toolFromName
// accepts.
bool ViewerState::toolAllowedForLock(const QString& name) const {
  const auto tool = toolFromName(name);
  return tool && toolAllowedFor(*tool, session_->lock(), services_.can);
}

void ViewerState::chooseTool(const QString& name) {
  if (const auto tool = toolFromName(name)) _setTool(*tool);
}

// Guards the coroutine: once the viewer is disposed it is not started, and the caller gets an
// already finished future instead.
QFuture<void> ViewerState::_setTool(ViewerTool tool) {
  if (disposed_) return readyFuture(0).then([](int) {});
  return setToolTask(tool);
}

Async<void> ViewerState::setToolTask(ViewerTool tool) {
  if (!toolAllowed(tool, services_.can)) co_return;
  // A lock that blocks the tool ends here with a message when the signatures cannot be removed.
  // Otherwise _unlockSigned must answer true before the switch goes on.
  if (toolBlockedBy(tool, session_->lock())) {
    if (!session_->canRemoveSignatures()) {
      toast(_lockedMessage());
      co_return;
    }
    const bool unlocked = co_await _unlockSigned(true);
    if (!unlocked) co_return;
    // A successful unlock does not prove that this tool is free, so the lock is read again instead
    // of being inferred from the answer.
    if (toolBlockedBy(tool, session_->lock())) co_return;
  }
  // Read is left out because going back to it must work on a read-only PDF/A document without
  // making it editable first.
  if (tool != ViewerTool::read && session_->pdfaReadOnly()) {
    const bool editable = co_await _ensureEditable();
    if (!editable) co_return;
  }
  EditSession* s = session_;
  // Taken after the waits above, since tool_ may have changed while they ran. The cases below
  // compare with this value to turn a tool off when it is chosen a second time.
  const ViewerTool old = tool_;
  switch (tool) {
    case ViewerTool::read:
      s->disarm();
      s->stopTextEdit();
      setTool(ViewerTool::read);
      break;
    case ViewerTool::sign:
      // A wide view keeps sign as a tool that toggles, and turning it off also drops what was
      // armed. A narrow view only asks for the sheet and leaves tool_ alone.
      if (wide()) {
        setTool(old == ViewerTool::sign ? ViewerTool::read : ViewerTool::sign);
        if (tool_ == ViewerTool::read) s->disarm();
      } else {
        emit signSheetRequested();
      }
      break;
    case ViewerTool::image:
      // Image never becomes the current tool here: the pick arms the session, and tool_ keeps its
      // old value.
      co_await _pickImage();
      break;
    case ViewerTool::text:
      s->disarm();
      if (old == ViewerTool::text) {
        s->stopTextEdit();
        setTool(ViewerTool::read);
        s->stopPlacementTextEdit();
      } else {
        setTool(ViewerTool::text);
        if (services_.documentFont) s->adoptDocumentTextStyle(services_.documentFont);
        toast(QStringLiteral("Klik op tekst om hem te wijzigen, of op een lege plek om tekst toe te voegen"));
      }
      break;
    case ViewerTool::check:
      // Choosing check again only disarms. syncTool then finds no armed mark and sets the tool
      // back to read.
      if (old == ViewerTool::check) {
        s->disarm();
      } else {
        s->stopTextEdit();
        setTool(ViewerTool::check);
        // The check tool lasts as long as a mark is armed: syncTool returns to read as soon as the
        // session holds nothing or something other than an ArmedMark.
        s->arm(ArmedMark(s->markKind()));
      }
      break;
    case ViewerTool::redact:
      s->disarm();
      s->stopTextEdit();
      if (old == ViewerTool::redact) {
        setTool(ViewerTool::read);
        s->selectRedaction(std::nullopt);
      } else {
        setTool(ViewerTool::redact);
        toast(QStringLiteral(
            "Sleep over wat weg moet, of klik op tekst. Bij opslaan wordt het definitief verwijderd."));
      }
      break;
    case ViewerTool::comment:
      s->disarm();
      s->stopTextEdit();
      s->stopPlacementTextEdit();
      if (old == ViewerTool::comment) {
        setTool(ViewerTool::read);
        s->selectComment(std::nullopt);
      } else {
        setTool(ViewerTool::comment);
        toast(QStringLiteral(
            "Klik op de pagina om een opmerking te plaatsen. Je eigen opmerkingen kun je verslepen."));
      }
      break;
  }
}

QStringList ViewerState::signatureNames() const {
  QStringList names;
  if (services_.signatures) {
    for (const Signature& s : services_.signatures()) names.append(s.name);
  }
  return names;
}

// index counts from 0 here, while _armSignature counts from 1. An index outside the list is
// ignored, and the future that armSaved returns is not awaited.
void ViewerState::armSaved(int index) {
  if (disposed_ || !services_.signatures || !services_.armSaved) return;
  const QList<Signature> items = services_.signatures();
  if (index >= 0 && index < items.size()) services_.armSaved(session_, items[index]);
}

// The hint appears only if something was armed, so closing the sheet without a choice stays
// silent.
void ViewerState::signSheetClosed() {
  if (!disposed_ && session_->isArmed()) toast(QStringLiteral("Tik op de pagina om te plaatsen"));
}

// The lock is not tested up front: addText throws DocumentLockedException when the document
// refuses the change, and the user then sees the same message as in setToolTask.
void ViewerState::addTextAt(int page, double x, double y) {
  if (disposed_ || tool_ != ViewerTool::text || session_->busyOrJustStoppedEditing()) return;
  try {
    session_->addText(page, QPointF(x, y));
  } catch (const DocumentLockedException&) {
    toast(_lockedMessage());
  }
}

QFuture<void> ViewerState::_armSignature(int n) {
  if (disposed_ || n < 1) return readyFuture(0).then([](int) {});
  return armSignatureTask(n);
}

Async<void> ViewerState::armSignatureTask(int n) {
  // Uses toolLock() where setToolTask uses lock(). A sealed document, or a session that cannot
  // sign, must then pass _ensureEditable before anything is armed.
  if (!toolAllowedFor(ViewerTool::sign, session_->toolLock(), services_.can)) co_return;
  if (!session_->canSign() || session_->lock() == PdfLock::sealed) {
    const bool editable = co_await _ensureEditable();
    if (!editable) co_return;
  }
  // Read after the wait, so the digit is matched with the signatures as they are now.
  const QList<Signature> items = services_.signatures ? services_.signatures() : QList<Signature>();
  // With three saved signatures, 2 arms items[1] and 5 does nothing. With none saved, any digit
  // starts a new signature.
  if (items.size() >= n) {
    if (!services_.armSaved) co_return;
    const bool armed = co_await services_.armSaved(session_, items[n - 1]);
    if (armed && wide() && tool_ != ViewerTool::sign) setTool(ViewerTool::sign);
  } else if (items.isEmpty()) {
    if (services_.createNew) services_.createNew(session_);
  }
}

QFuture<void> ViewerState::_pickImage() {
  if (disposed_) return readyFuture(0).then([](int) {});
  return pickImageTask();
}

Async<void> ViewerState::pickImageTask() {
  const QList<PickedFile> files =
      co_await imagePicker_->pickFiles(QStringLiteral("Afbeelding kiezen"), QStringLiteral("image"), false);
  // An empty list means nothing was picked; whatever was armed before stays armed.
  if (files.isEmpty()) co_return;
  QString failure;
  PickedImage image;
  try {
    image = co_await PickedImage::decode(files.first().contents());
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  // The text doubles as the flag: a null string means decoding succeeded, so this path relies on
  // failureText giving a non-null string.
  if (!failure.isNull()) {
    toast(QStringLiteral("Afbeelding kon niet worden gelezen: ") + failure);
    co_return;
  }
  session_->arm(ArmedImage{image});
  toast(QStringLiteral("Klik op de pagina om de afbeelding te plaatsen"));
}

// Status is announced on each call, even with another tool active. Only check is tied to what is
// armed; the other tools stay on when the session disarms.
void ViewerState::syncTool() {
  emit statusChanged();
  if (disposed_ || tool_ != ViewerTool::check) return;
  const auto& armed = session_->armed();
  if (!armed || !std::holds_alternative<ArmedMark>(*armed)) setTool(ViewerTool::read);
}

// A tool that the new permissions or the lock no longer allow is dropped together with what it had
// armed.
void ViewerState::accountChanged() {
  if (disposed_) return;
  if (!toolAllowedFor(tool_, session_->lock(), services_.can)) {
    session_->disarm();
    setTool(ViewerTool::read);
  }
  emit toolChanged();  // permissions change what the toolbar offers
}

// Each step answers whether it had something to undo. It must return false when it changed
// nothing, so that the key can still go to another step.
void ViewerState::addEditingEscapeSteps() {
  escape_.add(EscapeRank::stopTyping, [this] {
    if (!session_->editingTextPlacement()) return false;
    session_->stopPlacementTextEdit();
    return true;
  });
  escape_.add(EscapeRank::disarm, [this] {
    if (!session_->isArmed()) return false;
    session_->disarm();
    return true;
  });
  escape_.add(EscapeRank::clearPlacement, [this] {
    if (!session_->selectedId()) return false;
    session_->select(std::optional<QString>());
    return true;
  });
  escape_.add(EscapeRank::clearTextSelection, [this] {
    if (!selection_) return false;
    clearSelection();
    return true;
  });
  escape_.add(EscapeRank::closeSearch, [this] {
    if (!searchOpen_) return false;
    closeSearch();
    return true;
  });
}

}  // namespace folvane::app
