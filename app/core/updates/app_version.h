#pragma once
// The version of a release: three decimal numbers and a build number, in
// text form "0.1.6+7".
#include <QString>
#include <QtGlobal>
#include <array>

namespace folvane::app {

class AppVersion {
 public:
  // Fails with the format error "Ongeldig versienummer." unless `version` is
  // three ASCII decimal numbers joined by points (each fitting 64 bits) and
  // `build` is greater than 0.
  AppVersion(const QString& version, qint64 build);

  QString version() const { return _version; }
  qint64 build() const { return _build; }
  // "0.1.6+7".
  QString text() const { return _version + u'+' + QString::number(_build); }

  // Negative, 0 or positive: the three numbers in order, then the build.
  int compareTo(const AppVersion& other) const;

 private:
  QString _version;
  std::array<quint64, 3> _parts{};
  qint64 _build = 0;
};

}  // namespace folvane::app
