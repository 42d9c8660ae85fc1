#pragma once
// The state behind the envelopes dialog: the overview of the user's
// envelopes on the signing server and the detail of one, with reminders,
// cancelling and saving the signed version. Every server action runs
// through one guard that marks the dialog busy and shows its outcome.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "core/files/local_file.h"
#include "core/signing/envelope.h"

namespace folvane::app {

class SigningApi;

class EnvelopesDialogModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool detailShown READ detailShown NOTIFY changed)
  Q_PROPERTY(bool listLoaded READ listLoaded NOTIFY changed)
  // Overview rows: title, icon, line.
  Q_PROPERTY(QVariantList envelopes READ envelopes NOTIFY changed)
  // The open envelope: its icon, progress, line, recipients (icon, name,
  // line, bell) and which actions it offers.
  Q_PROPERTY(QString detailIcon READ detailIcon NOTIFY changed)
  Q_PROPERTY(QString detailProgress READ detailProgress NOTIFY changed)
  Q_PROPERTY(QString detailLine READ detailLine NOTIFY changed)
  Q_PROPERTY(QVariantList recipients READ recipients NOTIFY changed)
  Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
  Q_PROPERTY(bool canSaveSigned READ canSaveSigned NOTIFY changed)

 public:
  // Writes the signed version to a chosen local path (atomically).
  using WriteFile = std::function<QFuture<void>(const QString& path, const QByteArray& bytes)>;

  explicit EnvelopesDialogModel(SigningApi* api, QObject* parent = nullptr);
  ~EnvelopesDialogModel() override;
  void setWriteFile(WriteFile write) { _write = std::move(write); }

  bool busy() const { return _busy; }
  QString errorText() const { return _error; }
  QString noticeText() const { return _notice; }
  QString title() const;
  bool detailShown() const { return _open.has_value(); }
  bool listLoaded() const { return _list.has_value(); }
  QVariantList envelopes() const;
  QString detailIcon() const;
  QString detailProgress() const;
  QString detailLine() const;
  QVariantList recipients() const;
  bool canCancel() const;
  bool canSaveSigned() const;
  const std::optional<Envelope>& openEnvelope() const { return _open; }

  // The overview loads at once when the dialog shows.
  Q_INVOKABLE void start();
  Q_INVOKABLE void openAt(int index);
  Q_INVOKABLE void back();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void remindRecipient(int index);
  Q_INVOKABLE void remindEveryone();
  // After the user confirmed.
  Q_INVOKABLE void cancelEnvelope();
  // Downloads the signed version, then asks where to save it (saveAsked).
  Q_INVOKABLE void saveSigned();
  // The save dialog's answer: a chosen file, or an empty address when the
  // user cancelled.
  Q_INVOKABLE void answerSave(const QUrl& file);
  // The dialog has gone: running work no longer touches it.
  Q_INVOKABLE void dispose();

 signals:
  void changed();
  void saveAsked(const QString& title, const QString& suggestedName);

 private:
  // The action answers the notice to show (empty for none).
  void guard(const std::function<QFuture<QString>()>& action);
  QFuture<QString> loadList();
  QFuture<QString> loadOpen();

  QPointer<SigningApi> _api;
  std::optional<QList<Envelope>> _list;
  std::optional<Envelope> _open;
  bool _busy = false;
  bool _shown = true;
  QString _error;
  QString _notice;
  WriteFile _write;
  std::shared_ptr<QPromise<QString>> _saveAnswer;
  // The file last chosen to save to (its path may be a held descriptor's).
  std::optional<LocalFile> _saveTarget;
};

}  // namespace folvane::app
