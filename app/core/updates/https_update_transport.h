#pragma once
// The update service's HTTPS client on QtNetwork. Each read has a client of
// its own that is torn down when the read ends. Redirects are followed by hand
// (at most five, each to an HTTPS address); TLS is always verified against the
// system's certificates and any given extra authority.
#include <QList>
#include <QSslCertificate>

#include "core/updates/update_transport.h"

namespace folvane::app {

struct UpdateTimeouts {
  int openMs = 20000;     // connecting and sending the request
  int headMs = 20000;     // from the request to the answer's head
  int silenceMs = 30000;  // between two chunks of the body
};

class HttpsUpdateTransport : public UpdateTransport {
 public:
  // `extraCa`: authorities trusted besides the system's (tests hand theirs).
  explicit HttpsUpdateTransport(QList<QSslCertificate> extraCa = {}, UpdateTimeouts timeouts = {})
      : _extraCa(std::move(extraCa)), _timeouts(timeouts) {}

  QFuture<void> read(const QUrl& address, Consume consume) override;

  // The largest number of redirects followed.
  static constexpr int kMaxRedirects = 5;

 private:
  QList<QSslCertificate> _extraCa;
  UpdateTimeouts _timeouts;
};

}  // namespace folvane::app
