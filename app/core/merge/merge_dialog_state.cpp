/*
 * Keeps the documents to merge as a list model and runs the dialog's slow steps: opening files,
 * asking for passwords, taking a snapshot, merging. Files from a drop or the picker go one by one
 * through `add`, where an `Addition` opens each and `append` puts it in the list. `mergeAttempt`
 * reads the list in order and hands the result on by signal; `showMergeDialog` ties that signal
 * and the closing of the dialog to one future. Callbacks may run after the dialog went, so they
 * check the shared flag `gone_` or a `QPointer` before touching the state.
 */
#include "core/merge/merge_dialog_state.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

#include "core/async/failure_text.h"
#include "core/async/user_error.h"
#include "core/async/when_finished.h"
#include "core/edit_session/doc_snapshot.h"
#include "core/edit_session/edit_session.h"
#include "core/merge/picked_pdf.h"
#include "core/viewer/page_layout.h"

namespace folvane::app {
namespace {

using DocumentPtr = std::shared_ptr<PdfDocument>;

// One addition: opens, asks for a password after a refusal that names one,
// tries again, until the document is open, the user gives up or another
// failure ends it.
class Addition : public std::enable_shared_from_this<Addition> {
 public:
  Addition(QString name, MergeDialogState::Opener opener, MergeDialogState::PasswordAsker ask,
           std::shared_ptr<bool> gone, std::function<void(DocumentPtr)> opened,
           std::function<void(const QString&)> failed, std::function<void()> ended)
      : name_(std::move(name)), opener_(std::move(opener)), ask_(std::move(ask)), gone_(std::move(gone)),
        opened_(std::move(opened)), failed_(std::move(failed)), ended_(std::move(ended)) {}

  // Each waiting callback holds `shared_from_this()`, which keeps this object alive after `add`
  // has let go of it. The callbacks run in the context of `qApp`, not of the dialog, so a document
  // that opens too late still arrives here and gets closed.
  void open() {
    QFuture<DocumentPtr> opening;
    try {
      opening = opener_(password_);
    } catch (...) {
      return refused(std::current_exception());
    }
    whenFinished(opening, qApp, [self = shared_from_this()](const QFuture<DocumentPtr>& f) {
      if (auto failure = failureOf(f)) return self->refused(failure);
      DocumentPtr doc = f.result();
      if (*self->gone_) {
        // The dialog went while this file opened: it closes at once.
        if (doc) doc->close();
        return self->ended_();
      }
      self->opened_(std::move(doc));
      self->ended_();
    });
  }

 private:
  // Ends the addition or turns the refusal into a question. Only the word "wachtwoord" in the
  // failure text leads to a question, so the text for a missing or wrong password has to contain
  // it.
  void refused(const std::exception_ptr& failure) {
    if (*gone_) return ended_();
    const QString text = failureText(failure, FileUse::reading);
    if (!text.contains(QLatin1String("wachtwoord"))) {
      failed_(name_ + QStringLiteral(" kon niet worden geopend: ") + text);
      return ended_();
    }
    QFuture<std::optional<QString>> asking;
    try {
      // False at the first question, true once an entered password was refused: open without one,
      // `ask_(false)`, open with the answer, `ask_(true)`, and so on.
      asking = ask_(password_.has_value());
    } catch (...) {
      return ended_();
    }
    whenFinished(asking, qApp, [self = shared_from_this()](const QFuture<std::optional<QString>>& f) {
      // No answer, a failed question or a closed dialog ends the addition without a notice.
      if (failureOf(f) || !f.result() || *self->gone_) return self->ended_();
      self->password_ = *f.result();
      self->open();
    });
  }

