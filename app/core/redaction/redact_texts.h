// The texts of the redaction bar and the save confirmation that depend on
// the number of marks.
#pragma once

#include <QObject>
#include <QString>

namespace folvane::app {

class RedactTexts : public QObject {
  Q_OBJECT
 public:
  // "1 gebied gemarkeerd", "3 gebieden gemarkeerd".
  Q_INVOKABLE static QString badge(int marks);
  // The bar's hint without or with marks.
  Q_INVOKABLE static QString hint(int marks);
  // "1 gebied zwart maken?", "4 gebieden zwart maken?".
  Q_INVOKABLE static QString confirmTitle(int marks);
  // The confirmation's two paragraphs, an empty line between them; the
  // loss of the form's fields is named only for a document with a form.
  Q_INVOKABLE static QString confirmText(bool hasForm = true);
  // The search-and-mark dialog's result line and main button.
  Q_INVOKABLE static QString resultLine(int hits, int pages);
  Q_INVOKABLE static QString markButton(int hits);
  // Added to the notice after saving when a redaction took attached files
  // out; empty for none.
  static QString attachmentsGone(int attachments);
};

}  // namespace folvane::app
