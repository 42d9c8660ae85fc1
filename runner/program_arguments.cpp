/*
 * Decodes the command line's bytes as UTF-8 and falls back to a percent-encoded file address for
 * an argument that does not decode.
 */
#include "program_arguments.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cstring>
#include <unistd.h>

namespace folvane::runner {
namespace {

QString addressOf(QByteArray path) {
  if (!path.startsWith('/')) {
    char folder[4096];
    // Without a current folder the argument becomes an empty string, so the ones after it keep
    // their positions.
    if (!::getcwd(folder, sizeof folder)) return QString();
    QByteArray absolute(folder);
    if (!absolute.endsWith('/')) absolute += '/';
    path.prepend(absolute);
  }
  return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

}  // namespace

QStringList programArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    const QByteArray bytes(argv[i], static_cast<qsizetype>(std::strlen(argv[i])));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    arguments.append(utf8.hasError() ? addressOf(bytes) : text);
  }
  return arguments;
}

}  // namespace folvane::runner
