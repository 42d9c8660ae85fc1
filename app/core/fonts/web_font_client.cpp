/*
 * Fetches style sheets and font files from the web font service and reports through futures.
 * cssUrls turns every failure into an empty list, while fetchInto separates a refusal by the
 * server (false) from a breakdown (a failed future). Both limit the answer's size and duration
 * with AnswerBounds and settle their promise when the reply finishes, or at the latest when it is
 * destroyed. A font file is streamed into a temporary file and gets its final name only after it
 * proves to be a font.
 */
#include "core/fonts/web_font_client.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <memory>

#include "core/async/shared_promise.h"
#include "core/async/user_error.h"
#include "core/fonts/font_file_check.h"
#include "core/fonts/font_names.h"
#include "core/services/answer_bounds.h"

namespace folvane::app::fonts {

namespace {

QString tooLarge() { return QStringLiteral("het gedownloade bestand is te groot"); }

// Gives 0 when no HTTP answer arrived, which tells a network failure from a server's refusal.
int statusOf(QNetworkReply* reply) {
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return status.isValid() ? status.toInt() : 0;
}

// A temporary download file: removed unless it was handed on.
struct PartFile {
  std::unique_ptr<QTemporaryFile> file;
  qint64 written = 0;
  // May be called repeatedly: once the file is gone or handed on it does nothing.
  void discard() {
    if (!file) return;
    const QString path = file->fileName();
    file->close();
    QFile::remove(path);
    file.reset();
  }
  ~PartFile() { discard(); }
};

}  // namespace

WebFontClient::WebFontClient(int styleSheetWholeMs, int fontFileWholeMs)
    : settings_(ServiceSettings::current()), styleSheetWholeMs_(styleSheetWholeMs), fontFileWholeMs_(fontFileWholeMs) {}

QNetworkRequest WebFontClient::request(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setSslConfiguration(settings_.tlsConfiguration());
  // Ends a transfer that stalls; the limits on the whole duration go to AnswerBounds instead.
  request.setTransferTimeout(kTransferTimeoutMs);
  return request;
}

// An http address or one without a host counts as not configured, and then no request is made.
bool WebFontClient::configured() const {
  const QUrl base(settings_.webFonts.trimmed(), QUrl::StrictMode);
  return base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty();
}

QUrl WebFontClient::cssUrl(const QString& family, bool bold, bool italic) const {
  if (!configured()) return QUrl();
  // The path added below begins with its own slash, so a base ending in "/fonts//" gives
  // "/fonts/css2?family=...".
  QString base = settings_.webFonts.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return QUrl(base + cssPathAndQuery(family, bold, italic), QUrl::StrictMode);
}

QFuture<QStringList> WebFontClient::cssUrls(const QString& family, bool bold, bool italic) {
  SharedPromise<QStringList> promise;
  if (!configured()) {
    promise.resolve(QStringList{});
    return promise.future();
  }
  const QUrl url = cssUrl(family, bold, italic);
  if (!url.isValid()) {
    qDebug().noquote() << QStringLiteral("Google Fonts niet bereikbaar: ") + QStringLiteral("ongeldig adres");
    promise.resolve(QStringList{});
    return promise.future();
  }
  QNetworkReply* reply = manager_.get(request(url));
  AnswerBounds* bounds = AnswerBounds::attach(reply, kMaxStyleSheetBytes, styleSheetWholeMs_);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, bounds] {
    reply->deleteLater();
    const int status = statusOf(reply);
    // Asked before the reply's own error, so the log names the limit that was passed.
    if (bounds->breach() != AnswerBounds::Breach::none) {
      qDebug().noquote() << QStringLiteral("Google Fonts niet bereikbaar: ") +
                                (bounds->breach() == AnswerBounds::Breach::tooLarge ? QStringLiteral("antwoord te groot")
                                                                                   : QStringLiteral("te traag"));
      promise.resolve(QStringList{});
      return;
    }
    // An answer such as 404 means no sources and is not logged; status 0 goes on to the next test,
    // which logs the network error.
    if (status != 0 && status != 200) {
      promise.resolve(QStringList{});
      return;
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
      qDebug().noquote() << QStringLiteral("Google Fonts niet bereikbaar: ") + reply->errorString();
      promise.resolve(QStringList{});
      return;
    }
    promise.resolve(ttfSources(QString::fromUtf8(reply->readAll())));
  });
  // Covers a reply deleted before it finished, for instance together with its manager. It also
  // runs after a normal finish, so it relies on the promise keeping its first result.
  QObject::connect(reply, &QObject::destroyed, [promise] { promise.resolve(QStringList{}); });
  return promise.future();
}

