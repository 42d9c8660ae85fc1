// The state of the document information dialog: the information as read,
// the six edit fields, whether anything changed (compared trimmed), and
// applying all six to the open document through the editing session. Work
// that ends after the dialog has closed never touches it.
#pragma once

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "bridge/records.h"

class QQuickItem;

namespace folvane::app {

class EditSession;

class MetadataDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool editable READ editable CONSTANT)
  Q_PROPERTY(QVariantList fields READ fields CONSTANT)
  Q_PROPERTY(QStringList texts READ texts NOTIFY changed)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
  Q_PROPERTY(QString created READ created CONSTANT)
  Q_PROPERTY(QString modified READ modified CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  // The six fields in the order shown.
  enum Field { Title, Author, Subject, Keywords, Creator, Producer, FieldCount };
  // Writes the edit into the open document (EditSession.setMetadata).
  using Apply = std::function<QFuture<void>(const PdfMetadataEdit&)>;

  MetadataDialogState(PdfMetadata loaded, Apply apply, QObject* parent = nullptr);

  const PdfMetadata& loaded() const { return m_; }
  bool editable() const { return m_.editable; }
  // Label, hint (empty: none) and line count of each field.
  static QVariantList fields();
  QStringList texts() const { return texts_; }
  // The loaded value of a field, empty when absent.
  Q_INVOKABLE QString loadedText(int field) const;
  Q_INVOKABLE void setText(int field, const QString& text);
  bool hasChanges() const;
  // The dates as read, "—" when absent.
  QString created() const;
  QString modified() const;
  bool busy() const { return busy_; }
  QString errorText() const { return error_; }
  // The edit that applying sends: every field trimmed, absent when empty.
  PdfMetadataEdit edit() const;

  // "Toepassen", Enter in the last field and Ctrl+Enter: without changes the
  // dialog closes with false; else the six values are applied and the
  // dialog closes with true.
  Q_INVOKABLE void apply() { applyAttempt(); }
  QFuture<void> applyAttempt();
  // "Annuleren" / "Sluiten": closes with false.
  Q_INVOKABLE void cancel();
  // The dialog is gone: later answers are dropped.
  Q_INVOKABLE void close();
  bool closed() const { return *gone_; }

 signals:
  void changed();
  void finished(bool applied);

 private:
  PdfMetadata m_;
  Apply apply_;
  QStringList texts_;
  bool busy_ = false;
  QString error_;
  std::shared_ptr<bool> gone_ = std::make_shared<bool>(false);
};

// Reads the document information (a failure reaches the caller), then shows
// the dialog over the window of `context`: true when a change was applied.
// False when the screen went while reading or the dialog closed otherwise.
QFuture<bool> showMetadataDialog(QQuickItem* context, EditSession* session);

}  // namespace folvane::app
