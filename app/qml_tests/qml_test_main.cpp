// Qt Quick Test runner of the screens' smoke tests, against the built module.
#include <QQmlEngine>
#include <QtQuickTest>

class ModuleSetup : public QObject {
  Q_OBJECT
 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral(FOLVANE_DATA_DIR)); }
};

QUICK_TEST_MAIN_WITH_SETUP(folvane_screens, ModuleSetup)

#include "qml_test_main.moc"
