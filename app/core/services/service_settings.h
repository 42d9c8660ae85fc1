#pragma once
// Where the network services live (identity platform, signing server, web
// fonts) and which extra CA certificates they may present. The addresses are
// settings of the build; tests and outside checks point them elsewhere with
// one mechanism only: the environment variable FOLVANE_TEST_SERVICES names an
// INI file whose [services] section may hold the keys below.
#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

namespace folvane::app {

struct ServiceSettings {
  QString authority;      // "authority": HTTPS origin of the identity platform
  QString tenant;         // "tenant": directory (tenant) id
  QString clientId;       // "clientId": the application's client id
  QString apiId;          // "apiId": the signing API's application id
  QString mailDomain;     // "mailDomain": the organisation's mail domain
  QString signingServer;  // "signingServer": base address of the signing server
  QString webFonts;       // "webFonts": base address of the web font service
  QString caFile;         // "ca": a PEM file of CAs trusted for these services only

  // The mail domain used when neither the build nor the test file sets one.
  static QString defaultMailDomain() { return QStringLiteral("bedrijf.nl"); }

  // The values built in (CMake cache settings, empty by default).
  static ServiceSettings builtIn();
  // The built-in values, with every key that the file named by
  // FOLVANE_TEST_SERVICES sets in its [services] section taking their place
  // (a relative "ca" path counts from the file's folder). Read anew on every
  // call; a file that cannot be read leaves the built-in values.
  static ServiceSettings current();
  // The built-in values overridden by the [services] section of `iniPath`.
  static ServiceSettings fromFile(const QString& iniPath);

  // The mail domain, or the default one when it is empty.
  QString mailDomainOrDefault() const;
  // The certificates of `caFile` (none when it is empty or unreadable).
  QList<QSslCertificate> extraCaCertificates() const;
  // TLS for requests to these services: always verified (peer and host
  // name), trusting the system's CAs and the extra ones.
  QSslConfiguration tlsConfiguration() const;
  // A request to one of these services: the TLS above, no redirects
  // followed.
  QNetworkRequest request(const QUrl& url) const;
};

// The name of the environment variable that names the test services file.
inline constexpr const char* kTestServicesVariable = "FOLVANE_TEST_SERVICES";

}  // namespace folvane::app
