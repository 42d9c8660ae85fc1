// The application's one place for fonts: the user font folder (registered
// with the core's font index), lookups of installed and downloaded fonts
// through the core, loading found files for the screen, the standard face
// and the free look-alike of a family, and downloads of a family's four
// styles from the web font service into the user font folder.
#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bridge/records.h"
#include "core/async/async_task.h"
#include "core/edit_session/text_style.h"

namespace folvane::app {

namespace fonts {
class WebFontClient;
}

enum class FontOrigin { downloaded, device };

struct FoundFont {
  QString path;
  QString family;
  FontOrigin origin = FontOrigin::device;
};

class FontService : public QObject {
  Q_OBJECT

 public:
  // The core's font index, replaceable by tests.
  struct Core {
    std::function<QFuture<std::optional<PdfFontMatch>>(const QString& name, const QString& family, bool bold,
                                                       bool italic)>
        findFont;
    std::function<QFuture<void>()> rescan;
    std::function<QFuture<void>(const QString&)> setUserDir;
    static Core bridge();
  };

  // The process-wide service: the core through the bridge, the folder
  // "fonts" in the application data folder.
  static FontService& instance();
  FontService(Core core, QString folder, QObject* parent = nullptr);
  ~FontService() override;

  // The user font folder: created and registered with the core on the first
  // call, remembered after.
  QFuture<QString> dir();
  // Hands the font files of the user font folder to the screen's fonts; for
  // start-up, before the window shows (fonts::loadFolderFaces).
  void loadOwnFaces() const;
  QFuture<std::optional<FoundFont>> find(const QString& family, const QString& name, bool bold = false,
                                         bool italic = false);
  // A family the user picked: "Helvetica", "Times" and "Courier" are the
  // standard faces, others are looked up.
  QFuture<std::optional<TextFont>> textFont(const QString& family, bool bold, bool italic);
  // "folvane:" + path, the file loaded into the screen's fonts once.
  QFuture<QString> loadForDisplay(const FoundFont& found);
  // The font of an existing text item.
  QFuture<TextFont> documentFont(const PdfTextItem& item);
  static QString builtinFor(const QString& name);
  // The standard face of a text item's font kind (by its family and base
  // font names).
  static QString builtinFor(const PdfTextItem& item);
  static QString norm(const QString& name);
  static std::optional<QString> substituteFor(const QString& family);
  // Whether the web font service has an address; without one nothing is
  // asked of any server and no family counts as offered.
  static bool webFontsSetUp();
  // Whether the web font service offers the family.
  QFuture<bool> availableOnGoogle(const QString& family);
  // The TrueType sources of one style; never fails.
  QFuture<QStringList> cssUrls(const QString& family, bool bold, bool italic, fonts::WebFontClient* client = nullptr);
  // The family's four styles into the user font folder, then the asked style.
  QFuture<std::optional<FoundFont>> download(const QString& family, bool bold, bool italic);
  // "Helvetica", "Times", "Courier" and the picker candidates the core's
  // index knows; once per process.
  QFuture<QStringList> availableTextFamilies();
  // An installed face that shows every character of the text, for text a
  // standard face (`builtin`) cannot show: its metric twin first, then the
  // wide families; nothing when none is installed.
  QFuture<std::optional<FoundFont>> wideFace(const QString& text, const QString& builtin, bool bold, bool italic);
  // That face as the font of new text, loaded for the screen.
  QFuture<std::optional<TextFont>> wideTextFont(const QString& text, const QString& builtin, bool bold, bool italic);

  const QString& folder() const { return folder_; }
  // Whether the file lies in the user font folder (once it is registered).
  bool isDownloaded(const QString& path) const { return !folder_.isEmpty() && path.startsWith(folder_); }
  bool disposed() const { return false; }

 private:
  Async<QString> dirTask();
  Async<std::optional<FoundFont>> findTask(QString family, QString name, bool bold, bool italic);
  Async<std::optional<TextFont>> textFontTask(QString family, bool bold, bool italic);
  Async<TextFont> documentFontTask(PdfTextItem item);
  Async<bool> availableTask(QString family);
  Async<QStringList> cssTask(QString family, bool bold, bool italic, fonts::WebFontClient* client);
  Async<std::optional<FoundFont>> downloadTask(QString family, bool bold, bool italic);
  Async<QStringList> familiesTask();
  Async<std::optional<FoundFont>> wideFaceTask(QString text, QString builtin, bool bold, bool italic);
  Async<std::optional<TextFont>> wideTextFontTask(QString text, QString builtin, bool bold, bool italic);

  Core core_;
  QString wantedFolder_;
  QString folder_;  // set once registered
  std::optional<QFuture<QStringList>> families_;
};

}  // namespace folvane::app
