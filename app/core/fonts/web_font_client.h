// The HTTP side of web fonts: style sheet requests to the web font service
// and downloads of font files into the user font folder. One client (one
// QNetworkAccessManager) serves one download of a family. TLS is always
// verified; the test configuration may add CA certificates and replace the
// service's address (key "webFonts"). Without an address the service is not
// set up: nothing is asked of any server; the same for an address that is
// not https. A style sheet request and a font file download each end within
// a time limit as a whole, however slowly their bytes arrive.
#pragma once

#include <QFuture>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "core/services/service_settings.h"

namespace folvane::app::fonts {

constexpr int kTransferTimeoutMs = 20000;
// The whole style sheet request, however slowly its bytes arrive.
constexpr int kStyleSheetWholeMs = 30000;
// The whole download of one font file (a few hundred KiB as a rule).
constexpr int kFontFileWholeMs = 120000;
constexpr qint64 kMaxStyleSheetBytes = 1 << 20;
constexpr qint64 kMaxFontFileBytes = qint64(64) << 20;

class WebFontClient {
 public:
  // `styleSheetWholeMs` and `fontFileWholeMs`: the time limits of a whole
  // style sheet request and of a whole font file download.
  explicit WebFontClient(int styleSheetWholeMs = kStyleSheetWholeMs, int fontFileWholeMs = kFontFileWholeMs);
  WebFontClient(const WebFontClient&) = delete;
  WebFontClient& operator=(const WebFontClient&) = delete;

  // Whether the service has an address (build setting or "webFonts"); only
  // an https address counts, as nothing goes to it unencrypted.
  bool configured() const;
  // The style sheet address of one style of a family; invalid when the
  // service is not set up.
  QUrl cssUrl(const QString& family, bool bold, bool italic) const;
  // The TrueType sources of one style; never fails: another status than 200
  // gives the empty list, a failed request the empty list and a debug line,
  // a service that is not set up the empty list without a request.
  QFuture<QStringList> cssUrls(const QString& family, bool bold, bool italic);
  // Fetches `source` into `target` (a path in `folder`) through a uniquely
  // named temporary file of that folder that is only renamed once FreeType
  // opens it as a font. True when written; false for another status than
  // 200 (nothing written). Fails, leaving no file behind, on a transfer
  // error, a body over 64 MiB, a download that takes longer than its time
  // limit ("downloaden mislukt: het lettertype kwam te traag binnen"), or a
  // body that is no font ("het gedownloade bestand is geen lettertype").
  QFuture<bool> fetchInto(const QString& source, const QString& folder, const QString& target);

 private:
  QNetworkRequest request(const QUrl& url) const;

  ServiceSettings settings_;
  int styleSheetWholeMs_;
  int fontFileWholeMs_;
  QNetworkAccessManager manager_;
};

}  // namespace folvane::app::fonts
