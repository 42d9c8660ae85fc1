/*
 * Lists the program's desktop entries, rewrites their Icon line and tells the desktop about it.
 * withIcon decides on the text, using execProgram to learn what the entry starts; updateEntryIcon
 * adds reading and saving around it. announceEntryChange expects the files that really changed and
 * does nothing for an empty list.
 */
#include "desktop_entries.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace folvane::runner {
namespace {

const QString kEntryName = QStringLiteral("folvane.desktop");

// The general escapes of a desktop entry value.
QString unescapeValue(const QString& value) {
  QString out;
  // One pass, so an escaped backslash cannot start a second escape: \\s gives \s, while a\sb gives
  // "a b". A lone backslash at the end is kept.
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[++i];
    if (next == QLatin1Char('s')) out += QLatin1Char(' ');
    else if (next == QLatin1Char('n')) out += QLatin1Char('\n');
    else if (next == QLatin1Char('t')) out += QLatin1Char('\t');
    else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
    else out += next;
  }
  return out;
}

// Resolves symbolic links so that two paths to one program compare equal; canonicalFilePath is
// empty for a missing file, and the path is then used as given.
QString canonical(const QString& path) {
  const QString resolved = QFileInfo(path).canonicalFilePath();
  return resolved.isEmpty() ? path : resolved;
}

}  // namespace

// Value escapes are undone first, then the quoting inside them. "/opt/my app/x" %u gives /opt/my
// app/x; without the quotes the first space would end the word.
std::optional<QString> execProgram(const QString& execValue) {
  const QString line = unescapeValue(execValue).trimmed();
  if (line.isEmpty()) return std::nullopt;
  QString word;
  if (line.front() == QLatin1Char('"')) {
    for (qsizetype i = 1; i < line.size(); ++i) {
      if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
        word += line[++i];
      } else if (line[i] == QLatin1Char('"')) {
        return word;
      } else {
        word += line[i];
      }
    }
    return std::nullopt;  // no closing quote
  }
  return line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

std::optional<QByteArray> withIcon(const QByteArray& entry, const QString& program, const QString& icon) {
  QList<QByteArray> lines = entry.split('\n');
  bool inMainGroup = false;
  std::optional<qsizetype> iconLine;
  std::optional<QString> exec;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.startsWith('[')) {
      // Other groups can have their own Exec and Icon, which must not be mixed up with the main
      // ones.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    const QByteArray key = line.left(eq).trimmed();
    const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
    if (key == "Exec") exec = execProgram(value);
    if (key == "Icon") {
      if (unescapeValue(value) == icon) return std::nullopt;
      iconLine = i;
    }
  }
  if (!exec || !iconLine || canonical(*exec) != canonical(program)) return std::nullopt;
  QString escaped = icon;
  // Undone again by unescapeValue, so the next run sees the icon as already set.
  escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  lines[*iconLine] = "Icon=" + escaped.toUtf8();
  return lines.join('\n');
}

bool updateEntryIcon(const QString& file, const QString& program, const QString& icon) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const auto changed = withIcon(in.readAll(), program, icon);
  in.close();
  if (!changed) return false;
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(*changed);
  // commit also reports earlier write errors, and then leaves the old file in place.
  return out.commit();
}

QStringList programEntryFiles() {
  QStringList files;
  for (const auto location : {QStandardPaths::ApplicationsLocation, QStandardPaths::DesktopLocation}) {
    const QString folder = QStandardPaths::writableLocation(location);
    if (!folder.isEmpty()) files.append(QDir(folder).filePath(kEntryName));
  }
  return files;
}

void announceEntryChange(const QStringList& changedFiles) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (tool.isEmpty() || changedFiles.isEmpty()) return;
  QSet<QString> folders;
  // A set, so two entries in one folder pass that folder once.
  for (const QString& file : changedFiles) folders.insert(QFileInfo(file).absolutePath());
  QStringList arguments{QStringLiteral("-q")};
  arguments += QStringList(folders.begin(), folders.end());
  QProcess::startDetached(tool, arguments);
}

}  // namespace folvane::runner
