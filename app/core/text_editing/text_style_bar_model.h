// The state behind the text style bar: the style and size it shows (from
// the session's inline edit, text box or style for new text), the font
// picker's families, and every choice applied through the session. A
// failed choice becomes a floating notice.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "core/async/async_task.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {

class TextStyleBarModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY changed)
  Q_PROPERTY(QString family READ family NOTIFY changed)
  Q_PROPERTY(QString drawingFamily READ drawingFamily NOTIFY changed)
  Q_PROPERTY(double size READ size NOTIFY changed)
  Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
  Q_PROPERTY(bool bold READ bold NOTIFY changed)
  Q_PROPERTY(bool italic READ italic NOTIFY changed)
  Q_PROPERTY(bool underline READ underline NOTIFY changed)
  Q_PROPERTY(QColor color READ color NOTIFY changed)
  Q_PROPERTY(bool colorOutlined READ colorOutlined NOTIFY changed)
  Q_PROPERTY(bool showHint READ showHint NOTIFY changed)
  Q_PROPERTY(QStringList families READ families NOTIFY familiesChanged)
  Q_PROPERTY(QVariantList sizePresets READ sizePresets CONSTANT)
  Q_PROPERTY(QVariantList colors READ colors CONSTANT)

 public:
  explicit TextStyleBarModel(QObject* parent = nullptr);

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  QString family() const;
  // The family the screen draws the shown font with ("Helvetica" in Arial).
  QString drawingFamily() const;
  double size() const;
  QString sizeText() const;
  bool bold() const { return style().bold; }
  bool italic() const { return style().italic; }
  bool underline() const { return style().underline; }
  QColor color() const { return style().color; }
  bool colorOutlined() const;
  bool showHint() const;
  QStringList families() const { return families_; }
  static QVariantList sizePresets();
  static QVariantList colors();
  bool disposed() const { return false; }

  // Asks the font service for the picker's families (once).
  Q_INVOKABLE void loadFamilies();
  Q_INVOKABLE void chooseFamily(const QString& family);
  Q_INVOKABLE void toggleBold();
  Q_INVOKABLE void toggleItalic();
  Q_INVOKABLE void toggleUnderline();
  Q_INVOKABLE void chooseColor(const QColor& color);
  Q_INVOKABLE void chooseSize(double size);
  // The size field lost the focus with `text`: true when a new size was
  // asked, false when the field should show the current size again.
  Q_INVOKABLE bool submitSizeText(const QString& text);

 signals:
  void changed();
  void familiesChanged();
  void notice(const QString& text);

 private:
  RunStyle style() const;
  Async<void> restyle(std::optional<QString> family, std::optional<bool> bold, std::optional<bool> italic,
                      std::optional<bool> underline, std::optional<QColor> color);
  Async<void> resize(double size);
  Async<void> loadTask();

  QPointer<EditSession> session_;
  QStringList families_{QStringLiteral("Helvetica")};
  bool familiesAsked_ = false;
};

}  // namespace folvane::app