QFuture<bool> WebFontClient::fetchInto(const QString& source, const QString& folder, const QString& target) {
  SharedPromise<bool> promise;
  const QUrl url(source, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https")) {
    promise.fail(UserError(QStringLiteral("ongeldig adres van lettertype: ") + source));
    return promise.future();
  }
  auto part = std::make_shared<PartFile>();
  // Lies in the download folder, so the final rename stays within one file system; the ".part"
  // ending keeps it out of loadFolderFaces' patterns.
  part->file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".download-XXXXXX.part")));
  // PartFile does the removing, because QTemporaryFile must not delete anything once the file has
  // been renamed.
  part->file->setAutoRemove(false);
  if (!part->file->open()) {
    const QString error = part->file->errorString();
    part->file.reset();
    promise.fail(UserError(QStringLiteral("lettertype kon niet worden bewaard: ") + error));
    return promise.future();
  }
  QNetworkReply* reply = manager_.get(request(url));
  AnswerBounds* bounds = AnswerBounds::attach(reply, kMaxFontFileBytes, fontFileWholeMs_);
  // Shared by both handlers: the first cause is kept here, since abort() would otherwise surface
  // only as a general network error.
  auto failure = std::make_shared<QString>();
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, part, failure] {
    // The body of an error answer is read and dropped, never written to the part file.
    if (statusOf(reply) != 200 || !part->file || !failure->isEmpty()) {
      reply->readAll();
      return;
    }
    const QByteArray chunk = reply->readAll();
    part->written += chunk.size();
    // Counted before writing, so the part file never grows past the limit; a file of exactly that
    // size passes.
    if (part->written > kMaxFontFileBytes) {
      *failure = tooLarge();
    } else if (part->file->write(chunk) != chunk.size()) {
      *failure = QStringLiteral("lettertype kon niet worden bewaard: ") + part->file->errorString();
    }
    // Aborting makes the reply finish, and the handler below then discards the part and reports
    // the text.
    if (!failure->isEmpty()) reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, part, failure, promise, target, bounds] {
    reply->deleteLater();
    const int status = statusOf(reply);
    if (failure->isEmpty() && bounds->breach() == AnswerBounds::Breach::tooSlow) {
      *failure = QStringLiteral("downloaden mislukt: het lettertype kwam te traag binnen");
    } else if (failure->isEmpty() && bounds->breach() == AnswerBounds::Breach::tooLarge) {
      *failure = tooLarge();
    }
    if (!failure->isEmpty()) {
      part->discard();
      promise.fail(UserError(*failure));
      return;
    }
    // With status 0 or 200 the transfer itself broke, so this is a failure. A 404 also sets an
    // error in Qt but passes on to the next test and gives false.
    if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
      part->discard();
      promise.fail(UserError(QStringLiteral("downloaden mislukt: ") + reply->errorString()));
      return;
    }
    if (status != 200) {
      part->discard();
      promise.resolve(false);
      return;
    }
    const QString path = part->file->fileName();
    // The check opens the file by its path, so buffered bytes must be on disk first; closing comes
    // before the rename.
    const bool flushed = part->file->flush();
    part->file->close();
    if (!flushed || !isUsableFontFile(path)) {
      part->discard();
      promise.fail(UserError(QStringLiteral("het gedownloade bestand is geen lettertype")));
      return;
    }
    // QFile::rename refuses an existing target, so this case is settled before it.
    if (QFile::exists(target)) {
      // Another download finished the same file meanwhile.
      part->discard();
      promise.resolve(true);
      return;
    }
    if (!QFile::rename(path, target)) {
      part->discard();
      promise.fail(UserError(QStringLiteral("lettertype kon niet worden bewaard: ") + target));
      return;
    }
    part->file.reset();  // handed on: the renamed file stays
    promise.resolve(true);
  });
  // After a stored download the part holds no file, so discarding leaves the target alone; only a
  // reply that never finished ends in this failure.
  QObject::connect(reply, &QObject::destroyed, [part, promise] {
    part->discard();
    promise.fail(UserError(QStringLiteral("afgebroken")));
  });
  return promise.future();
}

}  // namespace folvane::app::fonts
