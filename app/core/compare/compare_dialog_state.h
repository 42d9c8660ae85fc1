// The comparison dialog's state: asks for a newer PDF, copies the open
// document (with its pending edits) through the editing session, reads and
// compares both, and holds the comparison shown. The open document itself is
// never changed. Work that ends after the dialog has closed never touches
// it: what it opened is closed and nothing is shown.
#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <functional>
#include <memory>
#include <optional>

#include "core/compare/pdf_comparison.h"
#include "core/edit_session/edit_session.h"
#include "core/merge/file_picker.h"
#include "core/shell/password_requests.h"

namespace folvane::app {

class CompareDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(folvane::app::QmlFilePicker* picker READ qmlPicker CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(folvane::app::PdfComparison* result READ result NOTIFY resultChanged)
  Q_PROPERTY(bool closed READ closed NOTIFY changed)

 public:
  static inline const QString kPickTitle = QStringLiteral("Nieuwe PDF kiezen om te vergelijken");

  // The password dialog: the typed text, or nothing when cancelled.
  using PasswordAsker = std::function<QFuture<std::optional<QString>>(bool retry)>;

  explicit CompareDialogState(QObject* parent = nullptr);
  ~CompareDialogState() override;

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  // Tests answer the file dialog and the password dialog themselves.
  void setPicker(std::shared_ptr<FilePicker> picker) { picker_ = std::move(picker); }
  void setPasswordAsker(PasswordAsker asker) { askPassword_ = std::move(asker); }
  QmlFilePicker* qmlPicker() const { return qmlPicker_; }

  bool busy() const { return busy_; }
  QString status() const { return status_; }
  QString error() const { return error_.value_or(QString()); }
  PdfComparison* result() const { return result_.get(); }
  bool closed() const { return closed_; }

  // Picks a file and compares it with the open document; the comparison
  // shown stays until a new one is ready. Completes when the attempt ends.
  Q_INVOKABLE void run();
  QFuture<void> runAttempt();
  // The dialog goes: work still running stops and the comparison is closed.
  Q_INVOKABLE void close();

  // Answers of the QML password dialog to passwordRequested.
  Q_INVOKABLE void answerPassword(int ticket, const QString& password);
  Q_INVOKABLE void cancelPassword(int ticket);

 signals:
  void sessionChanged();
  void changed();
  void resultChanged();
  void passwordRequested(int ticket, bool retry);

 private:
  void setStatus(const QString& status);
  QFuture<std::optional<QString>> askPasswordInQml(bool retry);

  QPointer<EditSession> session_;
  QmlFilePicker* qmlPicker_;
  std::shared_ptr<FilePicker> picker_;
  PasswordAsker askPassword_;
  bool busy_ = false;
  QString status_ = QStringLiteral("PDF kiezen…");
  std::optional<QString> error_;
  std::shared_ptr<PdfComparison> result_;
  bool closed_ = false;
  PasswordRequests passwords_;
  // Whether the dialog has gone, for work that outlives it.
  std::shared_ptr<bool> gone_ = std::make_shared<bool>(false);
};

}  // namespace folvane::app