  QString name_;
  MergeDialogState::Opener opener_;
  MergeDialogState::PasswordAsker ask_;
  std::shared_ptr<bool> gone_;
  std::function<void(DocumentPtr)> opened_;
  std::function<void(const QString&)> failed_;
  // Called once, as the last step of whichever way the addition ends; `add` finishes its future in
  // it.
  std::function<void()> ended_;
  std::optional<QString> password_;
};

bool isPdfPath(const QString& path) { return path.toLower().endsWith(QLatin1String(".pdf")); }

}  // namespace

MergeDialogState::MergeDialogState(EditSession* session, QObject* parent)
    : QAbstractListModel(parent), session_(session), qmlPicker_(new QmlFilePicker(this)) {
  // The QML picker belongs to this object; the shared pointer must not delete it.
  picker_ = std::shared_ptr<FilePicker>(qmlPicker_, [](FilePicker*) {});
  askPassword_ = [this](bool retry) { return askPasswordInQml(retry); };
  qmlPicker_->setDocumentPath([this] { return session_ && session_->doc() ? session_->doc()->pathInFolder() : QString(); });
  // The session's own document has no owning pointer in its entry, which is how `remove` and
  // `close` know not to close it.
  if (session_ && session_->doc()) sources_.append({session_->doc(), nullptr, true, nextKey_++});
  // The pages text mentions the session's changes, so it is refreshed along with them. An empty
  // list has no valid first and last index to announce.
  if (session_) connect(session_, &EditSession::changed, this, [this] {
    if (!sources_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {PagesTextRole});
    emit changed();
  });
  noticeTimer_.setSingleShot(true);
  noticeTimer_.setInterval(4000);
  connect(&noticeTimer_, &QTimer::timeout, this, [this] {
    notice_.clear();
    emit noticeChanged();
  });
}

MergeDialogState::~MergeDialogState() { close(); }

int MergeDialogState::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> MergeDialogState::roleNames() const {
  return {{KeyRole, "key"},
          {NameRole, "name"},
          {PageCountRole, "pageCount"},
          {PagesTextRole, "pagesText"},
          {CurrentRole, "current"},
          {HandleRole, "handle"},
          {PageWidthRole, "pageWidth"},
          {PageHeightRole, "pageHeight"},
          {ThumbHeightRole, "thumbHeight"}};
}

QVariant MergeDialogState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Source& source = sources_[index.row()];
  PdfDocument* doc = source.doc;
  const int pages = doc->pageCount();
  const QSizeF first = doc->pageSizes().value(0);
  switch (role) {
    case KeyRole:
      return source.key;
    case NameRole:
      return doc->name();
    case PageCountRole:
      return pages;
    case PagesTextRole: {
      QString text = pages == 1 ? QStringLiteral("1 pagina") : QStringLiteral("%1 pagina's").arg(pages);
      if (source.current) {
        text += QStringLiteral(" · geopend document");
        if (sessionDirty()) text += QStringLiteral(", met je wijzigingen");
      }
      return text;
    }
    case CurrentRole:
      return source.current;
    case HandleRole:
      return doc->handle();
    case PageWidthRole:
      return layoutPoints(first.width());
    case PageHeightRole:
      return layoutPoints(first.height());
    case ThumbHeightRole: {
      // The height of a picture 40 wide, with ratio and height both bounded. If `layoutPoints`
      // leaves 595 by 842 as it is, the height is 56.6; a ratio of 1.6 gives 25, raised to 28, and
      // 0.5 gives 80, cut to 64.
      const double ratio =
          pages == 0 ? 0.707 : std::clamp(layoutPoints(first.width()) / layoutPoints(first.height()), 0.5, 1.6);
      return std::clamp(40.0 / ratio, 28.0, 64.0);
    }
  }
  return {};
}

void MergeDialogState::setDragOver(bool over) {
  if (dragOver_ == over) return;
  dragOver_ = over;
  emit changed();
}

int MergeDialogState::totalPages() const {
  int total = 0;
  for (const Source& source : sources_) total += source.doc->pageCount();
  return total;
}

QString MergeDialogState::statusText() const {
  if (count() < 2) return QStringLiteral("Voeg minstens één PDF toe");
  return QStringLiteral("%1 bestanden · %2 pagina's").arg(count()).arg(totalPages());
}

