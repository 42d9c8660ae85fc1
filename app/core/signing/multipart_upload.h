#pragma once
// The upload bodies of the signing server: a manifest part and the PDF as a
// document part in one multipart/form-data body, its boundary and the
// request's idempotency key from the secure random source.
#include <QByteArray>
#include <QString>
#include <functional>

namespace folvane::app {

// `count` bytes from the secure random source.
using RandomBytes = std::function<QByteArray(int count)>;
RandomBytes systemRandomBytes();

// 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& bytes);

struct MultipartUpload {
  QByteArray boundary;
  QByteArray body;
  QByteArray contentType() const { return "multipart/form-data; boundary=" + boundary; }
};

// "folvane-" and 24 lower-case hexadecimal digits.
QByteArray newBoundary(const RandomBytes& random);
// 32 lower-case hexadecimal digits.
QString newIdempotencyKey(const RandomBytes& random);
// The body: the manifest (compact JSON) and the document under `fileName`,
// whose double quotes, CR, LF and backslashes become "_".
MultipartUpload multipartUpload(const QByteArray& manifestJson, const QString& fileName, const QByteArray& pdf,
                                const RandomBytes& random);

}  // namespace folvane::app
