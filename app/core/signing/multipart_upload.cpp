/*
 * Assembles a multipart/form-data body with the manifest first and the PDF second, and makes the
 * boundary, idempotency key and SHA-256 text used with such requests. Randomness comes in as a
 * function, so callers choose the source; systemRandomBytes supplies OpenSSL's.
 */
#include "core/signing/multipart_upload.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "core/signing/signing_api_exception.h"

namespace folvane::app {

RandomBytes systemRandomBytes() {
  return [](int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // The buffer starts uninitialized, so on failure its content must not be used as random data.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
      throw SigningApiException(QStringLiteral("Geen willekeurige getallen beschikbaar."));
    }
    return bytes;
  };
}

QString sha256Hex(const QByteArray& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 mislukt");
  }
  // SHA-256 fills 32 bytes of the larger buffer; only those are turned into hex, giving 64 digits.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

QByteArray newBoundary(const RandomBytes& random) { return "folvane-" + random(12).toHex(); }

QString newIdempotencyKey(const RandomBytes& random) { return QString::fromLatin1(random(16).toHex()); }

MultipartUpload multipartUpload(const QByteArray& manifestJson, const QString& fileName, const QByteArray& pdf,
                                const RandomBytes& random) {
  QString safeName = fileName;
  for (QChar& c : safeName) {
    // These characters could end the quoted file name or its header line early; a"b.pdf becomes
    // a_b.pdf.
    if (c == u'"' || c == u'\r' || c == u'\n' || c == u'\\') c = u'_';
  }
  MultipartUpload upload;
  upload.boundary = newBoundary(random);
  const QByteArray dash = "--" + upload.boundary + "\r\n";
  QByteArray& body = upload.body;
  // The 512 bytes leave room for headers and boundaries. It is only a reservation: a long file
  // name makes the body grow further.
  body.reserve(pdf.size() + manifestJson.size() + 512);
  body += dash;
  body += "Content-Disposition: form-data; name=\"manifest\"\r\n";
  body += "Content-Type: application/json; charset=utf-8\r\n\r\n";
  body += manifestJson;
  body += "\r\n";
  body += dash;
  body += "Content-Disposition: form-data; name=\"document\"; filename=\"" + safeName.toUtf8() + "\"\r\n";
  body += "Content-Type: application/pdf\r\n\r\n";
  body += pdf;
  // The line break before the boundary belongs to the delimiter, not to the PDF, and the two
  // trailing dashes mark the end of the whole body.
  body += "\r\n--" + upload.boundary + "--\r\n";
  return upload;
}

}  // namespace folvane::app
