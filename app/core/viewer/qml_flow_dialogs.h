// The viewer's flow dialogs shown by QML: every question goes out as
// `question(ticket, kind, args)` to the viewer's dialog host, which opens the
// matching dialog and hands the answer back with answer(ticket, value)
// (an invalid value: dismissed). Kinds and answers:
//   "signature" {editing}            -> "unlock" | "restore"
//   "pdfa" {text}                    -> true
//   "overwriteSigned" {name}         -> "copy" | "overwrite"
//   "changedElsewhere" {name}        -> "copy" | "overwrite"
//   "seal" {signOnly}                -> true | false
//   "sealFailed" {message}           -> true
//   "saveLocation" {title, folder, name, reason} -> {file, folder, agreed}:
//                                    the chooser's selected file, its folder
//                                    then, and the address of the file the
//                                    user agreed to replace; `reason` says
//                                    why the last choice was not saved
//   "certificate" {}                 -> the CertificateSignDialog state
//   "compare" {}                     -> anything once closed
// The confirmation before pending redaction marks are saved is the viewer's
// RedactSaveQuestion (`redactSave`), shown by its RedactSaveDialog.
// Text recognition and the signing status open their landed dialogs
// directly, on the host's item.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/viewer/viewer_flow_dialogs.h"

namespace folvane::app {

class EditSession;
class ViewerFlows;

class QmlFlowDialogs : public QObject {
  Q_OBJECT
  // The item the landed dialogs open on, and the viewer's notice bar.
  Q_PROPERTY(QQuickItem* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(QObject* notices READ notices WRITE setNotices NOTIFY contextChanged)
  Q_PROPERTY(folvane::app::RedactSaveQuestion* redactSave READ redactSave CONSTANT)

 public:
  explicit QmlFlowDialogs(ViewerFlows* flows);
  ~QmlFlowDialogs() override;

  // The questions this host answers.
  ViewerFlowDialogs dialogs();

  QQuickItem* context() const { return context_; }
  void setContext(QQuickItem* item);
  QObject* notices() const { return notices_; }
  void setNotices(QObject* notices);
  RedactSaveQuestion* redactSave() const { return redactSave_; }

  Q_INVOKABLE void answer(int ticket, const QVariant& value);
  Q_INVOKABLE void dismiss(int ticket) { answer(ticket, QVariant()); }
  // Questions still open (tests).
  int openQuestions() const { return static_cast<int>(pending_.size()); }

 signals:
  void question(int ticket, const QString& kind, const QVariantMap& args);
  void contextChanged();

 private:
  template <class T>
  QFuture<T> ask(const QString& kind, const QVariantMap& args, std::function<T(const QVariant&)> convert);

  ViewerFlows* flows_;
  QPointer<QQuickItem> context_;
  QPointer<QObject> notices_;
  RedactSaveQuestion* redactSave_ = nullptr;
  QHash<int, std::function<void(const QVariant&)>> pending_;
  int nextTicket_ = 1;
};

}  // namespace folvane::app
