// A fake web font service on the fake HTTPS server: style sheets for the
// families it offers (400 for others) whose sources are TrueType files on
// the same server, made from DejaVu fonts renamed to families that are not
// installed; and the faults a download may meet.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "core/fonts/font_names.h"
#include "support/fake_https_server.h"

namespace folvane::app::test {

// DejaVu Sans renamed to families that are not installed, one file per
// style, made once per test program.
class RenamedFonts {
 public:
  static RenamedFonts& shared() {
    static RenamedFonts fonts;
    return fonts;
  }
  // Families made from DejaVu Serif instead of DejaVu Sans.
  void makeFromSerif(const QString& family) { serifFamilies_ << family; }
  // The file of a family's style, made on first use.
  QByteArray bytes(const QString& family, bool bold, bool italic) {
    const QString name = fonts::downloadFileName(family, bold, italic);
    const QString path = dir_.filePath(name);
    if (!QFile::exists(path)) {
      static const char* sans[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                   "DejaVuSans-BoldOblique.ttf"};
      static const char* serif[] = {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
                                    "DejaVuSerif-BoldItalic.ttf"};
      const char* const* sources = serifFamilies_.contains(family) ? serif : sans;
      static const char* styles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
      const int index = (bold ? 1 : 0) + (italic ? 2 : 0);
      QProcess python;
      python.setProcessChannelMode(QProcess::MergedChannels);
      python.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(FOLVANE_SOURCE_DIR "/app/tests/support/rename_font.py"),
                    QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QString::fromLatin1(sources[index]), path,
                    family, QString::fromLatin1(styles[index])});
      if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "rename_font.py: " << python.readAll().toStdString();
        return {};
      }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

 private:
  QTemporaryDir dir_;
  QStringList serifFamilies_;
};

// What the fake service does with one family's files.
enum class FileFault { none, italicMissing, boldCutHalfway, regularIsHtml };

// A fake web font service: style sheets for its families (400 for others)
// whose sources are font files on the same server.
class FakeWebFonts {
 public:
  explicit FakeWebFonts(FakeHttpsServer& server) : server_(server) {
    server_.setHandler([this](const RecordedRequest& request) { return answer(request); });
  }
  void offer(const QString& family, FileFault fault = FileFault::none) { families_.insert(family, fault); }

  static QString familyOf(const RecordedRequest& request) {
    QString value = request.query.queryItemValue(QStringLiteral("family"), QUrl::FullyEncoded);
    value.replace(u'+', u' ');
    value = QUrl::fromPercentEncoding(value.toUtf8());
    return value.section(u':', 0, 0);
  }
  QList<RecordedRequest> sheetRequests() const { return ofPath(QStringLiteral("/css2")); }
  QList<RecordedRequest> fileRequests() const {
    QList<RecordedRequest> files;
    for (const RecordedRequest& r : server_.requests()) {
      if (r.path.startsWith(QStringLiteral("/files/"))) files << r;
    }
    return files;
  }

 private:
  QList<RecordedRequest> ofPath(const QString& path) const {
    QList<RecordedRequest> list;
    for (const RecordedRequest& r : server_.requests()) {
      if (r.path == path) list << r;
    }
    return list;
  }

  ScriptedResponse answer(const RecordedRequest& request) {
    if (request.path == QStringLiteral("/css2")) {
      const QString family = familyOf(request);
      if (!families_.contains(family)) return ScriptedResponse::text(400, "text/html", "<p>Bad request</p>");
      const QString variant = request.query.queryItemValue(QStringLiteral("family")).section(u'@', 1);
      const bool italic = variant.startsWith(u'1');
      const bool bold = variant.endsWith(QStringLiteral("700"));
      const QString file = fonts::downloadFileName(family, bold, italic);
      const QByteArray css = "@font-face {\n  font-family: '" + family.toUtf8() + "';\n  src: url(" +
                             server_.origin().toUtf8() + "/files/" + QUrl::toPercentEncoding(file) +
                             ") format('truetype');\n}\n";
      return ScriptedResponse::text(200, "text/css; charset=utf-8", css);
    }
    if (request.path.startsWith(QStringLiteral("/files/"))) {
      const QString name = request.path.mid(7);
      for (auto it = families_.cbegin(); it != families_.cend(); ++it) {
        for (const fonts::DownloadStyle& style : fonts::downloadStyles()) {
          if (fonts::downloadFileName(it.key(), style.bold, style.italic) != name) continue;
          const FileFault fault = it.value();
          if (fault == FileFault::italicMissing && style.italic && !style.bold) {
            return ScriptedResponse::text(404, "text/html", "<p>Not found</p>");
          }
          if (fault == FileFault::regularIsHtml && !style.italic && !style.bold) {
            return ScriptedResponse::text(200, "text/html", "<html><body>Even geduld...</body></html>");
          }
          ScriptedResponse font = ScriptedResponse::text(
              200, "font/ttf", RenamedFonts::shared().bytes(it.key(), style.bold, style.italic));
          if (fault == FileFault::boldCutHalfway && style.bold && !style.italic) font.cutAfter = font.body.size() / 2;
          return font;
        }
      }
    }
    return ScriptedResponse::text(404, "text/plain", {});
  }

  FakeHttpsServer& server_;
  QMap<QString, FileFault> families_;
};

}  // namespace folvane::app::test
