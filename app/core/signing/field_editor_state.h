// The state of the field editor: where each signer signs, initials, dates or
// writes their name, on a working copy of the sending dialog's fields. The
// copy goes back only through done(); closing in any other way leaves the
// dialog's fields as they were. Positions are page fractions, as in the
// signing request.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include "core/signing/sign_fields.h"

namespace folvane::app {

class FieldEditorState : public QObject {
  Q_OBJECT
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  Q_PROPERTY(int signerCount READ signerCount CONSTANT)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(int currentSigner READ currentSigner WRITE setCurrentSigner NOTIFY changed)
  Q_PROPERTY(int kind READ kindValue WRITE setKindValue NOTIFY changed)
  Q_PROPERTY(int selected READ selected NOTIFY changed)
  Q_PROPERTY(int selectedSigner READ selectedSigner NOTIFY changed)
  Q_PROPERTY(int fieldCount READ fieldCount NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

 public:
  FieldEditorState(QList<QSizeF> pagePoints, QList<FieldSigner> signers, const QList<PlacedField>& fields,
                   QObject* parent = nullptr);

  // Signer i's colour: entry i mod 8 of the palette.
  static QColor color(int i);
  // "Paraaf" and the first letters of up to three words of the name.
  static QString initials(const QString& name);

  int revision() const { return revision_; }
  int signerCount() const { return static_cast<int>(signers_.size()); }
  int pageCount() const { return static_cast<int>(pagePoints_.size()); }
  int currentSigner() const { return current_; }
  void setCurrentSigner(int i);
  FieldKind kind() const { return kind_; }
  int kindValue() const { return static_cast<int>(kind_); }
  void setKindValue(int value);
  int selected() const { return selected_; }
  int selectedSigner() const;
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  QString error() const { return error_; }
  QString notice() const { return notice_; }
  QString hint() const;
  const QList<PlacedField>& fields() const { return fields_; }

  Q_INVOKABLE QString signerName(int i) const { return signers_.value(i).name; }
  Q_INVOKABLE QColor signerColor(int i) const { return color(i); }
  // The tile's summary line ("2 handtekening, 1 paraaf" or "Nog niets geplaatst").
  Q_INVOKABLE QString tileSummary(int i) const;
  // The tile's status mark: 0 none, 1 has a signature field, 2 has fields but none to sign.
  Q_INVOKABLE int tileMark(int i) const;
  Q_INVOKABLE static QString kindLabel(int kind);
  Q_INVOKABLE QSizeF pagePoints(int page) const { return pagePoints_.value(page); }
  // The page column's zoom: the widest page fills the column less 24 pixels
  // at each side, within 0.2 to 1.5.
  Q_INVOKABLE double zoomFor(double columnWidth) const;
  // The boxes of one page: index, left, top, width, height, color, label, kind, selected.
  Q_INVOKABLE QVariantList boxesOn(int page) const;
  // The label inside a field's box.
  QString boxLabel(const PlacedField& field) const;

  Q_INVOKABLE void place(int page, double x, double y);
  Q_INVOKABLE void select(int index);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void remove(int index);
  // Delete and Backspace: the selected field, when there is one.
  Q_INVOKABLE void removeSelected();
  // The field shifted by (dx, dy) page fractions and kept on its page.
  Q_INVOKABLE void move(int index, double dx, double dy);
  // The field's size changed by (dx, dy) page fractions: never below 30 × 16
  // points, never past the page's right or bottom edge (the edge wins).
  Q_INVOKABLE void resize(int index, double dx, double dy);
  Q_INVOKABLE void setFieldSigner(int index, int signer);
  Q_INVOKABLE void clearAll();
  // Initials on every page for the current signer or everyone; the count added.
  Q_INVOKABLE int initialsEverywhere(bool everyone);
  // "Klaar": true when the editor may close with the working list.
  Q_INVOKABLE bool done();

 signals:
  void changed();
  void noticeChanged();
  // "Klaar" passed its check: the working list is the result.
  void accepted();

 private:
  int indexOf(const void* row) const;
  void touch();

  QList<QSizeF> pagePoints_;
  QList<FieldSigner> signers_;
  QList<PlacedField> fields_;
  int current_ = 0;
  FieldKind kind_ = FieldKind::signature;
  int selected_ = -1;
  QString error_;
  QString notice_;
  int revision_ = 0;
};

}  // namespace folvane::app
