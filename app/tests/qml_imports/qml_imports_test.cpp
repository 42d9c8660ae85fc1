// Every QML module the program imports loads with the installed Qt, and so
// does every module that the QML of those modules imports in turn (Qt's own
// file dialog, for one, imports Qt.labs.folderlistmodel only when it is
// shown). Each one's Debian package is in scripts/packages.txt, so a fresh
// machine set up from that list has it too.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <utility>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

const QString kSource = QStringLiteral(FOLVANE_SOURCE_DIR);

// The module names of a QML text's `import` lines; quoted (folder) imports are skipped.
QSet<QString> importsIn(const QString& text) {
  static const QRegularExpression importLine(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"),
                                             QRegularExpression::MultilineOption);
  QSet<QString> modules;
  for (auto it = importLine.globalMatch(text); it.hasNext();) modules.insert(it.next().captured(1));
  return modules;
}

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The modules a module's own QML files (not those of modules in its
// subfolders) and its qmldir's "import" and "depends" lines name.
QSet<QString> importsOfModule(const QString& folder) {
  QSet<QString> modules;
  static const QRegularExpression qmldirLine(QStringLiteral(R"(^(?:import|depends)\s+([\w.]+))"),
                                             QRegularExpression::MultilineOption);
  for (auto it = qmldirLine.globalMatch(readAll(QDir(folder).filePath(QStringLiteral("qmldir")))); it.hasNext();)
    modules.insert(it.next().captured(1));
  QDirIterator files(folder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    // Property sheets for Qt's designer tools, never loaded by a program.
    if (path.contains(QStringLiteral("/designer/"))) continue;
    // A file of another module that lives below this one.
    bool own = true;
    for (QDir dir = QFileInfo(path).dir(); dir.absolutePath() != QDir(folder).absolutePath(); dir.cdUp()) {
      if (dir.exists(QStringLiteral("qmldir"))) own = false;
      if (!own || dir.isRoot()) break;
    }
    if (own) modules.unite(importsIn(readAll(path)));
  }
  return modules;
}

// The folder of an installed Qt module, e.g. QtQuick/Dialogs for QtQuick.Dialogs.
QString installedFolder(const QString& module) {
  const QString folder = QDir(QLibraryInfo::path(QLibraryInfo::QmlImportsPath))
                             .filePath(QString(module).replace(QLatin1Char('.'), QLatin1Char('/')));
  return QFile::exists(QDir(folder).filePath(QStringLiteral("qmldir"))) ? folder : QString();
}

// The program's own imports (the QML module, and the QML the runner builds
// in), without the module itself.
QSet<QString> programImports() {
  QSet<QString> modules;
  for (const auto& [folder, pattern] : {std::pair{QStringLiteral("/app/ui"), QStringLiteral("*.qml")},
                                        std::pair{QStringLiteral("/runner"), QStringLiteral("*.cpp")}}) {
    QDirIterator files(kSource + folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) modules.unite(importsIn(readAll(files.next())));
  }
  modules.remove(QStringLiteral("Folvane"));
  return modules;
}

// The program's imports and, transitively, what those Qt modules import,
// the way Qt reaches them at run time. Qt's own file dialog (used where the
// desktop offers none) comes with QtQuick.Dialogs without an import line.
QSet<QString> neededModules() {
  QSet<QString> all;
  QStringList todo = programImports().values();
  if (todo.contains(QStringLiteral("QtQuick.Dialogs"))) todo.append(QStringLiteral("QtQuick.Dialogs.quickimpl"));
  while (!todo.isEmpty()) {
    const QString module = todo.takeLast();
    if (all.contains(module)) continue;
    all.insert(module);
    const QString folder = installedFolder(module);
    if (!folder.isEmpty()) todo.append(importsOfModule(folder).values());
  }
  return all;
}

// Loads `module` in a fresh engine; the error text, empty when it loaded.
QString loadError(const QString& module) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(module).toUtf8(), QUrl());
  if (component.isReady()) return {};
  return component.errorString().trimmed();
}

TEST(QmlImports, TheProgramsImportsAreFound) {
  const QSet<QString> direct = programImports();
  // The scan itself works: the screens import these.
  EXPECT_TRUE(direct.contains(QStringLiteral("QtQuick.Controls.Material")));
  EXPECT_TRUE(direct.contains(QStringLiteral("QtQuick.Dialogs")));
  // Qt's own file dialog is scanned too.
  EXPECT_TRUE(neededModules().contains(QStringLiteral("Qt.labs.folderlistmodel")));
}

TEST(QmlImports, EveryNeededModuleLoads) {
  QStringList failures;
  for (const QString& module : neededModules()) {
    const QString error = loadError(module);
    if (!error.isEmpty()) failures.append(module + QStringLiteral(": ") + error);
  }
  failures.sort();
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(QmlImports, EveryNeededModulesPackageIsListed) {
  QSet<QString> listed;
  for (const QString& line : readAll(kSource + QStringLiteral("/scripts/packages.txt")).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) listed.insert(line.trimmed());
  // One question to dpkg for all modules; it answers "package:arch: path" per path.
  QStringList modules, qmldirs;
  for (const QString& module : neededModules()) {
    const QString folder = installedFolder(module);
    if (folder.isEmpty()) continue;  // the previous test names it
    modules.append(module);
    qmldirs.append(QDir(folder).filePath(QStringLiteral("qmldir")));
  }
  QProcess dpkg;
  dpkg.start(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + qmldirs);
  ASSERT_TRUE(dpkg.waitForFinished(60000));
  QHash<QString, QString> owners;  // qmldir path -> package
  for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const int split = line.indexOf(QStringLiteral(": "));
    if (split > 0) owners.insert(line.mid(split + 2).trimmed(), line.left(split).section(QLatin1Char(':'), 0, 0));
  }
  QStringList missing;
  for (qsizetype i = 0; i < modules.size(); ++i) {
    const QString owner = owners.value(qmldirs[i]);
    if (owner.isEmpty() || !listed.contains(owner)) missing.append(modules[i] + QStringLiteral(" (") + owner + u')');
  }
  missing.sort();
  EXPECT_TRUE(missing.isEmpty()) << "not in scripts/packages.txt:\n" << missing.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace folvane::test
