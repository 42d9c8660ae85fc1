// File names as the file system holds them: bytes, which need not be valid
// UTF-8. A file URL carries such a name as percent escapes, so that what a
// list shows (with a replacement character) still reaches that very file.
#pragma once

#include <QByteArray>
#include <QUrl>

namespace folvane::app {

bool isUtf8(const QByteArray& bytes);
// The bytes of the path a local file URL names.
QByteArray localPathBytes(const QUrl& url);
// The file URL of the path `bytes`.
QUrl fileUrlOfBytes(const QByteArray& bytes);

}  // namespace folvane::app
