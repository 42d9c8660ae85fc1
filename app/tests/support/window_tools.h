#pragma once
// For tests on the program's window: the visible items by name, and the
// outside tools that make and check the files it opens.
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <functional>

namespace folvane::test {

// An outside tool's exit status (-1 when it did not end normally) and its
// output and errors together.
struct ToolRun {
  int status = -1;
  QString output;
};

inline ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder = QString()) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ToolRun result;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    result.output = QStringLiteral("timed out");
    return result;
  }
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.output = QString::fromUtf8(process.readAll());
  return result;
}

inline void eachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
  visit(item);
  for (QQuickItem* child : item->childItems()) eachItem(child, visit);
}

// The first visible item of the window by that name.
inline QQuickItem* shownItem(QQuickWindow* window, const QString& name) {
  QQuickItem* found = nullptr;
  eachItem(window->contentItem(), [&](QQuickItem* item) {
    if (!found && item->objectName() == name && item->isVisible()) found = item;
  });
  return found;
}

}  // namespace folvane::test
