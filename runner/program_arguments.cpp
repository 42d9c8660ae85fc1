#include "program_arguments.h"

#include <QStringDecoder>
#include <cstring>

namespace folvane::runner {

QStringList programArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(argv[i], static_cast<qsizetype>(std::strlen(argv[i]))));
    arguments.append(utf8.hasError() ? QString() : text);
  }
  return arguments;
}

}  // namespace folvane::runner
