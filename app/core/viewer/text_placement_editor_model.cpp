#include "core/viewer/text_placement_editor_model.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/edit_session/text_box_font.h"
#include "core/edit_session/text_placement.h"

namespace folvane::app {

TextRunHighlighter::TextRunHighlighter(QTextDocument* document, std::function<std::shared_ptr<TextPlacement>()> box)
    : QSyntaxHighlighter(document), box_(std::move(box)) {}

namespace {

// A pixel size rounded to a whole one, at least 1.
double wholePixels(double pixels) { return std::max(1.0, std::round(pixels)); }

using BlockRuns = QList<std::pair<RunStyle, int>>;

// What a block was last drawn with: its stretches of one style and the size.
struct DrawnRuns : QTextBlockUserData {
  BlockRuns runs;
  double pixels = 0;
};

// The stretches of one style of a text's blocks, read from the runs that
// cover it, block after block. Formats change no text: only the characters
// the box knows are styled.
class BlockRunReader {
 public:
  explicit BlockRunReader(QList<TextRun> runs) : runs_(std::move(runs)) {}

  // The stretches of the `length` characters from `offset`; offsets only
  // grow from one call to the next.
  BlockRuns at(int offset, int length) {
    while (run_ < runs_.size() && start_ + runs_[run_].length <= offset) start_ += runs_[run_++].length;
    BlockRuns out;
    int i = run_;
    int from = offset;
    const int end = offset + length;
    for (int runStart = start_; i < runs_.size() && from < end; runStart += runs_[i++].length) {
      const int runEnd = runStart + runs_[i].length;
      const int count = std::min(runEnd, end) - from;
      if (count <= 0) continue;
      if (!out.isEmpty() && out.last().first == runs_[i].style) {
        out.last().second += count;
      } else {
        out.append({runs_[i].style, count});
      }
      from += count;
    }
    return out;
  }

 private:
  QList<TextRun> runs_;
  qsizetype run_ = 0;  // the first run that may reach the next offset
  int start_ = 0;      // where it starts
};

}  // namespace

void TextRunHighlighter::highlightBlock(const QString& text) {
  const auto box = box_ ? box_() : nullptr;
  if (!box) return;
  auto* drawn = new DrawnRuns;
  drawn->runs = BlockRunReader(box->coveringRuns()).at(currentBlock().position(), static_cast<int>(text.size()));
  drawn->pixels = wholePixels(box->sizePt * scale);
  int at = 0;
  for (const auto& [style, length] : drawn->runs) {
    setFormat(at, length, textBoxFormat(style, drawn->pixels));
    at += length;
  }
  setCurrentBlockUserData(drawn);
}

void TextRunHighlighter::refresh() {
  const auto box = box_ ? box_() : nullptr;
  if (!box || !document()) return;
  BlockRunReader reader(box->coveringRuns());
  const double pixels = wholePixels(box->sizePt * scale);
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const auto* drawn = static_cast<const DrawnRuns*>(block.userData());
    if (!drawn || drawn->pixels != pixels ||
        drawn->runs != reader.at(block.position(), static_cast<int>(block.text().size())))
      rehighlightBlock(block);
  }
}

TextPlacementEditorModel::TextPlacementEditorModel(QObject* parent) : QObject(parent) {}

TextPlacementEditorModel::~TextPlacementEditorModel() { delete highlighter_; }

void TextPlacementEditorModel::setSession(EditSession* session) {
  if (session == session_) return;
  disconnect(changed_);
  session_ = session;
  if (session_) changed_ = connect(session_, &EditSession::changed, this, &TextPlacementEditorModel::sessionChanged);
  captureOriginal();
  emit boxChanged();
}

// Once the session no longer types in this box the editor is on its way
// out (its item is only deleted later): it stops following the session, or
// every change would restyle its stale text until then, and closed editors
// would add up.
void TextPlacementEditorModel::sessionChanged() {
  const auto editing = session_ ? session_->editingTextPlacement() : nullptr;
  if (opened_ && (!editing || editing->id != id_)) {
    disconnect(changed_);
    return;
  }
  rehighlight();
  emit boxChanged();
}

// The box's text when the editor opened, whichever of session and id came
// first.
void TextPlacementEditorModel::captureOriginal() {
  if (const auto b = box(); b && !opened_) {
    original_ = b->text;
    opened_ = true;
  }
}

void TextPlacementEditorModel::setPlacementId(const QString& id) {
  if (id == id_) return;
  id_ = id;
  captureOriginal();
  emit boxChanged();
}

void TextPlacementEditorModel::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  if (highlighter_) highlighter_->scale = scale;
  rehighlight();
  emit boxChanged();
}

