#include "core/files/raw_file_names.h"

#include <QFile>
#include <QStringDecoder>

namespace folvane::app {

bool isUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding runs when its result is taken.
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

QByteArray localPathBytes(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QUrl fileUrlOfBytes(const QByteArray& bytes) {
  if (isUtf8(bytes)) return QUrl::fromLocalFile(QString::fromUtf8(bytes));
  // Escapes that decode to no text stay escapes in the URL.
  return QUrl::fromEncoded(QByteArrayLiteral("file://") + bytes.toPercentEncoding("/"));
}

}  // namespace folvane::app
