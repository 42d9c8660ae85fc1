#pragma once
// The signature library as the viewer shows it: the lock in front, one card
// per stored signature, a card for a new one. Choosing a card arms that
// signature in the editing session after the identity check; a new
// signature is drawn, stored and armed at once. The viewer's digit keys arm
// through armSaved too.
#include <QAbstractListModel>
#include <QFuture>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/account/permission.h"
#include "core/async/async_task.h"
#include "core/edit_session/signature.h"
#include "core/signatures/signer_auth.h"

namespace folvane::app {

class EditSession;
class NoticeQueue;
class SignaturePadModel;
class SignatureStore;

class SignPanelModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
  Q_PROPERTY(QObject* notices READ noticesObject WRITE setNoticesObject NOTIFY sessionChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(bool hintIsError READ hintIsError NOTIFY changed)
  Q_PROPERTY(bool permitted READ permitted NOTIFY changed)
  // This model answers the viewer's digit keys for its session.
  Q_PROPERTY(bool keys READ keys WRITE setKeys NOTIFY sessionChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, BadgeRole, ArmedRole, SignatureRole, UnavailableRole };

  // What the panel needs of the rest of the program; instance() fills in the
  // program's own.
  struct Services {
    SignatureStore* store = nullptr;
    SignerAuth* auth = nullptr;
    // AccountGate.ensure for placing signatures; true lets the step go on.
    std::function<QFuture<bool>(QObject* context)> ensure;
    std::function<bool()> permitted;
    // Shows the pad with a suggested name; its result.
    std::function<QFuture<std::optional<Signature>>(QObject* context, const QString& suggested)> showPad;
    static Services program();
  };

  explicit SignPanelModel(QObject* parent = nullptr);
  SignPanelModel(Services services, QObject* parent = nullptr);
  ~SignPanelModel() override;

  static QString lockText() {
    return QStringLiteral("Je handtekeningen zijn beveiligd. Bevestig met je vingerafdruk om ze te zien.");
  }
  // "Handtekening", "Paraaf", then "Handtekening 3", ...
  static QString suggestedName(int stored);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  EditSession* session() const;
  void setSession(EditSession* session);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);
  QObject* noticesObject() const;
  void setNoticesObject(QObject* notices);
  bool compact() const { return _compact; }
  void setCompact(bool compact);
  bool open() const { return _open; }
  bool busy() const { return _busy; }
  QString error() const { return _error; }
  QString hint() const;
  bool hintIsError() const;
  bool permitted() const;
  bool keys() const { return _keys; }
  void setKeys(bool keys);
  // The model that answers the digit keys for `session`, if one is shown.
  static SignPanelModel* keysFor(const EditSession* session);

  // The lock's step: asks once, shows the result's text.
  Q_INVOKABLE void unlock();
  // Run once when the panel is first shown: asks at once unless open.
  Q_INVOKABLE void start();
  // A tap on a card: disarms the armed one, else arms it after the check.
  // `closeSheet` is emitted in compact form when that armed it.
  Q_INVOKABLE void tapCard(int row);
  Q_INVOKABLE void tapNew();
  // The delete dialog's title, and the removal after its yes.
  Q_INVOKABLE QString deleteTitle(int row) const;
  Q_INVOKABLE void confirmDelete(const QString& id);
  // The viewer's digit keys: 1 to 9 arm that stored signature, or draw a new
  // one when the library is empty.
  Q_INVOKABLE void digit(int number);

  QFuture<void> createNew();
  QFuture<bool> armSaved(const Signature& signature);
  QFuture<void> remove(const QString& id);

 signals:
  void changed();
  void sessionChanged();
  void closeSheet();
  // The screen opens the pad on `pad`; it closes through the pad's own calls.
  void padRequested(folvane::app::SignaturePadModel* pad);

 private:
  Async<void> createSteps();
  Async<bool> armSteps(Signature signature);
  Async<void> unlockSteps(bool asked);
  Async<void> tapSteps(Signature signature);
  Async<void> newTapSteps();
  Async<void> removeSteps(QString id);
  void refresh();
  void authChanged();
  void notify(const QString& text);
  std::optional<QString> armedId() const;
  QFuture<std::optional<Signature>> showPad(const QString& suggested);

  Services _services;
  QPointer<EditSession> _session;
  QPointer<QObject> _notices;
  QPointer<SignaturePadModel> _lastPad;
  QList<Signature> _items;
  bool _compact = false;
  bool _open = false;
  bool _busy = false;
  bool _started = false;
  bool _keys = false;
  QString _error;
};

}  // namespace folvane::app

Q_DECLARE_METATYPE(folvane::app::Signature)