std::shared_ptr<TextPlacement> TextPlacementEditorModel::box() const {
  if (!session_) return nullptr;
  return std::dynamic_pointer_cast<TextPlacement>(session_->placement(id_));
}

double TextPlacementEditorModel::fontPixels() const {
  const auto b = box();
  return b ? b->sizePt * scale_ : 12;
}

int TextPlacementEditorModel::layoutPixels() const { return static_cast<int>(wholePixels(fontPixels())); }

double TextPlacementEditorModel::wrapPixels() const {
  const auto b = box();
  return b && b->wrapWidthPt ? *b->wrapWidthPt * scale_ + 2 : 0;
}

void TextPlacementEditorModel::attach(QQuickTextDocument* document) {
  if (!document || document == document_) return;
  delete highlighter_;
  disconnect(edited_);
  disconnect(settled_);
  document_ = document;
  reporting_ = false;
  // Heard before the highlighter: the session has the new text by the time
  // the highlighter formats the changed lines, so they are drawn once.
  edited_ = connect(document->textDocument(), &QTextDocument::contentsChange, this,
                    &TextPlacementEditorModel::documentEdited);
  settled_ = connect(document->textDocument(), &QTextDocument::contentsChanged, this, [this] {
    if (std::exchange(refreshAfterEdit_, false)) rehighlight();
  });
  highlighter_ = new TextRunHighlighter(document->textDocument(), [this] { return box(); });
  highlighter_->scale = scale_;
}

void TextPlacementEditorModel::reportEdits() { reporting_ = document_ != nullptr; }

// A change of the field's text goes to the session at once, with the
// field's selection: one change per key. Format changes (the highlighter's,
// the input method's pre-edit) leave the text as the session has it.
void TextPlacementEditorModel::documentEdited() {
  const auto editing = session_ ? session_->editingTextPlacement() : nullptr;
  if (!reporting_ || ending_ || !editing || editing->id != id_ || !document_) return;
  const QString text = document_->textDocument()->toPlainText();
  if (text == editing->text) return;
  // The field's cursor has moved with the edit (it has none while its whole
  // text is set: its selection is told later then).
  TypingSelection selection = session_->typingSelection().value_or(TypingSelection{});
  if (const QObject* field = document_->parent()) {
    const int start = field->property("selectionStart").toInt(), end = field->property("selectionEnd").toInt();
    if (start >= 0 && end >= 0) selection = TypingSelection{start, end};
  }
  // The highlighter formats the edited lines next; the rest is checked
  // once the document has settled.
  inEdit_ = true;
  session_->setTyping(id_, text, selection);
  inEdit_ = false;
}

void TextPlacementEditorModel::rehighlight() {
  if (!highlighter_ || !document_) return;
  if (inEdit_) {
    refreshAfterEdit_ = true;
    return;
  }
  highlighter_->refresh();
}

QPoint TextPlacementEditorModel::openingSelection() const {
  const auto b = box();
  if (!b || !session_) return {0, 0};
  const auto& s = session_->typingSelection();
  if (s && s->start >= 0 && s->end >= 0 && s->end <= b->text.size()) return {s->start, s->end};
  return {0, static_cast<int>(b->text.size())};
}

void TextPlacementEditorModel::typed(const QString& text, int selectionStart, int selectionEnd) {
  // Once typing has ended (Escape put the old text back) the field's last
  // changes while it goes are not typing.
  // Redrawing the runs (after the old text is put back) also reports the
  // field's text as changed.
  const auto editing = session_ ? session_->editingTextPlacement() : nullptr;
  if (ending_ || !editing || editing->id != id_) return;
  // The field's text property lags behind its document while an edit is
  // reported (the selection is told first): the document has the text.
  const QString current = document_ ? document_->textDocument()->toPlainText() : text;
  session_->setTyping(id_, current, TypingSelection{selectionStart, selectionEnd});
}

bool TextPlacementEditorModel::styleKey(int key) {
  if (!session_) return false;
  const RunStyle s = session_->toolbarTextStyle();
  if (key == Qt::Key_B) {
    session_->styleText(!s.bold, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  } else if (key == Qt::Key_I) {
    session_->styleText(std::nullopt, std::nullopt, std::nullopt, !s.italic, std::nullopt);
  } else if (key == Qt::Key_U) {
    session_->styleText(std::nullopt, std::nullopt, std::nullopt, std::nullopt, !s.underline);
  } else {
    return false;
  }
  return true;
}

void TextPlacementEditorModel::escape() {
  if (original_.isEmpty()) {
    done();
  } else {
    cancel();
  }
}

void TextPlacementEditorModel::done() {
  ending_ = true;
  if (session_) session_->stopPlacementTextEdit();
}

void TextPlacementEditorModel::cancel() {
  ending_ = true;
  if (session_) session_->setText(id_, original_);
  done();
}

}  // namespace folvane::app
