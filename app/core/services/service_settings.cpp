/*
 * Gathers the service addresses and turns them into requests. current() picks between the built-in
 * values and a test file laid over them by fromFile(); request() builds on tlsConfiguration(),
 * which takes in the certificates from extraCaCertificates(). Nothing is cached here, so each
 * request() reads the CA file again when one is set.
 */
#include "core/services/service_settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifndef FOLVANE_SERVICE_AUTHORITY
// The value has to be a quoted string literal, because builtIn() hands it to QStringLiteral; this
// holds for the definitions below as well.
#define FOLVANE_SERVICE_AUTHORITY ""
#endif
#ifndef FOLVANE_SERVICE_TENANT
#define FOLVANE_SERVICE_TENANT ""
#endif
#ifndef FOLVANE_SERVICE_CLIENT_ID
#define FOLVANE_SERVICE_CLIENT_ID ""
#endif
#ifndef FOLVANE_SERVICE_API_ID
#define FOLVANE_SERVICE_API_ID ""
#endif
#ifndef FOLVANE_SERVICE_MAIL_DOMAIN
#define FOLVANE_SERVICE_MAIL_DOMAIN ""
#endif
#ifndef FOLVANE_SIGNING_SERVER
#define FOLVANE_SIGNING_SERVER ""
#endif
#ifndef FOLVANE_WEB_FONTS
#define FOLVANE_WEB_FONTS ""
#endif

namespace folvane::app {

ServiceSettings ServiceSettings::builtIn() {
  return {
      .authority = QStringLiteral(FOLVANE_SERVICE_AUTHORITY),
      .tenant = QStringLiteral(FOLVANE_SERVICE_TENANT),
      .clientId = QStringLiteral(FOLVANE_SERVICE_CLIENT_ID),
      .apiId = QStringLiteral(FOLVANE_SERVICE_API_ID),
      .mailDomain = QStringLiteral(FOLVANE_SERVICE_MAIL_DOMAIN),
      .signingServer = QStringLiteral(FOLVANE_SIGNING_SERVER),
      .webFonts = QStringLiteral(FOLVANE_WEB_FONTS),
      .caFile = {},
  };
}

ServiceSettings ServiceSettings::current() {
  const QString path = qEnvironmentVariable(kTestServicesVariable);
  if (path.isEmpty()) return builtIn();
  return fromFile(path);
}

ServiceSettings ServiceSettings::fromFile(const QString& iniPath) {
  ServiceSettings settings = builtIn();
  const QFileInfo info(iniPath);
  if (!info.isFile() || !info.isReadable()) {
    qWarning().noquote() << "Testdiensten: bestand niet leesbaar:" << iniPath;
    return settings;
  }
  QSettings ini(iniPath, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("services"));
  const auto take = [&ini](const char* key, QString& into) {
    const QString name = QString::fromLatin1(key);
    // A key that is missing keeps the built-in value, but one that is present and blank replaces
    // it with an empty text.
    if (ini.contains(name)) into = ini.value(name).toString().trimmed();
  };
  take("authority", settings.authority);
  take("tenant", settings.tenant);
  take("clientId", settings.clientId);
  take("apiId", settings.apiId);
  take("mailDomain", settings.mailDomain);
  take("signingServer", settings.signingServer);
  take("webFonts", settings.webFonts);
  take("ca", settings.caFile);
  // With the settings in /tmp/t/test.ini, "ca.pem" becomes /tmp/t/ca.pem; an absolute path is kept
  // as it is.
  if (!settings.caFile.isEmpty() && QFileInfo(settings.caFile).isRelative()) {
    settings.caFile = info.absoluteDir().absoluteFilePath(settings.caFile);
  }
  return settings;
}

QString ServiceSettings::mailDomainOrDefault() const {
  // Spaces alone count as empty.
  const QString domain = mailDomain.trimmed();
  return domain.isEmpty() ? defaultMailDomain() : domain;
}

QList<QSslCertificate> ServiceSettings::extraCaCertificates() const {
  if (caFile.isEmpty()) return {};
  // FixedString takes wildcard characters in the path literally.
  const auto certificates = QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
  if (certificates.isEmpty()) qWarning().noquote() << "Testdiensten: geen certificaten in" << caFile;
  return certificates;
}

QSslConfiguration ServiceSettings::tlsConfiguration() const {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const auto extra = extraCaCertificates();
  // setCaCertificates() replaces the whole list, so the system's CAs are put in beside the extra
  // ones; without extras the default configuration's own list stays.
  if (!extra.isEmpty()) tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
  return tls;
}

QNetworkRequest ServiceSettings::request(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setSslConfiguration(tlsConfiguration());
  // A redirect comes back to the caller as the answer itself.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return request;
}

}  // namespace folvane::app