bool MergeDialogState::sessionDirty() const { return session_ && session_->dirty(); }

bool MergeDialogState::anyProtected() const {
  return std::any_of(sources_.begin(), sources_.end(), [](const Source& source) { return source.doc->isProtected(); });
}

QList<PdfDocument*> MergeDialogState::documents() const {
  QList<PdfDocument*> docs;
  for (const Source& source : sources_) docs << source.doc;
  return docs;
}

void MergeDialogState::append(std::shared_ptr<PdfDocument> doc) {
  beginInsertRows({}, count(), count());
  PdfDocument* raw = doc.get();
  sources_.append({raw, std::move(doc), false, nextKey_++});
  endInsertRows();
  emit changed();
}

// The returned future finishes when the addition is over, whether the file was added, refused or
// given up; it carries no failure. `opening_` counts the additions under way and is lowered in the
// last callback.
QFuture<void> MergeDialogState::add(const QString& name, Opener opener) {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (*gone_) {
    finished->finish();
    return finished->future();
  }
  ++opening_;
  emit changed();
  QPointer<MergeDialogState> self(this);
  auto gone = gone_;
  auto addition = std::make_shared<Addition>(
      name, std::move(opener), askPassword_, gone_,
      [self](DocumentPtr doc) {
        if (self) self->append(std::move(doc));
        else if (doc) doc->close();
      },
      [self, gone](const QString& text) {
        if (self && !*gone) self->toast(text);
      },
      [self, gone, finished] {
        if (self && !*gone) {
          --self->opening_;
          emit self->changed();
        }
        finished->finish();
      });
  addition->open();
  return finished->future();
}

// Files that are not local or not named .pdf are left out, with one notice for the whole drop.
// During a merge the notice still appears, but nothing is added.
QFuture<void> MergeDialogState::dropAttempt(const QList<QUrl>& urls) {
  setDragOver(false);
  auto files = std::make_shared<QList<PickedFile>>();
  bool leftOut = false;
  for (const QUrl& url : urls) {
    const std::optional<PickedFile> file = PickedFile::fromUrl(url);
    if (file && isPdfPath(file->name)) files->append(*file);
    else leftOut = true;
  }
  if (leftOut) toast(QStringLiteral("Alleen PDF-bestanden kunnen worden toegevoegd."));
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (merging_) {
    finished->finish();
    return finished->future();
  }
  addFiles(files, 0, finished);
  return finished->future();
}

QFuture<void> MergeDialogState::browseAttempt() {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (*gone_ || merging_) {
    finished->finish();
    return finished->future();
  }
  QFuture<QList<PickedFile>> picking;
  try {
    picking = picker_->pickFiles(kPickTitle, QStringLiteral("pdf"), true);
  } catch (...) {
    finished->finish();
    return finished->future();
  }
  QPointer<MergeDialogState> self(this);
  whenFinished(picking, qApp, [self, finished](const QFuture<QList<PickedFile>>& f) {
    if (!self || failureOf(f)) return finished->finish();
    self->addFiles(std::make_shared<QList<PickedFile>>(f.result()), 0, finished);
  });
  return finished->future();
}

// One file after the other, each awaited before the next starts.
void MergeDialogState::addFiles(std::shared_ptr<QList<PickedFile>> files, int next,
                                std::shared_ptr<QPromise<void>> finished) {
  // The shared promise travels from step to step and is finished here, when the list is through or
  // the dialog has closed in between.
  if (*gone_ || next >= files->size()) return finished->finish();
  const PickedFile file = files->at(next);
  Opener opener = [file](const std::optional<QString>& password) { return openPickedPdf(file, password); };
  QPointer<MergeDialogState> self(this);
  // The next file follows however this one ended, so one bad file does not hold up the rest.
  // Waiting for each keeps the rows in the order of the files.
  whenFinished(add(file.name, std::move(opener)), qApp, [self, files, next, finished](const QFuture<void>&) {
    if (!self) return finished->finish();
    self->addFiles(files, next + 1, finished);
  });
}

