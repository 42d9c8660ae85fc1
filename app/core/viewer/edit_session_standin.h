// Stand-in for the editing session of a viewer until the real session lands:
// the dirty and busy flags with change notification, the pending count that
// the unsaved-changes question shows, dispose, and a save that reports
// failure unless a handler that really saves is installed. Nothing here edits
// a document.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

namespace folvane::app {

class EditSessionStandin : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
  Q_PROPERTY(bool disposed READ disposed NOTIFY changed)

 public:
  // Answers through done: no text on success, else the error's text.
  using Done = std::function<void(std::optional<QString>)>;
  using SaveHandler = std::function<void(Done)>;

  explicit EditSessionStandin(bool dirty = false, QObject* parent = nullptr);

  bool dirty() const { return dirty_; }
  bool busy() const { return busy_; }
  // Pending placements plus pending redaction marks.
  int pendingCount() const { return pendingCount_; }
  bool disposed() const { return disposed_; }

  Q_INVOKABLE void setDirty(bool dirty);
  void setPendingCount(int count);
  void setSaveHandler(SaveHandler handler) { saveHandler_ = std::move(handler); }

  // Busy while it runs; afterwards the session is clean unless it failed.
  // Refused (done with no call of the handler) while busy or disposed.
  void save(Done done);
  void dispose();

 signals:
  void changed();

 private:
  bool dirty_;
  bool busy_ = false;
  int pendingCount_ = 0;
  bool disposed_ = false;
  SaveHandler saveHandler_;
};

// What the stand-in's save answers when nothing can save yet.
inline constexpr const char16_t* kSaveNotAvailable = u"deze versie kan nog niet opslaan";

}  // namespace folvane::app
