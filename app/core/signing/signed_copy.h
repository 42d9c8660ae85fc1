#pragma once
// Signing the document's bytes with the dialog's choice and writing the
// signed copy to the file the user chose, through the core's atomic write.
#include <QByteArray>
#include <QFuture>
#include <QString>

#include "core/signing/certificate_choice.h"
#include "core/signing/certificate_signing.h"

namespace folvane::app {

// The signed bytes, once they are in `path`.
QFuture<QByteArray> saveSignedCopy(const CertificateSigning& signing, const QByteArray& pdf,
                                   const CertificateChoice& choice, const QString& path);

}  // namespace folvane::app