// Finds the row by key, as row numbers shift when entries move. The row leaves the model before
// its document closes, so a view is not left with a row on a closed document.
void MergeDialogState::remove(int key) {
  if (!canRemove()) return;
  const auto it = std::find_if(sources_.begin(), sources_.end(), [key](const Source& s) { return s.key == key; });
  if (it == sources_.end()) return;
  const int row = static_cast<int>(it - sources_.begin());
  beginRemoveRows({}, row, row);
  const Source source = sources_.takeAt(row);
  endRemoveRows();
  if (source.owned) source.owned->close();
  emit changed();
}

void MergeDialogState::reorder(int from, int to) {
  if (merging_ || from < 0 || from >= count()) return;
  to = std::clamp(to, 0, count() - 1);
  if (from == to) return;
  // Qt counts the destination before the entry is taken out.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // With A, B, C and a move from 0 to 2, the model announces destination 3, while `QList::move`
  // takes the final index 2; both mean B, C, A.
  sources_.move(from, to);
  endMoveRows();
  emit changed();
}

// "Brief.PDF" becomes "Brief (samengevoegd).pdf": the four characters are cut only from a name
// with that ending, in upper or lower case.
QString MergeDialogState::mergedName(const QString& firstName) {
  QString name = firstName;
  if (name.toLower().endsWith(QLatin1String(".pdf"))) name.chop(4);
  return name + QStringLiteral(" (samengevoegd).pdf");
}

// Runs snapshot, merge and report in turn. `merging_` is set first and blocks reordering,
// dropping, browsing and cancelling, so the order of the list holds while the handles are
// gathered. A failure lowers it again; after success it stays set.
QFuture<void> MergeDialogState::mergeAttempt() {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (*gone_ || !canMerge()) {
    finished->finish();
    return finished->future();
  }
  merging_ = true;
  emit changed();
  QPointer<MergeDialogState> self(this);
  auto gone = gone_;
  auto snapshot = std::make_shared<std::optional<DocSnapshot>>();
  // The one way out once `merging_` is set. The snapshot is released here, after the merge is done
  // with its handle, and a merged document that nobody can receive any more is closed.
  const auto end = [self, gone, finished, snapshot](const std::exception_ptr& failure, DocumentPtr merged) {
    if (*snapshot) (*snapshot)->release();
    if (*gone || !self) {
      if (merged) merged->close();
    } else if (failure) {
      self->merging_ = false;
      emit self->changed();
      self->toast(QStringLiteral("Samenvoegen mislukt: ") + failureText(failure));
    } else {
      emit self->merged(std::move(merged));
    }
    finished->finish();
  };
  const QString name = mergedName(sources_.first().doc->name());
  // The handles in list order; the open document's comes from a snapshot.
  const auto mergeWith = [self, gone, end, name](std::optional<quint32> currentHandle) {
    if (*gone || !self) return end(nullptr, nullptr);
    QList<quint32> handles;
    // Only the entry of the open document takes the snapshot's handle; the others go in with their
    // own.
    for (const Source& source : self->sources_)
      handles << (source.current && currentHandle ? *currentHandle : source.doc->handle());
    QFuture<DocumentPtr> merging;
    try {
      merging = PdfDocument::merge(handles, name);
    } catch (...) {
      return end(std::current_exception(), nullptr);
    }
    whenFinished(merging, qApp, [end](const QFuture<DocumentPtr>& f) {
      if (auto failure = failureOf(f)) return end(failure, nullptr);
      end(nullptr, f.result());
    });
  };
  const bool hasCurrent =
      std::any_of(sources_.begin(), sources_.end(), [](const Source& s) { return s.current; });
  // Without the open document in the list no snapshot is needed, and the merge starts at once.
  if (!hasCurrent || !session_) {
    mergeWith(std::nullopt);
    return finished->future();
  }
  QFuture<DocSnapshot> taking;
  try {
    taking = session_->snapshot();
  } catch (...) {
    end(std::current_exception(), nullptr);
    return finished->future();
  }
  whenFinished(taking, qApp, [snapshot, end, mergeWith](const QFuture<DocSnapshot>& f) {
    if (auto failure = failureOf(f)) return end(failure, nullptr);
    *snapshot = f.result();
    mergeWith((*snapshot)->handle);
  });
  return finished->future();
}

