/*
 * Holds the state of one page's text layer and hands it to QML as lists and maps built anew on
 * each read. Setting a session or page arms the wait, after which the blocks are fetched and
 * hotspots can be offered. Which block is being edited is kept by the session, not here: its
 * changed signal leads to editorTargetChanged, which starts the font and placement lookups when
 * another block is the target. Finishing sends changed text to the commit callback or, without
 * one, to commitTextEdit. Blocks and editor each have a generation number, raised when their
 * subject changes, so that an answer arriving late is dropped.
 */
#include "core/text_editing/text_layer_model.h"

#include <QDebug>
#include <QQuickItem>
#include <algorithm>
#include <cmath>

#include "bridge/api/text.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/text_editing/face_fit.h"
#include "core/text_editing/text_click.h"
#include "core/text_editing/text_commit.h"
#include "core/text_editing/text_layer_rules.h"
#include "core/viewer/viewer_flows.h"

namespace folvane::app {

namespace {

QVariantMap styleMap(const text_layer::DrawStyle& style) {
  return {{QStringLiteral("family"), style.family},
          {QStringLiteral("fallbackFamily"), style.fallbackFamily},
          {QStringLiteral("pixelSize"), style.pixelSize},
          {QStringLiteral("weight"), style.weight},
          {QStringLiteral("italic"), style.italic},
          {QStringLiteral("color"), style.color}};
}

void putRect(QVariantMap& map, const QRectF& rect) {
  map.insert(QStringLiteral("x"), rect.x());
  map.insert(QStringLiteral("y"), rect.y());
  map.insert(QStringLiteral("width"), rect.width());
  map.insert(QStringLiteral("height"), rect.height());
}

}  // namespace

TextLayerModel::TextLayerModel(QObject* parent) : QObject(parent) {
  // One wait gives one becomeSettled; arm starts the timer again for a new page or session.
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(kSettleMs);
  connect(&settleTimer_, &QTimer::timeout, this, &TextLayerModel::becomeSettled);
  // Lookups go through find_, so setFind can put another search in place of the font service.
  find_ = [](const QString& family, const QString& baseFont, bool bold, bool italic) {
    return FontService::instance().find(family, baseFont, bold, italic);
  };
}

TextLayerModel::~TextLayerModel() { settleTimer_.stop(); }

void TextLayerModel::setSession(EditSession* session) {
  if (session_ == session) return;
  // Without this the old session's changes would still refresh this page. A session already
  // destroyed reads as null here and needs no disconnecting.
  if (session_) disconnect(session_, nullptr, this, nullptr);
  session_ = session;
  if (session_) connect(session_, &EditSession::changed, this, &TextLayerModel::sessionChanged);
  emit inputsChanged();
  arm();
}

void TextLayerModel::setPage(int page) {
  if (page_ == page) return;
  page_ = page;
  emit inputsChanged();
  arm();
}

// A resize fetches nothing: block rectangles are fractions of the page, so the getters only have
// to be read again with the new size.
void TextLayerModel::setRenderedWidth(double width) {
  if (size_.width() == width) return;
  size_.setWidth(width);
  emit inputsChanged();
  emit changed();
}

void TextLayerModel::setRenderedHeight(double height) {
  if (size_.height() == height) return;
  size_.setHeight(height);
  emit inputsChanged();
  emit changed();
}

void TextLayerModel::setPageWidthPt(double points) {
  if (pageWidthPt_ == points) return;
  pageWidthPt_ = points;
  emit inputsChanged();
  emit changed();
}

void TextLayerModel::setDoubleTap(bool doubleTap) {
  if (doubleTap_ == doubleTap) return;
  doubleTap_ = doubleTap;
  emit inputsChanged();
}

void TextLayerModel::setContext(QQuickItem* context) {
  if (context_ == context) return;
  context_ = context;
  emit inputsChanged();
}

ViewerFlows* TextLayerModel::flows() const { return flows_.data(); }

QObject* TextLayerModel::flowsObject() const { return flows_.data(); }

void TextLayerModel::setFlowsObject(QObject* flows) { setFlows(qobject_cast<ViewerFlows*>(flows)); }

// Replaces whatever setCommit had put in place. Null flows clear the callback, and finishTask then
// falls back on commitTextEdit.
void TextLayerModel::setFlows(ViewerFlows* flows) {
  if (flows_ == flows) return;
  flows_ = flows;
  if (flows) {
    // The callback can outlive the flows, so it holds them weakly; once they are gone it calls
    // nothing and returns a finished future.
    QPointer<ViewerFlows> held(flows);
    commit_ = [held](int page, const PdfTextBlock& block, const QString& text) {
      if (!held) return QtFuture::makeReadyFuture();
      return held->commitText(page, block, text);
    };
  } else {
    commit_ = nullptr;
  }
  emit inputsChanged();
}

// Pixels per point: a 595 pt wide page rendered 1190 px wide gives 2.0. Until the page width is
// known the scale is 1.0, which also avoids dividing by zero.
double TextLayerModel::scale() const { return pageWidthPt_ > 0 ? size_.width() / pageWidthPt_ : 1.0; }

// Starts over for a new page or session. The blocks go at once, since startEdit would otherwise
// open a block of the old page by index, and the raised generation drops a read still under way.
void TextLayerModel::arm() {
  settleTimer_.stop();
  settled_ = false;
  blocks_.clear();
  ++blocksGeneration_;
  if (left_ || !session_ || page_ < 0) return;
  // Blocks the session already holds cost no read, so there is nothing to wait for.
  if (session_->hasTextBlocks(page_)) {
    becomeSettled();
  } else {
    settleTimer_.start();
  }
  editorTargetChanged();
}

void TextLayerModel::leave() {
  // Nothing sets this back, so a later arm clears the blocks and starts no timer. A page that had
  // settled before keeps its blocks and still follows the session.
  left_ = true;
  settleTimer_.stop();
}

void TextLayerModel::becomeSettled() {
  if (left_ || !session_) return;
  // Set before the fetch, because fetchBlocks can emit changed at once and hotspots() returns
  // nothing while this is false.
  settled_ = true;
  fetchBlocks();
  emit changed();
}

void TextLayerModel::fetchBlocks() {
  if (!session_ || session_->disposed()) return;
  // Each fetch outdates the one before it: when the session changes twice quickly, only the second
  // read's answer is taken.
  const quint64 generation = ++blocksGeneration_;
  const QFuture<QList<PdfTextBlock>> future = session_->textBlocks(page_);
  const auto take = [this, generation](const QFuture<QList<PdfTextBlock>>& done) {
    if (generation != blocksGeneration_) return;
    const bool failed = failureOf(done) != nullptr;
    // The failure is checked first because result() would throw it again. A failed read, or one
    // without a result, leaves the page without hotspots and shows no notice.
    blocks_ = failed || done.resultCount() == 0 ? QList<PdfTextBlock>() : done.result();
    emit changed();
  };
  // A finished read is taken directly, so the list is swapped in one step and the hotspots don't
  // vanish in between.
  if (future.isFinished()) {
    take(future);
    return;
  }
  // A read under way: the page changed since the blocks held were read, and
  // their object numbers may name other text now. No hotspot for them.
  if (!blocks_.isEmpty()) {
    blocks_.clear();
    emit changed();
  }
  whenFinished(future, this, take);
}

void TextLayerModel::sessionChanged() {
  if (!session_ || session_->disposed()) return;
  // Before the page has settled the timer still has to do the first fetch, so a change in the
  // session must not bring it forward.
  if (settled_) fetchBlocks();
  editorTargetChanged();
  emit changed();
}

std::optional<TextTarget> TextLayerModel::target() const {
  if (!session_) return std::nullopt;
  const auto& t = session_->textTarget();
  // One session serves the whole document: a target on page 4 is no target for the model of page
  // 3.
  if (!t || t->page != page_) return std::nullopt;
  return t;
}

// Names the edited block by page and first object number: page 2 with object 17 gives "2_17".
// Empty means that no block of this page is being edited.
QString TextLayerModel::editorKey() const {
  const auto t = target();
  if (!t || t->block.objects.empty()) return {};
  return QString::number(page_) + u'_' + QString::number(t->block.objects.front());
}

// Called on each session change, also while the user types. The same key returns early, so typed
// text and lookup results survive; a new key clears them and starts both lookups.
void TextLayerModel::editorTargetChanged() {
  const QString key = editorKey();
  if (key == editorKey_) return;
  editorKey_ = key;
  const quint64 generation = ++editorGeneration_;
  found_.reset();
  placement_.reset();
  typed_.reset();
  lookupFinished_ = false;
  // A write still running for the previous block must not hold up the new one; finishTask compares
  // keys before it touches this flag again.
  busy_ = false;
  if (key.isEmpty()) return;
  lookupFont(generation, target()->block.first);
  lookupPlacement(generation, target()->block);
}

// The block is taken by value because the session's target may have changed or gone by the time
// the core answers.
Async<void> TextLayerModel::lookupPlacement(quint64 generation, PdfTextBlock block) {
  if (!session_ || !session_->doc()) co_return;
  const QList<quint32> objects(block.objects.begin(), block.objects.end());
  std::optional<PdfBlockPlacement> placed;
  try {
    placed = co_await api::pdfTextBlockPlacement(session_->doc()->handle(), static_cast<quint32>(page_), objects);
  } catch (...) {
    // Turned text or a page read anew: the editor lies over the block's box.
  }
  // An outdated or empty answer leaves placement_ unset, and editor() then leaves out the keys
  // about lines.
  if (generation != editorGeneration_ || !placed || placed->baselines.empty()) co_return;
  placement_ = placed;
  emit changed();
}

Async<void> TextLayerModel::lookupFont(quint64 generation, PdfTextItem item) {
  std::optional<FoundFont> found;
  try {
    found = co_await find_(fromWire(item.family), fromWire(item.baseFont), item.bold, item.italic);
  } catch (...) {
    qDebug().noquote() << QStringLiteral("lettertype zoeken mislukt: ") + failureText(std::current_exception());
  }
  std::optional<QString> refused;
  if (found) {
    try {
      const QString display = co_await FontService::instance().loadForDisplay(*found);
      // Remembered before the generation check: the map serves the whole process, so the loaded
      // face is useful even when this block is no longer being edited.
      text_layer::rememberDisplayFamily(fromWire(item.baseFont), display);
    } catch (...) {
      // Not drawn with: the standard face of the block's kind is.
      refused = failureText(std::current_exception()) + QStringLiteral(". Standaardletter ") +
                TextFont::standard(FontService::builtinFor(item)).family + QStringLiteral(" gebruikt");
    }
  }
  if (generation != editorGeneration_) co_return;
  if (refused) emit notice(*refused);
  // Kept even when the face could not be loaded for display: the chip then names the font that was
  // found while the text is drawn in a standard face.
  found_ = found;
  // Also set when the search failed or found nothing, otherwise the chip would keep saying it is
  // searching.
  lookupFinished_ = true;
  emit changed();
}

QVariantList TextLayerModel::hotspots() const {
  QVariantList list;
  if (!session_ || !settled_) return list;
  for (qsizetype i = 0; i < blocks_.size(); ++i) {
    const PdfTextBlock& block = blocks_[i];
    if (!text_layer::offersHotspot(*session_, page_, block)) continue;
    QVariantMap spot;
    putRect(spot, text_layer::hotspotRect(block, size_));
    // The index in blocks_, not the place in this list, because blocks can be skipped. With block
    // 1 of 0, 1 and 2 left out, the second hotspot carries 2, which is what startEdit expects.
    spot.insert(QStringLiteral("block"), static_cast<int>(i));
    list.append(spot);
  }
  return list;
}

QVariantList TextLayerModel::pendingBoxes() const {
  QVariantList list;
  if (!session_) return list;
  for (const PendingText& pending : session_->pendingText(page_)) {
    QVariantMap box = styleMap(text_layer::styleFor(pending.item, pending.fallback, scale()));
    putRect(box, text_layer::rectOf(pending.item, size_));
    box.insert(QStringLiteral("text"), pending.text);
    box.insert(QStringLiteral("multiLine"), pending.multiLine);
    // Looked up under the same page and object index that finishTask stored; an edit without a
    // stored stretch is drawn at 1.0.
    box.insert(QStringLiteral("stretch"), pendingStretch_.value({page_, pending.item.index}, 1.0));
    list.append(box);
  }
  return list;
}

bool TextLayerModel::editing() const { return target().has_value(); }

QVariantMap TextLayerModel::editor() const {
  const auto t = target();
  if (!t) return {};
  const PdfTextItem& item = t->block.first;
  // Until typing starts the block's own text decides the face; after that the typed text does, so
  // the family can change halfway through an edit.
  const text_layer::DrawStyle style = text_layer::typingStyleFor(item, typed_.value_or(fromWire(item.text)), scale());
  QVariantMap map = styleMap(style);
  putRect(map, text_layer::rectOf(item, size_));
  // These keys exist only once the placement is known, so a reader of the map must cope without
  // them.
  if (placement_) {
    const text_layer::PlacedLines lines = text_layer::placedLines(*placement_, size_, scale());
    map.insert(QStringLiteral("lineLeft"), lines.left);
    map.insert(QStringLiteral("baseline"), lines.baseline);
    map.insert(QStringLiteral("lineSpacing"), lines.lineSpacing);
    map.insert(QStringLiteral("wrapWidth"), lines.wrapWidth);
    map.insert(QStringLiteral("firstIndent"), lines.firstIndent);
    QVariantList lefts;
    for (const double left : lines.lefts) lefts.append(left);
    map.insert(QStringLiteral("lineLefts"), lefts);
    QVariantList words;
    // Counts the words of each original line. Empty parts are skipped, so two spaces in a row do
    // not add a word.
    for (const auto& line : t->block.lines) words.append(static_cast<int>(fromWire(line).split(u' ', Qt::SkipEmptyParts).size()));
    map.insert(QStringLiteral("lineWords"), words);
    map.insert(QStringLiteral("stretch"), stretchFor(t->block, style));
  }
  const QString status = text_layer::chipStatus(item, found_, lookupFinished_);
  map.insert(QStringLiteral("key"), editorKey_);
  map.insert(QStringLiteral("text"), fromWire(item.text));
  map.insert(QStringLiteral("multiLine"), t->block.lines.size() > 1);
  map.insert(QStringLiteral("chip"), text_layer::chipDescription(item));
  map.insert(QStringLiteral("status"), status);
  // Compares with the literal text chipStatus returns; changing the wording there alone would
  // switch this warning off.
  map.insert(QStringLiteral("warning"), status == QStringLiteral("niet op je pc"));
  map.insert(QStringLiteral("hint"), text_layer::kChipHint);
  map.insert(QStringLiteral("busy"), busy_);
  return map;
}

double TextLayerModel::stretchFor(const PdfTextBlock& block, const text_layer::DrawStyle& style) const {
  // Text the block's font cannot show is written in another font: its
  // widths are that font's own.
  if (!placement_ || style.family != text_layer::styleFor(block.first, scale()).family) return 1.0;
  // QFont takes whole pixels only. A size of 13.4 is laid out at 13, and the ratio 13.4 / 13,
  // about 1.03, goes to faceStretch to make up the difference.
  const int layoutPixels = std::max(1, static_cast<int>(std::lround(style.pixelSize)));
  QFont font(style.family);
  font.setPixelSize(layoutPixels);
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  font.setItalic(style.italic);
  QList<QString> lines;
  for (const auto& line : block.lines) lines.append(fromWire(line));
  return text_layer::faceStretch(font, style.pixelSize / layoutPixels, lines, *placement_, size_, scale());
}

void TextLayerModel::startEdit(int block, double y) {
  if (!session_ || block < 0 || block >= blocks_.size()) return;
  std::optional<double> at;
  // Turns pixels into a fraction of the page height: 300 on a page 1200 high gives 0.25. A
  // negative y, the default, means the place is unknown.
  if (y >= 0 && size_.height() > 0) at = y / size_.height();
  text_layer::openClickedBlock(session_, page_, blocks_[block], at);
}

void TextLayerModel::finish(const QVariant& text) {
  std::optional<QString> given;
  // Undefined or null from QML means cancel; an empty string is a text and can be committed.
  if (text.isValid() && !text.isNull()) given = text.toString();
  finishEdit(given);
}

QFuture<void> TextLayerModel::finishEdit(std::optional<QString> text) { return finishTask(std::move(text)); }

Async<void> TextLayerModel::finishTask(std::optional<QString> text) {
  // The busy flag makes a second finish, such as a lost focus right after Ctrl+Enter, complete
  // without writing again.
  if (busy_ || !session_) co_return;
  const auto t = target();
  if (!t) co_return;
  // Remembered because the target can move to another block during the write; busy_ then belongs
  // to that block and is left alone.
  const QString key = editorKey_;
  busy_ = true;
  emit changed();
  // Unchanged text takes the same path as a cancel: the session stops the edit and nothing is
  // committed.
  if (text && *text != fromWire(t->block.first.text)) {
    // Stored before the commit, while editor() still describes this block. The pending box needs
    // the value after the editor has closed.
    pendingStretch_.insert({page_, t->block.first.index}, editor().value(QStringLiteral("stretch"), 1.0).toDouble());
    QFuture<void> written;
    if (commit_) {
      written = commit_(page_, t->block, *text);
    } else {
      // The notice may come after this model is gone, so the callback holds it weakly.
      QPointer<TextLayerModel> self(this);
      written = commitTextEdit(session_, page_, t->block, *text,
                               TextCommitServices::standard(
                                   context_, [self](const QString& line) {
                                     if (self) emit self->notice(line);
                                   },
                                   nullptr));
    }
    try {
      co_await written;
    } catch (...) {
      if (key == editorKey_) busy_ = false;
      emit changed();
      // Thrown on so that the future from finishEdit fails too. With busy_ cleared first, the same
      // edit can be finished again.
      throw;
    }
  } else {
    session_->stopTextEdit();
  }
  if (key == editorKey_) busy_ = false;
  emit changed();
}

void TextLayerModel::reportTyping(const QString& text, int start, int end) {
  if (session_) session_->setExistingTyping(text, TypingSelection{start, end});
  // The face changes where the text comes to need another one.
  const QString before = editor().value(QStringLiteral("family")).toString();
  // Set between the two reads of editor(), which takes its family from this text. Signalling only
  // when the family differs spares a refresh on each keystroke.
  typed_ = text;
  if (editor().value(QStringLiteral("family")).toString() != before) emit changed();
}

void TextLayerModel::toggleStyle(const QString& which) { toggleTask(which); }

// Gives a value only to the trait named, the opposite of what the toolbar style has now; the
// others are passed empty. A failure ends as a notice and is not thrown on.
Async<void> TextLayerModel::toggleTask(QString which) {
  if (!session_) co_return;
  const RunStyle style = session_->toolbarTextStyle();
  std::optional<bool> bold, italic, underline;
  if (which == QStringLiteral("bold")) bold = !style.bold;
  if (which == QStringLiteral("italic")) italic = !style.italic;
  if (which == QStringLiteral("underline")) underline = !style.underline;
  try {
    co_await session_->styleText(bold, std::nullopt, std::nullopt, italic, underline);
  } catch (...) {
    emit notice(failureText(std::current_exception()));
  }
}

}  // namespace folvane::app
