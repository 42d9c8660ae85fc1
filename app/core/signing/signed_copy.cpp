/*
 * Signs the PDF and then writes it, so a failed signing does not reach the file at `path`; the
 * signed bytes are handed on after the write.
 */
#include "core/signing/signed_copy.h"

#include "bridge/api/lock.h"

namespace folvane::app {

QFuture<QByteArray> saveSignedCopy(const CertificateSigning& signing, const QByteArray& pdf,
                                   const CertificateChoice& choice, const QString& path) {
  return signing.sign(pdf, choice.certificate, choice.reason, choice.location)
      .then([path](const QByteArray& signedPdf) {
        return api::pdfWriteFile(path, signedPdf).then([signedPdf] { return signedPdf; });
      })
      .unwrap();
}

}  // namespace folvane::app