void MergeDialogState::cancel() {
  if (*gone_ || merging_) return;
  emit cancelled();
}

void MergeDialogState::close() {
  if (*gone_) return;
  *gone_ = true;
  // The flag is already set when these requests are cancelled, so additions and picks that wake up
  // from it stop without a notice. A second call, such as the one from the destructor, returns at
  // the top.
  passwords_.cancelAll();
  qmlPicker_->cancelAll();
  for (Source& source : sources_)
    if (source.owned) source.owned->close();
  noticeTimer_.stop();
  emit changed();
}

void MergeDialogState::toast(const QString& text) {
  notice_ = text;
  noticeTimer_.start();
  emit noticeChanged();
}

QFuture<std::optional<QString>> MergeDialogState::askPasswordInQml(bool retry) {
  return passwords_.ask(retry, [this](int ticket, bool again) { emit passwordRequested(ticket, again); });
}

void MergeDialogState::answerPassword(int ticket, const QString& password) { passwords_.answer(ticket, password); }

void MergeDialogState::cancelPassword(int ticket) { passwords_.cancel(ticket); }

QFuture<std::shared_ptr<PdfDocument>> showMergeDialog(QQuickItem* context, EditSession* session) {
  auto promise = std::make_shared<QPromise<DocumentPtr>>();
  promise->start();
  QFuture<DocumentPtr> future = promise->future();
  // The first answer counts. A document that comes after it is closed, as the future can no longer
  // deliver it.
  const auto answer = [promise](DocumentPtr doc) {
    if (promise->future().isFinished()) {
      if (doc) doc->close();
      return;
    }
    promise->addResult(std::move(doc));
    promise->finish();
  };
  QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
  if (engine == nullptr || session == nullptr || session->doc() == nullptr) {
    answer(nullptr);
    return future;
  }
  QQuickItem* host = context->window() != nullptr ? context->window()->contentItem() : context;
  // The state has no parent until the dialog exists, so a failed creation has to delete it by hand
  // below.
  auto* state = new MergeDialogState(session);
  QQmlComponent component(engine);
  component.setData("import Folvane\nMergeDialog {}", QUrl());
  QObject* dialog = component.createWithInitialProperties(
      {{QStringLiteral("parent"), QVariant::fromValue(host)},
       {QStringLiteral("mergeState"), QVariant::fromValue(state)}},
      qmlContext(context));
  if (dialog == nullptr) {
    qWarning("MergeDialog: %s", qPrintable(component.errorString()));
    delete state;
    answer(nullptr);
    return future;
  }
  // The dialog goes with its window at the latest.
  dialog->setParent(host);
  state->setParent(dialog);
  QObject::connect(state, &MergeDialogState::merged, dialog, [dialog, answer](DocumentPtr doc) {
    // Answering comes before closing, so the null answer that a closed state gives comes second
    // and is ignored.
    answer(std::move(doc));
    QMetaObject::invokeMethod(dialog, "close");
  });
  QObject::connect(state, &MergeDialogState::cancelled, dialog, [dialog] { QMetaObject::invokeMethod(dialog, "close"); });
  // `changed` comes for many reasons; only a closed state ends the dialog. The deletion is
  // deferred because the state, a child of the dialog, is still emitting this signal.
  QObject::connect(state, &MergeDialogState::changed, dialog, [state, dialog, answer] {
    if (!state->closed()) return;
    answer(nullptr);
    dialog->deleteLater();
  });
  QMetaObject::invokeMethod(dialog, "open");
  return future;
}

}  // namespace folvane::app
