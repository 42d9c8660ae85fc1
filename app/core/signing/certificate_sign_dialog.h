#pragma once
// The state behind the certificate dialog: the certificate list, the chosen
// certificate, reason and place, the busy flag and the error text. The view
// (CertificateSignDialog.qml) shows it and hands in the user's answers; its
// file and password dialogs are asked through signals unless a test put its
// own askers in. Every step that waited stops when the dialog closed
// meanwhile.
#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "core/merge/file_picker.h"
#include "core/signing/certificate_choice.h"
#include "core/signing/certificate_signing.h"

namespace folvane::app {

class CertificateSignDialog : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  Q_PROPERTY(bool systemStore READ systemStore NOTIFY stateChanged)
  // The list is being read (or could not be).
  Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
  // The store answered with no certificate.
  Q_PROPERTY(bool emptyStore READ emptyStore NOTIFY stateChanged)
  // One map a tile: displayName, detail, usable, selected.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY stateChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY fieldsChanged)
  Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY fieldsChanged)
  // "Ondertekenen en opslaan…" may be pressed.
  Q_PROPERTY(bool canSign READ canSign NOTIFY stateChanged)

 public:
  using Source = std::function<QFuture<QList<SigningCertificate>>()>;
  using FilePicker = std::function<QFuture<std::optional<PickedFile>>()>;
  using PasswordAsker = std::function<QFuture<std::optional<QString>>(const QString& fileName)>;

  // On the process-wide signing service.
  explicit CertificateSignDialog(QObject* parent = nullptr);
  CertificateSignDialog(CertificateSigning signing, QObject* parent = nullptr);
  ~CertificateSignDialog() override;

  // Replace the view's file and password dialogs (tests).
  void setFilePicker(FilePicker picker) { _filePicker = std::move(picker); }
  void setPasswordAsker(PasswordAsker asker) { _passwordAsker = std::move(asker); }

  // Opens the dialog; the choice, or nothing when it was closed otherwise.
  QFuture<std::optional<CertificateChoice>> show();
  // The same for QML: the answer arrives with `closed`.
  Q_INVOKABLE void open() { show(); }
  // The last choice made (after `closed(true)`).
  std::optional<CertificateChoice> lastChoice() const { return _lastChoice; }

  bool shown() const { return _shown; }
  bool systemStore() const { return _systemStoreAvailable; }
  bool loading() const { return !_list.has_value(); }
  bool emptyStore() const { return _systemStoreAvailable && _list && _list->isEmpty(); }
  QVariantList tiles() const;
  bool busy() const { return _busy; }
  QString errorText() const { return _errorText; }
  QString reason() const { return _reason; }
  QString location() const { return _location; }
  void setReason(const QString& text);
  void setLocation(const QString& text);
  bool canSign() const;
  // The list in its order (tests and the view).
  QList<SigningCertificate> certificates() const;
  std::optional<SigningCertificate> selected() const;

  // Closes with nothing (Annuleren, Escape, closing the window).
  Q_INVOKABLE void cancel();
  // "Vernieuwen": the list is read again, the selection stays.
  Q_INVOKABLE void refresh();
  // Selects a usable tile by its place in the list; does nothing while busy.
  Q_INVOKABLE void select(int index);

  Q_INVOKABLE void _load();
  Q_INVOKABLE void _pickPfx();
  Q_INVOKABLE void _pickDevice();
  Q_INVOKABLE void _sign();
  void _add(const SigningCertificate& certificate);
  static QString _whyNot(const SigningCertificate& certificate);
  static QString _date(const QDateTime& time);

  // The view's answers to `fileAsked` and `passwordAsked`.
  Q_INVOKABLE void answerFile(const QUrl& url);
  Q_INVOKABLE void answerNoFile();
  Q_INVOKABLE void answerPassword(const QString& password);
  Q_INVOKABLE void answerNoPassword();

 signals:
  void shownChanged();
  void stateChanged();
  void fieldsChanged();
  // Closed with a choice (true) or with nothing.
  void closed(bool chosen);
  // The view opens its file dialog ("Certificaatbestand kiezen").
  void fileAsked();
  // The view opens its password dialog for `fileName`.
  void passwordAsked(const QString& fileName);

 private:
  struct Entry {
    SigningCertificate certificate;
    QString key;  // the id, or a key of this dialog's own for a certificate without one
  };

  Entry entryFor(const SigningCertificate& certificate);
  bool stillShown(quint64 generation) const { return _shown && generation == _generation; }
  void close(std::optional<CertificateChoice> choice);
  QFuture<std::optional<PickedFile>> _askFile();
  QFuture<std::optional<QString>> _askPassword(const QString& fileName);
  void setBusy(bool busy);
  void setError(const QString& text);

  CertificateSigning _signing;
  Source _source;
  FilePicker _filePicker;
  PasswordAsker _passwordAsker;
  bool _systemStoreAvailable = false;

  bool _shown = false;
  quint64 _generation = 0;
  std::optional<QList<Entry>> _list;
  std::optional<Entry> _selected;
  QString _reason;
  QString _location;
  bool _busy = false;
  QString _errorText;
  quint64 _nextKey = 0;
  std::shared_ptr<QPromise<std::optional<CertificateChoice>>> _answer;
  std::optional<CertificateChoice> _lastChoice;
  std::shared_ptr<QPromise<std::optional<PickedFile>>> _fileAnswer;
  std::shared_ptr<QPromise<std::optional<QString>>> _passwordAnswer;
};

}  // namespace folvane::app
