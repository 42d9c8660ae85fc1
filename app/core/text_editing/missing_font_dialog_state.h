// The missing-font dialog's state: whether the web font service offers the
// block's family and its look-alike, a running download, the failure line,
// and the choices the dialog shows. It answers once with a replacement font
// for the edit or with nothing; whatever finishes after that is dropped.
#pragma once

#include <QFuture>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "bridge/records.h"
#include "core/async/async_task.h"
#include "core/edit_session/session_errors.h"
#include "core/fonts/font_service.h"

namespace folvane::app {

class MissingFontDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  // The line that says downloads are not set up; empty when they are.
  Q_PROPERTY(QString webFontsNote READ webFontsNote CONSTANT)
  Q_PROPERTY(bool checking READ checking NOTIFY changed)
  Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)

 public:
  // The font service's calls the dialog makes, replaceable by tests.
  struct Fonts {
    std::function<QFuture<bool>(const QString&)> availableOnGoogle;
    std::function<QFuture<std::optional<FoundFont>>(const QString&, bool, bool)> download;
    // Without a web font service only what needs no download is offered,
    // and the service is never asked.
    bool webFontsSetUp = true;
    // An installed face that shows all of a text (text, built-in name, bold,
    // italic); without it none is offered.
    std::function<QFuture<std::optional<FoundFont>>(const QString&, const QString&, bool, bool)> wideFace;
    static Fonts service();
  };
  // One choice: "same", "substitute", "installed" or "builtin".
  struct Choice {
    QString kind;
    QString title;
    QString subtitle;
    bool recommended = false;
    bool busy = false;
    bool enabled = true;
  };

  MissingFontDialogState(const MissingFontException& missing, Fonts fonts = Fonts::service(),
                         QObject* parent = nullptr);

  QString title() const;
  QString message() const;
  QString webFontsNote() const;
  bool checking() const { return !checked_; }
  bool downloading() const { return downloading_.has_value(); }
  QString error() const { return error_; }
  QString substitute() const { return substitute_.value_or(QString()); }
  QString builtin() const { return builtin_; }
  // Whether the standard face can show the new text.
  bool builtinShowsText() const;
  QList<Choice> choiceList() const;
  QVariantList choices() const;
  bool disposed() const { return closed_; }

  // Runs the check of the service.
  void start();
  // A tap on a choice ("same", "substitute", "installed", "builtin").
  Q_INVOKABLE void choose(const QString& kind);
  // "Annuleren", Esc or a tap beside the dialog.
  Q_INVOKABLE void cancel();

 signals:
  void changed();
  // The answer: a replacement font, or nothing.
  void finished(std::optional<folvane::app::PdfFallbackFont> font);

 private:
  Async<void> check();
  Async<void> downloadTask(QString name);
  void close(std::optional<PdfFallbackFont> font);
  // The answer for a font file.
  PdfFallbackFont fileFont(const QString& path) const;

  QString family_;
  bool bold_;
  bool italic_;
  bool embedded_;
  bool subset_;
  QString text_;
  Fonts fonts_;
  std::optional<QString> substitute_;
  QString builtin_;
  bool checked_ = false;
  bool available_ = false;
  bool substituteAvailable_ = false;
  std::optional<FoundFont> installed_;  // a face of this computer that shows the text
  std::optional<QString> downloading_;
  QString error_;
  bool closed_ = false;
};

// Shows the dialog over `context`'s window: a replacement font, or nothing
// when it was cancelled or could not be shown.
QFuture<std::optional<PdfFallbackFont>> showMissingFontDialog(QQuickItem* context, const MissingFontException& missing);

}  // namespace folvane::app
