#pragma once
// An open document as the open flow hands it to the viewer: what the screens
// show of it, and its close, which runs exactly once.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace folvane::app {

class OpenedDocument : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString path READ pathText CONSTANT)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(QObject* document READ document CONSTANT)
  Q_PROPERTY(bool closed READ closed NOTIFY closedChanged)
  Q_PROPERTY(bool unsaved READ unsaved CONSTANT)

 public:
  struct Parts {
    std::shared_ptr<QObject> document;  // the document itself, kept alive while this lives
    std::optional<QString> path;        // absent for a document without a file
    QString name;
    int pageCount = 0;
    std::function<void()> close;        // releases the document
    bool unsaved = false;               // it starts with unsaved changes (a merge result)
  };

  explicit OpenedDocument(Parts parts);
  ~OpenedDocument() override;

  QString name() const { return _parts.name; }
  std::optional<QString> path() const { return _parts.path; }
  QString pathText() const { return _parts.path.value_or(QString()); }
  int pageCount() const { return _parts.pageCount; }
  QObject* document() const { return _parts.document.get(); }
  bool closed() const { return _closed; }
  bool unsaved() const { return _parts.unsaved; }

  // Releases the document; later calls do nothing.
  Q_INVOKABLE void close();

 signals:
  void closedChanged();

 private:
  Parts _parts;
  bool _closed = false;
};

}  // namespace folvane::app
