// Leaving a viewer: back, Escape, Ctrl+W and closing the program window all
// come here. With unsaved work the user is asked first ("Wijzigingen
// opslaan?"); once the answer lets the viewer go, it stays confirmed. The
// guard also ends the viewer's life: the session is disposed and the
// document closed exactly once, whichever way the viewer goes.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

class ViewerLeaveGuard : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool leaveConfirmed READ leaveConfirmed NOTIFY leaveConfirmedChanged)
  Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
  Q_PROPERTY(bool disposed READ disposed NOTIFY disposedChanged)

 public:
  enum LeaveWay { Back, Escape, CloseShortcut, WindowClose };
  Q_ENUM(LeaveWay)
  enum DiscardChoice { DontSave, Cancel, Save };
  Q_ENUM(DiscardChoice)

  // Answers through done: no text on success, else the error's text.
  using SaveDone = std::function<void(std::optional<QString>)>;
  using SaveHandler = std::function<void(SaveDone)>;

  // closeDocument releases the document; it runs at most once.
  ViewerLeaveGuard(EditSession* session, QString documentName, std::function<void()> closeDocument,
                   QObject* parent = nullptr);
  ~ViewerLeaveGuard() override;

  bool leaveConfirmed() const { return leaveConfirmed_; }
  bool asking() const { return static_cast<bool>(pendingAnswer_); }
  bool disposed() const { return disposed_; }
  void setDocumentName(const QString& name) { documentName_ = name; }
  // The session whose unsaved work the guard weighs and disposes.
  void setSession(EditSession* session) { session_ = session; }
  // What "Opslaan" in the question runs; the session's save() unless set.
  void setSaveHandler(SaveHandler handler) { saveHandler_ = std::move(handler); }

  // Leaving needs no question: nothing unsaved, or the user already agreed.
  bool mayLeave() const;

  // A way out was taken. Answers true when the viewer may go at once
  // (leaveRequested follows); otherwise the question is asked (or already
  // open) and leaveRequested follows only when the answer lets it go.
  Q_INVOKABLE bool requestLeave(LeaveWay way);

  // Asks "Wijzigingen opslaan?" and answers whether the caller may go on
  // without losing what the user wants. A second question while one is open
  // is answered false at once.
  void confirmDiscard(std::function<void(bool)> answer);
  // The dialog's answer.
  Q_INVOKABLE void answerDiscard(DiscardChoice choice);

  // The question's text; k counts pending placements and redaction marks.
  static QString discardMessage(int pending, const QString& documentName);

  // Disposes the session and closes the document; later calls do nothing.
  Q_INVOKABLE void dispose();

 signals:
  void leaveConfirmedChanged();
  void askingChanged();
  void disposedChanged();
  // Show the unsaved-changes dialog with this text.
  void discardQuestion(const QString& message);
  // The viewer goes now by this way.
  void leaveRequested(LeaveWay way);
  // A floating notice for the viewer.
  void notice(const QString& text);

 private:
  void finishQuestion(bool mayGo);

  QPointer<EditSession> session_;
  SaveHandler saveHandler_;
  QString documentName_;
  std::function<void()> closeDocument_;
  std::function<void(bool)> pendingAnswer_;
  bool saving_ = false;
  bool leaveConfirmed_ = false;
  bool disposed_ = false;
};

}  // namespace folvane::app
