// Text of the session: new text boxes and typing in them, the style for new
// text and for selected characters, editing existing text in place and
// turning such an edit into a text box, adopting the document's style, and
// undo.
#include <QDebug>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "bridge/api/text.h"
#include "core/async/failure_text.h"
#include "core/document/page_image_holder.h"
#include "core/edit_session/document_locked.h"
#include "bridge/future_util.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_clamp.h"
#include "core/edit_session/session_errors.h"
#include "core/edit_session/text_area.h"
#include "core/fonts/font_names.h"

namespace folvane::app {

namespace {

// Colours under 5 % opacity become opaque black, the others only lose their transparency:
// 0x0CFF0000 (12/255, about 0.047) gives black, 0x0DFF0000 (13/255, about 0.051) gives opaque red.
QColor opaqueOrBlack(quint32 argb) {
  QColor color = QColor::fromRgba(argb);
  if (color.alphaF() < 0.05) return QColor::fromRgba(0xFF000000);
  color.setAlpha(255);
  return color;
}

// A font from a file or from the document is tied to one face, so callers that switch bold or
// italic must look up another font or fall back to asBuiltin().
bool fromFileOrDocument(const TextFont& font) { return font.file.has_value() || font.docFontKey.has_value(); }

QList<quint32> toList(const std::vector<std::uint32_t>& values) { return QList<quint32>(values.begin(), values.end()); }

QStringList toStrings(const std::vector<std::string>& values) {
  QStringList out;
  for (const std::string& v : values) out.append(fromWire(v));
  return out;
}

// The counter is shared by the whole process and starts at 1. The serial identifies a TextChange
// after the list has shifted, where an index or pointer would no longer hold.
quint64 nextChangeSerial() {
  static quint64 serial = 0;
  return ++serial;
}

}  // namespace

// --- new text boxes and typing

std::shared_ptr<TextPlacement> EditSession::addText(int page, QPointF point) {
  if (disposed_) return nullptr;
  requireEdit();
  if (!validPage(page) || !std::isfinite(point.x()) || !std::isfinite(point.y())) return nullptr;
  // The point marks the vertical middle of the first line, while rects are fractions of the page.
  // At 12 pt on a page 800 pt high the box starts 12 * 1.2 / 2 / 800 = 0.009 above the point.
  const double halfLine = newTextSize_ * 1.2 / 2 / pageSize(page).height();
  auto box = std::make_shared<TextPlacement>(page, QRectF(point.x(), point.y() - halfLine, 0.01, 0.01), QString(),
                                             newTextSize_, newTextColor_, newTextBold_, newTextItalic_,
                                             newTextFont_, newTextUnderline_);
  // A box made while adoptTask is still reading the document is flagged, so that it gets the found
  // style afterwards. Once the user has chosen a style there is nothing to wait for.
  box->adoptStyle = adoptStarted_ && !adoptDone_ && !styleChosen_;
  placements_.append(box);
  remeasure(*box);
  armed_.reset();
  selectedId_ = box->id;
  editingId_ = box->id;
  notify();
  return box;
}

// Unlike in addText, the point is the top left corner, and the new box is selected without being
// opened for typing. White space is cut from the end only; indentation at the start stays.
std::shared_ptr<TextPlacement> EditSession::pasteText(int page, QPointF point, const QString& text) {
  if (disposed_ || !canEdit()) return nullptr;
  QString clean = text;
  // The pair must be replaced before the single character, or each "\r\n" would turn into two line
  // breaks.
  clean.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  while (!clean.isEmpty() && clean.back().isSpace()) clean.chop(1);
  // Text of nothing but white space has been cut down to empty by now, so it makes no box.
  if (clean.isEmpty() || !validPage(page) || !std::isfinite(point.x()) || !std::isfinite(point.y())) return nullptr;
  auto box = std::make_shared<TextPlacement>(page, QRectF(point.x(), point.y(), 0.01, 0.01), clean, newTextSize_,
                                             newTextColor_, newTextBold_, newTextItalic_, newTextFont_,
                                             newTextUnderline_);
  placements_.append(box);
  remeasure(*box);
  // Pasted text may hold characters that the standard faces cannot show. addText has no need of
  // this, as its box starts empty.
  widenStandardFaces(*box);
  armed_.reset();
  selectedId_ = box->id;
  notify();
  return box;
}

// At most one kind of editing is open: this closes an edit of existing text, as startTextEdit
// closes this one. The selection and typing style are cleared because they belong to the box
// edited before, and styleRange would apply them to this one.
void EditSession::startPlacementTextEdit(const QString& id) {
  if (disposed_) return;
  const PlacementPtr p = placement(id);
  if (!p || p->kind() != PlacementKind::text) return;
  editingId_ = id;
  selectedId_ = id;
  textTarget_.reset();
  typingSelection_.reset();
  typingStyle_.reset();
  notify();
}

void EditSession::stopPlacementTextEdit() {
  if (disposed_) return;
  const std::optional<QString> id = editingId_;
  // Noted only when a box was really open; busyOrJustStoppedEditing measures its short delay from
  // here.
  if (id) lastEditStop_ = QDateTime::currentDateTime();
  editingId_.reset();
  typingSelection_.reset();
  typingStyle_.reset();
  const PlacementPtr p = id ? placement(*id) : nullptr;
  // A box left empty goes; there is nothing to bring back.
  if (p && p->kind() == PlacementKind::text && static_cast<TextPlacement&>(*p).text.trimmed().isEmpty()) {
    takePlacement(*id, false);
  }
  notify();
}

std::shared_ptr<TextPlacement> EditSession::editingTextPlacement() const {
  if (!editingId_) return nullptr;
  const PlacementPtr p = placement(*editingId_);
  if (!p || p->kind() != PlacementKind::text) return nullptr;
  return std::static_pointer_cast<TextPlacement>(p);
}

// The box being typed in goes before the selected one, so that a style change lands where the
// cursor is.
std::shared_ptr<TextPlacement> EditSession::textStyleTarget() const {
  if (auto box = editingTextPlacement()) return box;
  const PlacementPtr p = selected();
  if (!p || p->kind() != PlacementKind::text) return nullptr;
  return std::static_pointer_cast<TextPlacement>(p);
}

// Text for a box that is not open for typing goes through setText and its selection is dropped,
// since typingSelection_ describes only the box in editingId_.
void EditSession::setTyping(const QString& id, const QString& text, const TypingSelection& selection) {
  if (disposed_) return;
  if (editingId_ != id) {
    setText(id, text);
    return;
  }
  const auto box = editingTextPlacement();
  if (!box) return;
  // One key changes text and selection together: listeners hear of it once.
  const bool textChanged = replaceText(*box, text);
  const bool selectionChanged = typingSelection_ != selection;
  // Moving the cursor without typing drops a style chosen for the next character. When the text
  // did change, replaceText has already used that style up.
  if (!textChanged && selectionChanged) typingStyle_.reset();
  if (textChanged || selectionChanged) {
    typingSelection_ = selection;
    notify();
  }
}

void EditSession::setText(const QString& id, const QString& text) {
  if (disposed_) return;
  const PlacementPtr p = placement(id);
  if (!p || p->kind() != PlacementKind::text) return;
  if (replaceText(static_cast<TextPlacement&>(*p), text)) notify();
}

// Tells whether the text changed and leaves notify() to the caller, which lets setTyping report
// text and selection in one go.
bool EditSession::replaceText(TextPlacement& box, const QString& text) {
  if (box.text == text) return false;
  const bool typing = editingId_ == box.id;
  box.replaceText(text, typing ? typingStyle_ : std::nullopt);
  // The typing style serves one change. After that, toolbarTextStyle and styleTextTask read the
  // style from the character before the cursor.
  if (typing) typingStyle_.reset();
  remeasure(box);
  widenStandardFaces(box);
  return true;
}

bool EditSession::busyOrJustStoppedEditing() const {
  if (textTarget_ || editingId_) return true;
  // Stopped at 1000 ms, this still answers true at 1399 ms and false from 1400 ms on.
  return lastEditStop_ && lastEditStop_->msecsTo(QDateTime::currentDateTime()) < 400;
}

// --- text style

RunStyle EditSession::nextTextStyle() const {
  RunStyle style;
  style.font = newTextFont_;
  style.bold = newTextBold_;
  style.italic = newTextItalic_;
  style.underline = newTextUnderline_;
  style.color = newTextColor_;
  return style;
}

// No value means the whole box, two equal ends mean a cursor, and otherwise the range runs from
// the first up to but not including the second. In a text of 5 characters, 4 to 2 gives (2, 4), 5
// to 9 gives the cursor (5, 5), and 0 to 9 gives no value.
std::optional<std::pair<int, int>> EditSession::styleRange(const TextPlacement& box) const {
  if (editingId_ != box.id || !typingSelection_ || box.text.isEmpty()) return std::nullopt;
  if (typingSelection_->start < 0 || typingSelection_->end < 0) return std::nullopt;
  const int length = static_cast<int>(box.text.size());
  int start = std::min(typingSelection_->start, length);
  int end = std::min(typingSelection_->end, length);
  if (start > end) std::swap(start, end);
  // Selecting everything counts as styling the box itself, so that styleBox changes its base style
  // along with the characters.
  if (start == 0 && end == length) return std::nullopt;
  return std::make_pair(start, end);
}

// Looks in order at the existing text being edited, the box being typed in or selected, and the
// defaults for new text.
RunStyle EditSession::toolbarTextStyle() const {
  if (textTarget_) {
    const PdfTextItem& item = textTarget_->block.first;
    RunStyle style;
    style.font.family = fromWire(item.family);
    style.font.displayFamily = style.font.family;
    style.bold = item.bold;
    style.italic = item.italic;
    style.color = opaqueOrBlack(item.color);
    return style;
  }
  const auto target = textStyleTarget();
  if (!target) return nextTextStyle();
  const auto range = styleRange(*target);
  if (range && range->first == range->second) {
    if (typingStyle_) return *typingStyle_;
    // A cursor takes the style of the character before it; at position 0 there is none, so the
    // first character is used.
    return target->styleOfChar(std::max(0, range->first - 1));
  }
  QList<RunStyle> styles = target->charStyles();
  if (range) styles = styles.mid(range->first, range->second - range->first);
  if (styles.isEmpty()) return target->baseStyle();
  // Font and colour come from the first character. Bold, italic and underline are shown as on only
  // when all the characters have them: one bold and one regular character give bold off.
  RunStyle out = styles.first();
  for (const RunStyle& s : styles) {
    out.bold = out.bold && s.bold;
    out.italic = out.italic && s.italic;
    out.underline = out.underline && s.underline;
  }
  return out;
}

// Changes the defaults for new text even when the id names no text box; the box, if there is one,
// gets the same values.
void EditSession::setTextStyle(const QString& id, std::optional<double> sizePt, std::optional<QColor> color,
                               std::optional<bool> bold) {
  if (disposed_) return;
  // From here on adoptTask leaves the defaults alone, also when it is already running.
  styleChosen_ = true;
  const PlacementPtr p = placement(id);
  TextPlacement* box = p && p->kind() == PlacementKind::text ? static_cast<TextPlacement*>(p.get()) : nullptr;
  // Must come before newTextBold_ is set below, because it compares the old value with the new
  // one. The same goes for boxFont and box->bold.
  if (bold && *bold != newTextBold_ && fromFileOrDocument(newTextFont_)) newTextFont_ = newTextFont_.asBuiltin();
  std::optional<TextFont> boxFont;
  if (box && bold && *bold != box->bold && fromFileOrDocument(box->font)) boxFont = box->font.asBuiltin();
  std::optional<double> size;
  if (sizePt) size = clampValue(*sizePt, 4, 144);
  if (size) newTextSize_ = *size;
  if (color) newTextColor_ = *color;
  if (bold) newTextBold_ = *bold;
  if (box) {
    if (size) box->sizePt = *size;
    if (color) box->color = *color;
    if (bold) box->bold = *bold;
    if (boxFont) box->font = *boxFont;
    // Characters with styles of their own do not follow the box's fields, so colour and weight are
    // set on each of them too. The other properties of each character stay.
    if (box->mixed() && (color || bold)) {
      QList<RunStyle> styles = box->charStyles();
      for (RunStyle& s : styles) {
        if (color) s.color = *color;
        if (bold) {
          if (*bold != s.bold && fromFileOrDocument(s.font)) s.font = s.font.asBuiltin();
          s.bold = *bold;
        }
      }
      box->setCharStyles(styles);
    }
    box->adoptStyle = false;
    remeasure(*box);
    widenStandardFaces(*box);
  }
  notify();
}

QFuture<bool> EditSession::styleText(std::optional<bool> bold, std::optional<QColor> color,
                                     std::optional<QString> family, std::optional<bool> italic,
                                     std::optional<bool> underline) {
  return styleTextTask(bold, color, std::move(family), italic, underline);
}

// Works in two phases: first a new style is found for each distinct style involved, then the
// styles are applied. The answer is false when a newly requested family has no font; no style has
// been changed by then.
Async<bool> EditSession::styleTextTask(std::optional<bool> bold, std::optional<QColor> color,
                                       std::optional<QString> family, std::optional<bool> italic,
                                       std::optional<bool> underline) {
  // Text that is part of the page is first turned into a text box, which is then the one being
  // edited and so the target below. If that fails, its exception ends this call.
  if (textTarget_) co_await convertEditingText();
  styleChosen_ = true;
  const std::shared_ptr<TextPlacement> target = textStyleTarget();
  const auto range = target ? styleRange(*target) : std::nullopt;
  const bool cursor = range && range->first == range->second;

  QList<RunStyle> collected;
  // The defaults for new text follow unless a cursor or part of a text is being styled; so styling
  // a whole box also sets what the next box looks like.
  if (!target || !range) collected.append(nextTextStyle());
  if (target && !range) {
    collected.append(target->baseStyle());
    collected.append(target->charStyles());
  } else if (cursor) {
    collected.append(typingStyle_ ? *typingStyle_ : target->styleOfChar(std::max(0, range->first - 1)));
  } else if (range) {
    collected.append(target->charStyles().mid(range->first, range->second - range->first));
  }

  // Maps each old style to its new one, so a style shared by many characters is worked out once.
  // The lookups are kept by family, bold and italic as well, for example "Serif|1|0", because
  // styles that differ only in colour need the same font.
  QHash<RunStyle, RunStyle> restyled;
  QHash<QString, std::optional<TextFont>> lookups;
  for (const RunStyle& style : collected) {
    if (restyled.contains(style)) continue;
    const bool newBold = bold.value_or(style.bold);
    const bool newItalic = italic.value_or(style.italic);
    std::optional<TextFont> font;
    const bool faceChanges = newBold != style.bold || newItalic != style.italic;
    // A standard font that only changes weight or slant needs no lookup: font stays without a
    // value and just the flags change.
    if (family || (fromFileOrDocument(style.font) && faceChanges)) {
      const QString wanted = family.value_or(style.font.family);
      const QString key = wanted + u'|' + (newBold ? u'1' : u'0') + u'|' + (newItalic ? u'1' : u'0');
      if (!lookups.contains(key)) {
        const std::optional<TextFont> found = co_await services_.textFontLookup(wanted, newBold, newItalic);
        lookups.insert(key, found);
      }
      font = lookups.value(key);
      if (!font) {
        // Only a family that differs from the style's own is refused. When the same family merely
        // lacks the wanted bold or italic face, the text falls back to a built-in font.
        if (wanted != style.font.family) co_return false;
        font = style.font.asBuiltin();
      }
    }
    restyled.insert(style, style.copyWith(newBold, newItalic, color, font, underline));
  }

  if (!target || !range) {
    // The defaults are read again after the waits. If they changed meanwhile, the map does not
    // know them and they stay as they are.
    const RunStyle next = restyled.value(nextTextStyle(), nextTextStyle());
    newTextFont_ = next.font;
    newTextBold_ = next.bold;
    newTextItalic_ = next.italic;
    newTextUnderline_ = next.underline;
    newTextColor_ = next.color;
  }
  // During the lookups the box may have been removed or written into the document; it is then left
  // untouched.
  const bool stillPending = target && std::any_of(placements_.begin(), placements_.end(),
                                                   [&target](const PlacementPtr& p) { return p == target; });
  if (stillPending) {
    if (cursor) {
      // With only a cursor no existing character changes. The style is kept in typingStyle_, and
      // replaceText gives it to what is typed next.
      const RunStyle before = typingStyle_ ? *typingStyle_ : target->styleOfChar(std::max(0, range->first - 1));
      typingStyle_ = restyled.value(before, before);
      notify();
      co_return true;
    }
    styleBox(*target, range, restyled);
  }
  notify();
  co_return true;
}

void EditSession::styleBox(TextPlacement& box, const std::optional<std::pair<int, int>>& range,
                           const QHash<RunStyle, RunStyle>& restyled) {
  const RunStyle base = box.baseStyle();
  if (!box.text.isEmpty()) {
    QList<RunStyle> styles = box.charStyles();
    const int from = range ? range->first : 0;
    const int to = range ? range->second : static_cast<int>(styles.size());
    // The range dates from before the font lookups, so the text may have become shorter; hence the
    // second bound. A character whose style is not in the map keeps it.
    for (int i = from; i < to && i < styles.size(); ++i) styles[i] = restyled.value(styles[i], styles[i]);
    if (!range) box.applyBase(restyled.value(base, base));
    box.setCharStyles(styles);
  } else {
    box.applyBase(restyled.value(base, base));
  }
  box.adoptStyle = false;
  remeasure(box);
  widenStandardFaces(box);
}

namespace {

// A standard face: written as one of the standard PDF fonts.
bool standardFace(const TextFont& font) { return !fromFileOrDocument(font); }

// The text of the box in each standard face that cannot show all of it.
QHash<RunStyle, QString> unshownStandardText(const TextPlacement& box) {
  // Characters are gathered per style over the whole box, also when other styles lie between them.
  // An entry that remains holds all the text in that style, not just the characters that cannot be
  // shown.
  QHash<RunStyle, QString> texts;
  const QList<RunStyle> styles = box.charStyles();
  for (qsizetype i = 0; i < styles.size() && i < box.text.size(); ++i) {
    if (standardFace(styles[i].font)) texts[styles[i]] += box.text[i];
  }
  for (auto it = texts.begin(); it != texts.end();) {
    it = fonts::standardFaceShows(it.value()) ? texts.erase(it) : std::next(it);
  }
  return texts;
}

}  // namespace

// One search runs per box at a time. A call during a search only sets the flag in widening_, and
// widenTask starts another round when it is done. Without this, each key typed would start a
// search of its own.
void EditSession::widenStandardFaces(const TextPlacement& box) {
  if (disposed_ || !services_.wideFontLookup || unshownStandardText(box).isEmpty()) return;
  if (widening_.contains(box.id)) {
    widening_[box.id] = true;
    return;
  }
  // The entry must be there before the task is started, since the task reads and removes it. The
  // value false means that no further round has been asked for.
  widening_.insert(box.id, false);
  widenTask(box.id);
}

// Takes the id by value and looks the box up again after the waits, because the box may be gone by
// then. The loop runs over its own copy of styles and text, so typing during a search does not
// disturb it.
Async<void> EditSession::widenTask(QString id) {
  const auto boxNow = [this, &id]() -> TextPlacement* {
    const PlacementPtr p = disposed_ ? nullptr : placement(id);
    return p && p->kind() == PlacementKind::text ? static_cast<TextPlacement*>(p.get()) : nullptr;
  };
  QHash<RunStyle, RunStyle> restyled;
  if (const TextPlacement* box = boxNow()) {
    const QHash<RunStyle, QString> unshown = unshownStandardText(*box);
    for (auto it = unshown.cbegin(); it != unshown.cend(); ++it) {
      const RunStyle style = it.key();
      std::optional<TextFont> wide;
      try {
        wide = co_await services_.wideFontLookup(it.value(), style.font.builtin.value_or(QString()), style.bold,
                                                 style.italic);
      } catch (...) {
        // A failed search leaves that one style as it is; the other styles are still looked up.
        qDebug().noquote() << QStringLiteral("lettertype zoeken mislukt: ") + failureText(std::current_exception());
      }
      if (wide) restyled.insert(style, style.copyWith(std::nullopt, std::nullopt, std::nullopt, *wide, std::nullopt));
    }
  }
  TextPlacement* box = boxNow();
  const bool again = widening_.value(id, false);
  // Removed before the possible new round at the end, or widenStandardFaces would take this
  // finished search for a running one and only set the flag.
  widening_.remove(id);
  if (!box) co_return;
  if (!restyled.isEmpty()) {
    QList<RunStyle> styles = box->charStyles();
    bool changed = false;
    for (RunStyle& s : styles) {
      // Only characters that still have the style that was looked up are changed; those restyled
      // during the search keep their new style.
      if (!restyled.contains(s)) continue;
      s = restyled.value(s);
      changed = true;
    }
    if (typingStyle_ && restyled.contains(*typingStyle_)) typingStyle_ = restyled.value(*typingStyle_);
    if (changed) {
      box->setCharStyles(styles);
      remeasure(*box);
      notify();
    }
  }
  if (again) widenStandardFaces(*box);
}

// --- editing existing text in place

void EditSession::startTextEdit(int page, const PdfTextBlock& block) {
  if (disposed_ || !canEdit()) return;
  // Text typed into an earlier block must not be left here, as convertTask would put it in the box
  // made from this one.
  existingTyping_.reset();
  textTarget_ = TextTarget{page, block};
  editingId_.reset();
  selectedId_.reset();
  armed_.reset();
  notify();
}

void EditSession::stopTextEdit() {
  if (disposed_ || !textTarget_) return;
  lastEditStop_ = QDateTime::currentDateTime();
  textTarget_.reset();
  notify();
}

void EditSession::setExistingTyping(const QString& text, const TypingSelection& selection) {
  // Keeps what has been typed but not yet written, so that convertTask can carry text and
  // selection over into a text box. Nobody is notified, since nothing shown depends on it here.
  if (textTarget_) existingTyping_ = std::make_pair(selection, text);
}

bool EditSession::isReplaced(int page, const PdfTextBlock& block) const {
  // Compares page and lines rather than object numbers, which an edit on the page can change.
  const QStringList lines = toStrings(block.lines);
  return std::any_of(placements_.begin(), placements_.end(), [&](const PlacementPtr& p) {
    if (p->page != page || p->kind() != PlacementKind::text) return false;
    const auto& replaces = static_cast<const TextPlacement&>(*p).replaces;
    return replaces && replaces->lines == lines;
  });
}

QFuture<PdfBlockEditResult> EditSession::editText(int page, const PdfTextBlock& block, const QString& text,
                                                  const std::optional<PdfFallbackFont>& fallback) {
  return editTextTask(page, block, text, fallback);
}

Async<PdfBlockEditResult> EditSession::editTextTask(int page, PdfTextBlock block, QString text,
                                                    std::optional<PdfFallbackFont> fallback) {
  requireEditableDocument();
  // The block may have been read before an earlier edit renumbered the
  // page's objects (the layer still shows it until the page is read again):
  // the edit goes to that block as the page holds it now, never to the
  // objects that now have its former numbers.
  const std::optional<PdfTextBlock> current = refindTextBlock(co_await textBlocks(page), block);
  if (!current) throw SessionStateError(QStringLiteral("de tekst is intussen gewijzigd"));
  block = *current;
  const bool multiLine = block.lines.size() > 1;
  PdfBlockEditResult result;
  try {
    result = co_await api::pdfEditTextBlock(doc_->handle(), static_cast<quint32>(page), toList(block.objects), text,
                                            fallback, multiLine);
  } catch (...) {
    const QString reason = failureText(std::current_exception());
    // A font that lacks characters is recognised by this marker in the failure text. It becomes an
    // exception that carries the original font's traits, the text and a built-in substitute; other
    // failures go on unchanged.
    if (!reason.contains(QStringLiteral("MISSING_GLYPHS:"))) throw;
    const PdfTextItem& item = block.first;
    throw MissingFontException(fromWire(item.baseFont), fromWire(item.family), item.bold, item.italic, item.embedded,
                               item.subset, text, fonts::builtinForFont(fromWire(item.family), fromWire(item.baseFont),
                                                                                 {item.serif, item.fixedPitch}));
  }
  TextChange change;
  change.page = page;
  // Objects and lines are those after the edit, used to find the text again; oldText and layout
  // are those from before it, used to put it back.
  change.objectIds = toList(result.objects);
  change.texts = toStrings(result.lines);
  change.oldText = toStrings(block.lines).join(u'\n');
  change.item = block.first;
  change.layout = result.previous;
  change.fallback = fallback;
  change.at = QDateTime::currentDateTime();
  change.serial = nextChangeSerial();
  textChanges_.append(change);
  afterTextChange(page, block, text, multiLine, fallback);
  recordEditArea(page, change.serial);
  co_return result;
}

// Fills in the area afterwards, without holding up the edit. The change is found by its serial,
// since it may have moved in the list or been undone; then nothing matches. If reading fails, the
// change just keeps no area.
void EditSession::recordEditArea(int page, quint64 serial) {
  QPointer<EditSession> self(this);
  textItems(page).then(this, [self, serial](const QList<PdfTextItem>& items) {
    if (!self) return;
    for (TextChange& change : self->textChanges_) {
      if (change.serial == serial) change.area = areaOfObjects(items, change.objectIds);
    }
  }).onFailed(this, [] {});
}

void EditSession::afterTextChange(int page, const std::optional<PdfTextBlock>& block, const QString& text,
                                  bool multiLine, const std::optional<PdfFallbackFont>& fallback) {
  markCommitted();
  forgetText(page);
  textTarget_.reset();
  // Without a block, as when a revert failed or had nothing to write, no text is held ready to
  // show in place of the page's outdated image.
  if (block) {
    pendingTexts_[page].append(PendingText{block->first, text, multiLine, fallback});
    clearPendingWhenRendered(page);
  }
  // Comes after the watch has been set up, so that the new image this leads to is not missed.
  if (doc_) doc_->invalidatePage(page);
  notify();
}

// The pending texts of the page go at the first of two events: an up-to-date image has arrived, or
// 8 seconds have passed.
void EditSession::clearPendingWhenRendered(int page) {
  if (!doc_) return;
  PageRenderer* renderer = doc_->pages();
  PageImageHolder* holder = renderer ? renderer->listen(page) : nullptr;
  auto* watch = new QObject(this);
  // Both callbacks hold a copy of finish, so they share this flag. It is needed because
  // deleteLater() does not remove watch at once, and finish could run a second time before that.
  auto done = std::make_shared<bool>(false);
  const auto finish = [this, page, watch, done] {
    if (*done) return;
    *done = true;
    watch->deleteLater();
    if (pendingTexts_.remove(page) > 0) notify();
  };
  if (holder) {
    QObject::connect(holder, &PageImageHolder::imageChanged, watch, [renderer, page, finish] {
      // The holder may also report an image from before the edit; clearing then would briefly show
      // the old text again.
      if (renderer->isCurrent(page)) finish();
    });
  }
  // Covers a page that has no holder or is not drawn for a while. As watch is the context, the
  // timer ends with it.
  QTimer::singleShot(8000, watch, finish);
}

QFuture<std::shared_ptr<TextPlacement>> EditSession::convertEditingText() { return convertTask(); }

// The edit state is changed only after the last wait, so a failure before that leaves the existing
// text open for editing with what was typed.
Async<std::shared_ptr<TextPlacement>> EditSession::convertTask() {
  if (!textTarget_ || !doc_) throw SessionStateError(QStringLiteral("er wordt geen tekst bewerkt"));
  const TextTarget target = *textTarget_;
  const PdfTextItem item = target.block.first;
  const QList<quint32> objects = toList(target.block.objects);
  PdfBlockPlacement placed;
  try {
    placed = co_await api::pdfTextBlockPlacement(doc_->handle(), static_cast<quint32>(target.page), objects);
  } catch (...) {
    const QString reason = failureText(std::current_exception());
    if (reason.contains(QStringLiteral("ROTATED"))) {
      throw SessionStateError(QStringLiteral("Gedraaide tekst kan nog niet opgemaakt worden"));
    }
    throw SessionStateError(QStringLiteral("Deze tekst kan niet opgemaakt worden"));
  }
  const TextFont font = co_await services_.documentFontLookup(item);
  const QList<PdfTextItem> items = co_await textItems(target.page);
  // The user may have stopped, or opened another block, during the waits. The answers belong to
  // the block copied at the start and must not be used for another.
  if (!textTarget_ || textTarget_->page != target.page || textTarget_->block.objects != target.block.objects) {
    throw SessionStateError(QStringLiteral("de tekst wordt niet meer bewerkt"));
  }
  QHash<quint32, QString> textOf;
  for (const PdfTextItem& i : items) textOf.insert(i.index, fromWire(i.text));

  const double size = placed.fontSize > 0 ? placed.fontSize : item.size;
  // What was typed goes before what the page holds, so that an edit under way is not lost.
  QString text = existingTyping_ ? existingTyping_->second : fromWire(item.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = toStrings(target.block.lines);
  auto box = std::make_shared<TextPlacement>(target.page, QRectF(item.rect.x, item.rect.y, 0.01, 0.01), text, size,
                                             opaqueOrBlack(item.color), item.bold, item.italic, font);
  // Spacing as a multiple of the font size, kept between 0.8 and 3: a line height of 18 pt at 12
  // pt gives 1.5, while 48 pt gives 4 and is cut to 3.
  box->lineFactor = clampValue(size > 0 ? placed.lineHeight / size : 1.2, 0.8, 3.0);
  // Only a block of several lines gets a width to wrap at. The extra point keeps a line that
  // exactly filled the block from breaking.
  if (lines.size() >= 2) box->wrapWidthPt = placed.width + 1;
  ReplacedText replaced;
  // Object numbers and texts are appended in pairs, so the same index in both lists means the same
  // object. An object that was not read gets an empty text.
  for (quint32 object : objects) {
    replaced.objectIds.append(static_cast<int>(object));
    replaced.texts.append(textOf.value(object));
  }
  replaced.lines = lines;
  // Widened by 0.002 of the page on each side, which is 1.6 pt on a height of 800 pt: an edge at
  // 0.1 moves to 0.098.
  replaced.rect = QRectF(item.rect.x, item.rect.y, item.rect.w, item.rect.h).adjusted(-0.002, -0.002, 0.002, 0.002);
  replaced.area = areaOfObjects(items, objects);
  box->replaces = replaced;

  const TextMeasure measure = box->measured();
  const QSizeF pagePt = pageSize(target.page);
  double left = item.rect.x;
  if (!placed.lefts.empty()) left = *std::min_element(placed.lefts.begin(), placed.lefts.end());
  double top = item.rect.y;
  // Puts the first baseline of the box on that of the original text. A baseline at 0.5, lying 10
  // pt below the top of the box on a page 800 pt high, gives a top of 0.5 - 0.0125 = 0.4875.
  if (!placed.baselines.empty()) top = placed.baselines.front() - measure.baseline / pagePt.height();
  box->rect = QRectF(left, top, measure.size.width() / pagePt.width(), measure.size.height() / pagePt.height());

  const std::optional<TypingSelection> selection =
      existingTyping_ ? std::optional<TypingSelection>(existingTyping_->first) : std::nullopt;
  placements_.append(box);
  textTarget_.reset();
  existingTyping_.reset();
  selectedId_ = box->id;
  editingId_ = box->id;
  const int length = static_cast<int>(text.size());
  // The end position itself is allowed, for a cursor after the last character. A selection beyond
  // the text, which may have become shorter when "\r\n" was replaced, is dropped.
  const auto inside = [length](int v) { return v >= 0 && v <= length; };
  typingSelection_.reset();
  if (selection && inside(selection->start) && inside(selection->end)) typingSelection_ = selection;
  typingStyle_.reset();
  notify();
  co_return box;
}

// --- adopting the document's text style

QFuture<void> EditSession::adoptDocumentTextStyle(DocumentFontLookup documentFont) {
  // Runs at most once per session, and not at all when the user has already chosen a style.
  if (disposed_ || adoptStarted_ || styleChosen_) return finishedFuture();
  return adoptTask(std::move(documentFont));
}

Async<void> EditSession::adoptTask(DocumentFontLookup documentFont) {
  adoptStarted_ = true;
  QList<PdfTextItem> items;
  // Reads at most the first five pages: 5 of 12, or 3 of 3. A page that cannot be read is logged
  // and passed over.
  const int pages = std::min(5, pageCount());
  for (int page = 0; page < pages; ++page) {
    std::exception_ptr failure;
    try {
      const QList<PdfTextItem> onPage = co_await textItems(page);
      items.append(onPage);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) qDebug().noquote() << QStringLiteral("tekst uitlezen voor opmaak mislukt: ") + failureText(failure);
  }
  const std::optional<DocumentTextStyle> style = DocumentTextStyle::dominant(items);
  if (!style || styleChosen_) co_return;
  std::optional<TextFont> font;
  std::exception_ptr failure;
  try {
    font = co_await documentFont(style->item);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    qDebug().noquote() << QStringLiteral("lettertype van het document niet bruikbaar: ") + failureText(failure);
    co_return;
  }
  // Checked again because the user may have chosen a style while the font was being fetched; that
  // choice wins.
  if (styleChosen_ || !font) co_return;
  newTextFont_ = font->forNewText();
  newTextSize_ = clampValue(style->size, 4, 144);
  newTextBold_ = style->item.bold;
  newTextItalic_ = style->item.italic;
  const QColor color = QColor::fromRgba(style->item.color);
  // Takes only colours that are more than half opaque and not too light: mid grey adds up to about
  // 1.5 and is used, white to 3 and is not. Otherwise the current colour stays, while font and
  // size are still adopted.
  if (color.alphaF() > 0.5 && color.redF() + color.greenF() + color.blueF() < 2.4) {
    QColor opaque = color;
    opaque.setAlpha(255);
    newTextColor_ = opaque;
  }
  for (const PlacementPtr& p : placements_) {
    if (p->kind() != PlacementKind::text) continue;
    auto& box = static_cast<TextPlacement&>(*p);
    // Only boxes made during the adoption and not styled since are changed.
    if (!box.adoptStyle) continue;
    box.font = newTextFont_;
    box.sizePt = newTextSize_;
    box.bold = newTextBold_;
    box.italic = newTextItalic_;
    box.color = newTextColor_;
    box.adoptStyle = false;
    remeasure(box);
  }
  adoptDone_ = true;
  notify();
}

// --- undo

QFuture<void> EditSession::undo() {
  if (disposed_) return finishedFuture();
  return undoTask();
}

// Undoes the latest step among the redaction marks, the text edits and the placements. The
// comparisons are strict, so at equal times a placement goes before a text edit, and a text edit
// before a mark.
Async<void> EditSession::undoTask() {
  const RedactionMark* mark = redactions_.isEmpty() ? nullptr : &redactions_.last();
  const TextChange* edit = textChanges_.isEmpty() ? nullptr : &textChanges_.last();
  const PlacementPtr last = placements_.isEmpty() ? nullptr : placements_.last();
  dropStaleSteps();
  // The placements' side: the newest of the last one added and the last
  // removal, move or resize (which, at the same moment, came after it).
  std::optional<QDateTime> placementAt;
  if (last) placementAt = last->createdAt;
  // A step at the same moment as the last box was added goes first: undoing the box before its
  // move would leave a step for a box that is gone.
  const bool stepFirst =
      !placementSteps_.isEmpty() && (!last || placementSteps_.last().at >= last->createdAt);
  if (stepFirst) placementAt = placementSteps_.last().at;
  if (mark && (!edit || mark->createdAt > edit->at) && (!placementAt || mark->createdAt > *placementAt)) {
    removeRedaction(mark->id);
    co_return;
  }
  if (edit && (!placementAt || edit->at > *placementAt)) {
    // Copied because revertTextChange removes the entry from the list that edit points into.
    const TextChange change = *edit;
    co_await revertTextChange(change);
    co_return;
  }
  if (stepFirst) {
    undoPlacementStep();
    notify();
  } else if (last) {
    takePlacement(last->id, false);
    notify();
  }
}

Async<void> EditSession::revertTextChange(TextChange change) {
  // Taken off at once, so that a second undo during this one goes to the
  // step before; put back where it was when the revert fails.
  const auto at = std::find_if(textChanges_.cbegin(), textChanges_.cend(),
                               [&change](const TextChange& c) { return c.serial == change.serial; });
  // Must be taken before the removal, as it is where the change returns if the revert fails.
  const qsizetype position = at - textChanges_.cbegin();
  textChanges_.removeIf([&change](const TextChange& c) { return c.serial == change.serial; });
  std::optional<PdfTextBlock> block;
  std::exception_ptr failure;
  try {
    if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
    const QList<PdfTextItem> items = co_await textItems(change.page);
    const auto indices = refindTextObjects(items, change.objectIds, change.texts, change.area);
    if (!indices) throw SessionStateError(QStringLiteral("tekstobjecten niet meer gevonden"));
    // No value means the objects were not found and is a failure. An empty list is not: nothing is
    // written, and the step still counts as undone.
    if (!indices->isEmpty()) {
      const PdfBlockEditResult result =
          co_await api::pdfEditTextBlock(doc_->handle(), static_cast<quint32>(change.page), *indices,
                                         change.oldText, change.fallback, false, change.layout);
      PdfTextBlock restored;
      restored.first = change.item;
      restored.objects = result.objects;
      restored.lines = result.lines;
      block = restored;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The change returns to its old position at most at the end of the list, because the list may
    // have become shorter during the waits.
    qDebug().noquote() << QStringLiteral("tekst terugzetten mislukt: ") + failureText(failure);
    // The document holds the edit still: its step stays, to be tried again
    // or saved as it is.
    if (!disposed_) textChanges_.insert(std::min(position, textChanges_.size()), change);
  }
  // Also runs after a failure. The block is then empty, so no pending text appears, but the page's
  // text is forgotten and its image renewed either way.
  afterTextChange(change.page, block, change.oldText, false, change.fallback);
  if (failure) throw SessionStateError(QStringLiteral("Tekst terugzetten mislukt: ") + failureText(failure));
}

}  // namespace folvane::app
