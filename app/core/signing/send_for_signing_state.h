// The state of the send-for-signing dialog: the subject, the recipients, the
// order, the message, expiry and reminders, the places to sign, the server
// address, and the send itself (input checks, account, address, the document's
// bytes, the envelope upload). Everything runs on the GUI thread; work that
// ends after the dialog has closed never touches it.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/async_task.h"
#include "core/signing/envelope.h"
#include "core/signing/sign_fields.h"
#include "core/signing/signing_settings.h"

namespace folvane::app {

class SigningApi;

// ECMAScript's /^[^@\s]+@[^@\s]+\.[^@\s]+$/ over the code points of `text`.
bool matchesEmailPattern(const QString& text);

// One recipient. The row object itself is the recipient its fields refer to.
class SignerRow : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(int role READ roleValue NOTIFY changed)
  Q_PROPERTY(int key READ key CONSTANT)

 public:
  SignerRow(int key, QObject* parent) : QObject(parent), key_(key) {}
  QString name() const { return name_; }
  void setName(const QString& name);
  QString email() const { return email_; }
  void setEmail(const QString& email);
  SignerRole role() const { return role_; }
  int roleValue() const { return static_cast<int>(role_); }
  void setRole(SignerRole role);
  int key() const { return key_; }

 signals:
  void changed();

 private:
  int key_;
  QString name_;
  QString email_;
  SignerRole role_ = SignerRole::signer;
};

class SendForSigningState : public QObject {
  Q_OBJECT
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  Q_PROPERTY(QString server READ server WRITE setServer NOTIFY changed)
  Q_PROPERTY(QString serverHint READ serverHint CONSTANT)
  Q_PROPERTY(bool sequential READ sequential WRITE setSequential NOTIFY changed)
  Q_PROPERTY(int expiryDays READ expiryDays WRITE setExpiryDays NOTIFY changed)
  Q_PROPERTY(int reminderDays READ reminderValue WRITE setReminderValue NOTIFY changed)
  Q_PROPERTY(bool showServer READ showServer WRITE setShowServer NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool submitted READ submitted NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rowList NOTIFY rowsChanged)
  Q_PROPERTY(QString titleError READ titleError NOTIFY changed)
  Q_PROPERTY(QString fieldsSummary READ fieldsSummary NOTIFY changed)
  Q_PROPERTY(bool canEditFields READ canEditFields NOTIFY changed)
  Q_PROPERTY(bool hasFields READ hasFields NOTIFY changed)

 public:
  struct Input {
    QString fileName;
    QString title;
    int pageCount = 0;
    std::function<QFuture<QByteArray>()> saveBytes;
  };
  // What the send needs of the account, the server, the clock and the field
  // editor; tests replace them.
  struct Services {
    std::function<QFuture<bool>(QObject* context)> ensureAccess;
    std::function<QFuture<std::optional<QString>>()> accessToken;
    std::function<std::unique_ptr<SigningApi>(const SigningSettings&)> apiFor;
    std::function<MicroTime()> now;
    std::function<QFuture<std::optional<QList<PlacedField>>>(const QList<PlacedField>& fields,
                                                            const QList<FieldSigner>& signers)>
        editFields;
  };
  static Services defaultServices();

  SendForSigningState(Input input, const SigningSettings& settings, Services services, QObject* parent = nullptr);
  ~SendForSigningState() override;

  int revision() const { return revision_; }
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString message() const { return message_; }
  void setMessage(const QString& message);
  QString server() const { return server_; }
  void setServer(const QString& server);
  static QString serverHint() { return SigningSettings::builtInAddress(); }
  bool sequential() const { return sequential_; }
  void setSequential(bool on);
  int expiryDays() const { return expiryDays_; }
  void setExpiryDays(int days);
  std::optional<int> reminderDays() const { return reminderDays_; }
  int reminderValue() const { return reminderDays_.value_or(0); }
  // 0: never.
  void setReminderValue(int days);
  bool showServer() const { return showServer_; }
  void setShowServer(bool on);
  bool busy() const { return busy_; }
  QString error() const { return error_; }
  bool submitted() const { return submitted_; }
  bool disposed() const { return closed_; }

  const QList<SignerRow*>& rows() const { return rows_; }
  QVariantList rowList() const;
  SignerRow* row(int i) const { return rows_.value(i); }
  QList<SignerRow*> mustSign() const;
  const QList<PlacedField>& fields() const { return fields_; }
  void setFields(const QList<PlacedField>& fields);
  bool hasFields() const { return !fields_.isEmpty(); }
  bool canEditFields() const { return !busy_ && !mustSign().isEmpty(); }

  Q_INVOKABLE QString label(int i) const;
  Q_INVOKABLE QString nameError(int i) const;
  Q_INVOKABLE QString emailError(int i) const;
  QString titleError() const;
  bool valid() const;
  QString fieldsSummary() const;
  // Who must sign but has no signature field, as the refusal words it; empty
  // when everyone has one or there are no fields at all.
  QString missingPlaces() const;

  Q_INVOKABLE void add();
  Q_INVOKABLE void remove(int i);
  Q_INVOKABLE void move(int from, int to);
  Q_INVOKABLE void setRole(int i, int role);
  // "Versturen" and Ctrl+Enter. Presses while an attempt runs are ignored.
  Q_INVOKABLE void send() { sendAttempt(); }
  QFuture<void> sendAttempt();
  Q_INVOKABLE void editFields() { editFieldsAttempt(); }
  QFuture<void> editFieldsAttempt();
  // The dialog is gone: work still running ends without a word.
  Q_INVOKABLE void close();

  // The item the account gate's sign-in opens over.
  void setContext(QObject* context) { context_ = context; }

 signals:
  void changed();
  void rowsChanged();
  // The envelope was created: the dialog closes with it.
  void sent(const folvane::app::Envelope& envelope);

 private:
  Async<void> sendTask();
  Async<void> editFieldsTask();
  void touch();
  void pruneFields();
  int positionOf(const void* row) const;
  void fail(const QString& text);

  Input input_;
  Services services_;
  QPointer<QObject> context_;
  QString title_;
  QString message_;
  QString server_;
  QList<SignerRow*> rows_;
  int nextKey_ = 1;
  bool sequential_ = false;
  int expiryDays_ = 14;
  // The expiry of the send being tried, fixed at its first press for the
  // number of days it was computed from: a retry sends the same manifest
  // and so keeps its Idempotency-Key until the server has accepted it.
  struct FixedExpiry {
    int days = 0;
    MicroTime at{};
  };
  std::optional<FixedExpiry> expiry_;
  std::optional<int> reminderDays_ = 3;
  bool showServer_ = false;
  bool busy_ = false;
  bool inFlight_ = false;
  bool closed_ = false;
  QString error_;
  bool submitted_ = false;
  QList<PlacedField> fields_;
  int revision_ = 0;
};

}  // namespace folvane::app
