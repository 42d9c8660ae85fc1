/*
 * Feeds a text toolbar from an edit session and sends the user's choices back to it. The style and
 * size getters ask the session on each call and keep no copy, so the session's changed signal,
 * passed on as this object's own, is what makes bound views read again. Font, bold, italic,
 * underline and colour go through restyle, sizes through resize; both are coroutines that may
 * finish after their caller has returned, and both turn exceptions into notices. The family list
 * is separate state, requested at most once.
 */
#include "core/text_editing/text_style_bar_model.h"

#include <cmath>

#include "core/async/failure_text.h"
#include "core/fonts/font_service.h"
#include "core/fonts/loaded_faces.h"
#include "core/text_editing/text_layer_rules.h"

namespace folvane::app {

TextStyleBarModel::TextStyleBarModel(QObject* parent) : QObject(parent) {}

void TextStyleBarModel::setSession(EditSession* session) {
  if (session_ == session) return;
  // Without this the old session's changes would go on refreshing a bar that no longer shows it.
  if (session_) disconnect(session_, nullptr, this, nullptr);
  session_ = session;
  if (session_) connect(session_, &EditSession::changed, this, &TextStyleBarModel::changed);
  emit changed();
}

RunStyle TextStyleBarModel::style() const {
  // A disposed session counts as no session here: the bar falls back to a default style in
  // Helvetica.
  if (!session_ || session_->disposed()) {
    RunStyle plain;
    plain.font = TextFont::helvetica();
    return plain;
  }
  return session_->toolbarTextStyle();
}

QString TextStyleBarModel::family() const { return style().font.family; }

QString TextStyleBarModel::drawingFamily() const {
  const TextFont font = style().font;
  if (font.family == QStringLiteral("Helvetica")) return QStringLiteral("Arial");
  return fonts::drawingFamily(font.displayFamily.isEmpty() ? font.family : font.displayFamily);
}

double TextStyleBarModel::size() const {
  if (!session_) return 12;
  // The inline edit wins over a targeted box, and the box over the size for new text. For an edit,
  // the first block's size stands for the whole text.
  if (const auto& target = session_->textTarget()) return text_layer::halfPoint(target->block.first.size);
  if (const auto box = session_->textStyleTarget()) return box->sizePt;
  return session_->newTextSize();
}

QString TextStyleBarModel::sizeText() const { return text_layer::sizeText(size()); }

bool TextStyleBarModel::colorOutlined() const {
  const QColor c = color();
  // Undoes the sRGB gamma, so that the weighted sum is the relative luminance. White gives 1.0 and
  // gets an outline; the grey 5F6368 gives about 0.12 and does not.
  const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double luminance = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  return luminance > 0.9;
}

bool TextStyleBarModel::showHint() const {
  return !session_ || (!session_->textTarget() && !session_->textStyleTarget());
}

QVariantList TextStyleBarModel::sizePresets() {
  return {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 72};
}

QVariantList TextStyleBarModel::colors() {
  static const std::pair<QRgb, const char*> table[] = {
      {0xFF000000, "Zwart"}, {0xFF5F6368, "Grijs"},  {0xFF1F4FD1, "Blauw"}, {0xFF0B7A75, "Petrol"}, {0xFF1E8E3E, "Groen"},
      {0xFFD03A3A, "Rood"},  {0xFFE8710A, "Oranje"}, {0xFF8E24AA, "Paars"}, {0xFFFFFFFF, "Wit"},
  };
  QVariantList list;
  for (const auto& [rgb, name] : table) {
    list.append(QVariantMap{{QStringLiteral("color"), QColor::fromRgba(rgb)}, {QStringLiteral("name"), QString::fromUtf8(name)}});
  }
  return list;
}

void TextStyleBarModel::loadFamilies() {
  if (familiesAsked_) return;
  // Set before the request starts, so a second call during loading asks nothing. It stays set
  // after a failure too.
  familiesAsked_ = true;
  loadTask();
}

Async<void> TextStyleBarModel::loadTask() {
  try {
    const QStringList families = co_await FontService::instance().availableTextFamilies();
    if (!families.isEmpty()) {
      families_ = families;
      emit familiesChanged();
    }
  } catch (...) {
    // The list stays "Helvetica".
  }
}

void TextStyleBarModel::chooseFamily(const QString& family) {
  restyle(family, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}
// Each toggle asks for the opposite of the value shown now and leaves the other choices empty.
void TextStyleBarModel::toggleBold() { restyle(std::nullopt, !bold(), std::nullopt, std::nullopt, std::nullopt); }
void TextStyleBarModel::toggleItalic() { restyle(std::nullopt, std::nullopt, !italic(), std::nullopt, std::nullopt); }
void TextStyleBarModel::toggleUnderline() {
  restyle(std::nullopt, std::nullopt, std::nullopt, !underline(), std::nullopt);
}
void TextStyleBarModel::chooseColor(const QColor& color) {
  restyle(std::nullopt, std::nullopt, std::nullopt, std::nullopt, color);
}

Async<void> TextStyleBarModel::restyle(std::optional<QString> family, std::optional<bool> bold,
                                       std::optional<bool> italic, std::optional<bool> underline,
                                       std::optional<QColor> color) {
  if (!session_) co_return;
  try {
    // styleText takes its arguments in another order than restyle. Swapping two of the optional
    // bools would still compile, so check the positions when changing either list.
    const bool done = co_await session_->styleText(bold, color, family, italic, underline);
    // A false result is only reported when a family was asked for; for other choices it passes
    // silently.
    if (!done && family) {
      emit notice(QStringLiteral("Lettertype ") + *family + QStringLiteral(" staat niet op deze computer"));
    }
  } catch (...) {
    emit notice(failureText(std::current_exception()));
  }
}

void TextStyleBarModel::chooseSize(double size) { resize(size); }

bool TextStyleBarModel::submitSizeText(const QString& text) {
  const auto asked = text_layer::submittedSize(text, size());
  if (!asked) {
    emit changed();  // the field shows the current size again
    return false;
  }
  chooseSize(*asked);
  return true;
}

Async<void> TextStyleBarModel::resize(double size) {
  if (!session_) co_return;
  try {
    if (session_->textTarget()) {
      // Text under inline edit is first turned into a placed box, because the size is set by box
      // id. Without a box nothing is resized.
      const std::shared_ptr<TextPlacement> box = co_await session_->convertEditingText();
      if (box) session_->setTextStyle(box->id, size, std::nullopt, std::nullopt);
    } else {
      const auto target = session_->textStyleTarget();
      session_->setTextStyle(target ? target->id : QString(), size, std::nullopt, std::nullopt);
    }
  } catch (...) {
    emit notice(failureText(std::current_exception()));
  }
}

}  // namespace folvane::app
