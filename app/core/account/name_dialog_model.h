#pragma once
// The state behind the name dialog ("Welke naam zet je bij je
// opmerkingen?"): its first text and its answer.
#include <QObject>
#include <optional>

namespace folvane::app {

class NameDialogModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString initialText READ initialText CONSTANT)

 public:
  explicit NameDialogModel(QObject* parent = nullptr);

  // The stored local name, else the system's user name.
  QString initialText() const { return _initial; }
  // "Opslaan" is enabled while the trimmed text is not empty.
  Q_INVOKABLE bool canSave(const QString& text) const { return !text.trimmed().isEmpty(); }
  // "Opslaan" or Enter: closes with the trimmed text (nothing while empty).
  Q_INVOKABLE void save(const QString& text);
  // "Annuleren", Escape, a click outside: closes without a result.
  Q_INVOKABLE void cancel();
  bool isClosed() const { return _closed; }

 signals:
  void closed(const QString& name, bool saved);

 private:
  QString _initial;
  bool _closed = false;
};

}  // namespace folvane::app
