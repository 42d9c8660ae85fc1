// The update server of the tests: the shared fake HTTPS server serving a
// signed manifest at "/releases/latest.json" and an installer at
// "/downloads/update", and an update service of the tests' own pointed at
// it, with a recording launcher and a temporary folder of its own.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/updates/app_updates.h"
#include "core/updates/https_update_transport.h"
#include "support/fake_https_server.h"
#include "support/qt_app.h"
#include "support/signed_manifests.h"

namespace folvane::test {

using app::test::FakeHttpsServer;
using app::test::RecordedRequest;
using app::test::ScriptedResponse;
using app::test::TestCertificates;

inline ManifestSigner& updateSigner() {
  static ManifestSigner signer;
  return signer;
}

inline QByteArray sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

struct UpdateServer {
  UpdateServer() {
    EXPECT_TRUE(TestCertificates::shared().ok());
    EXPECT_TRUE(server.listen());
    installer = QByteArray("#!/bin/sh\nexit 0\n").repeated(300);
    offer("0.1.7", 1);
    server.setHandler([this](const RecordedRequest& request) {
      if (request.path == QLatin1String("/releases/latest.json")) return ScriptedResponse::json(200, manifest);
      if (request.path == QLatin1String("/downloads/update")) return ScriptedResponse::text(200, "application/octet-stream", served.isNull() ? installer : served);
      return ScriptedResponse::text(404, "text/plain", "niet gevonden");
    });
  }

  // The manifest offers `version`+`build` with the installer's own length
  // and digest unless others are given.
  void offer(const QString& version, qint64 build, qint64 size = -1, const QString& notes = QStringLiteral("Sneller zoeken.")) {
    const QJsonObject inner = ManifestSigner::release(version, build, server.origin() + QStringLiteral("/downloads/update"),
                                                      QString::fromLatin1(sha256Hex(installer)),
                                                      size < 0 ? installer.size() : size, notes);
    manifest = updateSigner().signedManifest(ManifestSigner::json(inner));
  }

  std::unique_ptr<app::AppUpdates> service(app::UpdateTimeouts timeouts = {}) {
    app::AppUpdatesSettings settings;
    settings.manifest = QUrl(server.origin() + QStringLiteral("/releases/latest.json"));
    settings.key = updateSigner().publicKey();
    settings.current = app::AppVersion(QStringLiteral("0.1.6"), 7);
    settings.transport = std::make_shared<app::HttpsUpdateTransport>(QList{TestCertificates::shared().ca()}, timeouts);
    settings.tempFolder = [this] { return temp.path(); };
    settings.launch = [this](const QString& file) {
      QFile f(file);
      launched.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable"));
      launchedFiles.append(file);
    };
    return std::make_unique<app::AppUpdates>(std::move(settings));
  }

  int requestsFor(const char* path) const {
    int n = 0;
    for (const RecordedRequest& r : server.requests()) n += r.path == QLatin1String(path);
    return n;
  }
  // What the temporary folder holds.
  QStringList leftInTemp() const {
    return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  }

  FakeHttpsServer server;
  QTemporaryDir temp;
  QByteArray installer;
  QByteArray served;  // what "/downloads/update" answers instead of the installer
  QByteArray manifest;
  QList<QByteArray> launched;
  QStringList launchedFiles;
};

}  // namespace folvane::test
