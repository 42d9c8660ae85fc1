// The confirmation before a save blacks out the pending marks, and what the
// viewer's save and save-as do with its answer. The question object belongs
// to the viewer; its dialog shows `asked` and answers through `answer`.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <optional>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

enum class RedactSaveChoice { copy, overwrite };

class RedactSaveQuestion : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)

 public:
  // The dialog's answers; Cancel also for every other way of closing it.
  enum Answer { Cancel, Copy, Overwrite };
  Q_ENUM(Answer)

  explicit RedactSaveQuestion(QObject* parent = nullptr);
  ~RedactSaveQuestion() override;

  bool asking() const { return static_cast<bool>(pending_); }

  // Opens the confirmation for the session's marks (their number as the dialog
  // opens); "Origineel overschrijven" only when overwriting is allowed.
  // Answers none when cancelled, when a question is already open, or when
  // the viewer goes away first.
  QFuture<std::optional<RedactSaveChoice>> confirmRedactionSave(EditSession* session, bool allowOverwrite);
  Q_INVOKABLE void answer(int answer);

 signals:
  void askingChanged();
  // Show the confirmation with this title and text.
  void asked(const QString& title, bool allowOverwrite, const QString& text);

 private:
  void finish(std::optional<RedactSaveChoice> choice);

  std::shared_ptr<QPromise<std::optional<RedactSaveChoice>>> pending_;
  bool allowOverwrite_ = false;
};

// What the viewer's save does after the question: stop, save as (without
// asking again) or go on with the save.
enum class SaveAfterQuestion { stop, saveAsConfirmed, save };
SaveAfterQuestion saveAfter(std::optional<RedactSaveChoice> choice);
// Whether the viewer's save-as goes on after the question.
bool saveAsGoesOn(std::optional<RedactSaveChoice> choice);

}  // namespace folvane::app
