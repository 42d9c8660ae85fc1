#include "core/shell/standins/later_services.h"

#include <QDir>
#include <QPromise>
#include <QStandardPaths>

#include "bridge/api/comments.h"
#include "core/async/user_error.h"

namespace folvane::app {

QFuture<std::optional<QString>> KestrowAuthStandin::accessToken() {
  QPromise<std::optional<QString>> promise;
  promise.start();
  promise.addResult(std::nullopt);
  promise.finish();
  return promise.future();
}

QFuture<bool> AccountGateStandin::ensureSendForSigning(QObject*) {
  QPromise<bool> promise;
  promise.start();
  promise.addResult(false);
  promise.finish();
  return promise.future();
}

QFuture<QString> FontServiceStandin::dir() {
  QPromise<QString> promise;
  promise.start();
  const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("fonts"));
  if (QDir().mkpath(folder)) {
    promise.addResult(folder);
  } else {
    promise.setException(std::make_exception_ptr(UserError(QStringLiteral("lettertypemap kon niet worden gemaakt: ") + folder)));
  }
  promise.finish();
  return promise.future();
}

QFuture<std::optional<TextFont>> FontServiceStandin::textFont(const QString& family, bool, bool) {
  QPromise<std::optional<TextFont>> promise;
  promise.start();
  promise.addResult(family == QStringLiteral("Helvetica") ? std::optional<TextFont>(TextFont::helvetica())
                                                          : std::nullopt);
  promise.finish();
  return promise.future();
}

QFuture<TextFont> FontServiceStandin::documentFont(const PdfTextItem& item) {
  const QString base = fromWire(item.baseFont).toLower();
  const QString family = fromWire(item.family);
  TextFont font;
  font.docFontKey = fromWire(item.fontKey);
  const auto standard = [&](const char* name, const char* shown, std::optional<QString> builtin) {
    font.family = QString::fromLatin1(name);
    font.displayFamily = QString::fromLatin1(shown);
    font.builtin = std::move(builtin);
  };
  if (!item.embedded && base.startsWith(QStringLiteral("helvetica"))) {
    standard("Helvetica", "Arial", std::nullopt);
  } else if (!item.embedded && base.startsWith(QStringLiteral("times"))) {
    standard("Times", "Times New Roman", QStringLiteral("times"));
  } else if (!item.embedded && base.startsWith(QStringLiteral("courier"))) {
    standard("Courier", "Courier New", QStringLiteral("courier"));
  } else {
    // No font files are searched yet: the closest standard face.
    font.family = family;
    const QString name = (family + u' ' + base).toLower();
    if (name.contains(QStringLiteral("courier")) || name.contains(QStringLiteral("mono"))) {
      font.displayFamily = QStringLiteral("Courier New");
      font.builtin = QStringLiteral("courier");
    } else if (name.contains(QStringLiteral("times")) ||
               (name.contains(QStringLiteral("serif")) && !name.contains(QStringLiteral("sans")))) {
      font.displayFamily = QStringLiteral("Times New Roman");
      font.builtin = QStringLiteral("times");
    } else {
      font.displayFamily = QStringLiteral("Arial");
    }
  }
  QPromise<TextFont> promise;
  promise.start();
  promise.addResult(font);
  promise.finish();
  return promise.future();
}

QFuture<DocCommentStandin> CommentApiStandin::add(quint32 handle, int page, QPointF point, const QString& text,
                                                  const std::optional<QString>& author) const {
  return api::pdfAddComment(handle, static_cast<quint32>(page), point.x(), point.y(), text, author)
      .then([page](const PdfComment& comment) { return DocCommentStandin{page, comment}; });
}

QFuture<QList<DocCommentStandin>> CommentApiStandin::list(quint32 handle, int page) const {
  return api::pdfListComments(handle, static_cast<quint32>(page)).then([page](const QList<PdfComment>& comments) {
    QList<DocCommentStandin> out;
    for (const PdfComment& c : comments) out.append(DocCommentStandin{page, c});
    return out;
  });
}

QFuture<void> CommentApiStandin::move(quint32 handle, int page, quint32 id, QPointF point) const {
  return api::pdfMoveComment(handle, static_cast<quint32>(page), id, point.x(), point.y());
}

}  // namespace folvane::app
