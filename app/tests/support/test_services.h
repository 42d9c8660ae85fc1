#pragma once
// A test-services file (the INI named by FOLVANE_TEST_SERVICES) for one
// test: its [services] section holds the given keys and, unless told not to,
// "ca" = the test CA, so the application trusts the fake HTTPS servers. The
// variable is set while the object lives and restored afterwards.
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include "core/services/service_settings.h"
#include "support/test_certificates.h"

namespace folvane::app::test {

class TestServicesFile {
 public:
  explicit TestServicesFile(const QMap<QString, QString>& services, bool trustTestCa = true) {
    _hadPrevious = qEnvironmentVariableIsSet(kTestServicesVariable);
    _previous = qgetenv(kTestServicesVariable);
    {
      QSettings ini(path(), QSettings::IniFormat);
      ini.beginGroup(QStringLiteral("services"));
      for (auto it = services.begin(); it != services.end(); ++it) ini.setValue(it.key(), it.value());
      if (trustTestCa && !services.contains(QStringLiteral("ca"))) {
        ini.setValue(QStringLiteral("ca"), TestCertificates::shared().caPath());
      }
      ini.endGroup();
      ini.sync();
    }
    qputenv(kTestServicesVariable, QFile::encodeName(path()));
  }
  ~TestServicesFile() {
    if (_hadPrevious) {
      qputenv(kTestServicesVariable, _previous);
    } else {
      qunsetenv(kTestServicesVariable);
    }
  }
  TestServicesFile(const TestServicesFile&) = delete;
  TestServicesFile& operator=(const TestServicesFile&) = delete;

  QString path() const { return _dir.filePath(QStringLiteral("services.ini")); }

 private:
  QTemporaryDir _dir;
  bool _hadPrevious = false;
  QByteArray _previous;
};

}  // namespace folvane::app::test
