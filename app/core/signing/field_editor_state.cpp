/*
 * Edits a private copy of placed signing fields and derives what a view shows from it: boxes, tile
 * summaries, labels and a hint. A field names its signer by an opaque row pointer, which indexOf
 * turns back into a list index that picks the name and colour. Editing methods check their
 * arguments, change the lists and then call touch(), the one place that emits changed. The
 * selection is an index into fields_, so code that removes fields must correct it as well. done()
 * either emits accepted, after which fields() is the result, or leaves an error text naming the
 * signers who still lack a signature.
 */
#include "core/signing/field_editor_state.h"

#include <QSet>
#include <QVariantMap>
#include <array>

#include "core/edit_session/session_clamp.h"
#include "core/viewer/page_layout.h"

namespace folvane::app {
namespace {

// The values carry no alpha byte; QColor::fromRgb ignores alpha, so the colours come out opaque.
constexpr std::array<QRgb, 8> kPalette = {0x1F9E7A, 0x3B6FD8, 0xD9822B, 0xB83FA6,
                                          0x0E8FA8, 0xC0392B, 0x6D5BD0, 0x7A8B1F};
// This order is also the order of the parts in tileSummary. setKindValue takes its upper bound
// from the size and casts the number straight to FieldKind, so a new kind has to be added here
// before it can be chosen.
constexpr std::array<FieldKind, 4> kKinds = {FieldKind::signature, FieldKind::initials, FieldKind::date,
                                             FieldKind::name};

// Minimum size of a field through resizing, in points.
constexpr double kMinWidthPt = 30;
constexpr double kMinHeightPt = 16;

bool isSpace(char32_t c) { return QChar::isSpace(c); }

}  // namespace

// Pages and signers stay fixed for the object's life, which keeps signer indexes stable and lets
// both counts be CONSTANT properties.
FieldEditorState::FieldEditorState(QList<QSizeF> pagePoints, QList<FieldSigner> signers,
                                   const QList<PlacedField>& fields, QObject* parent)
    : QObject(parent), pagePoints_(std::move(pagePoints)), signers_(std::move(signers)) {
  // A copy: one new record per field.
  for (const PlacedField& field : fields) fields_.append(field);
}

// The double modulo keeps the index in range for negative input too: -1, which indexOf gives for
// an unknown row, becomes ((-1 % 8) + 8) % 8 = 7, the last colour.
QColor FieldEditorState::color(int i) {
  const int n = static_cast<int>(kPalette.size());
  return QColor::fromRgb(kPalette[static_cast<std::size_t>(((i % n) + n) % n)]);
}

// Walks whole code points rather than UTF-16 units, so a first letter outside the basic plane is
// not cut in half. "Jan de Vries Bakker" gives "Paraaf JDV"; an empty or blank name gives just
// "Paraaf".
QString FieldEditorState::initials(const QString& name) {
  QString letters;
  int words = 0;
  bool inWord = false;
  for (const char32_t c : name.toUcs4()) {
    if (isSpace(c)) {
      inWord = false;
      continue;
    }
    if (inWord) continue;
    inWord = true;
    // Later words are still counted, but only the first three add a letter.
    if (words++ < 3) letters += QString::fromUcs4(&c, 1).toUpper();
  }
  return letters.isEmpty() ? QStringLiteral("Paraaf") : QStringLiteral("Paraaf ") + letters;
}

// Methods such as boxesOn and tileSummary have no notify signal of their own; a binding that also
// reads the revision is evaluated again after each change.
void FieldEditorState::touch() {
  ++revision_;
  emit changed();
}

void FieldEditorState::setCurrentSigner(int i) {
  if (i < 0 || i >= signerCount() || i == current_) return;
  current_ = i;
  touch();
}

void FieldEditorState::setKindValue(int value) {
  if (value < 0 || value >= static_cast<int>(kKinds.size()) || value == kindValue()) return;
  kind_ = static_cast<FieldKind>(value);
  touch();
}

double FieldEditorState::zoomFor(double columnWidth) const {
  PageSizes sizes;
  for (const QSizeF& p : pagePoints_) sizes.push_back({static_cast<float>(p.width()), static_cast<float>(p.height())});
  return clampValue(PageLayout::fitWidthZoom(sizes, columnWidth, 24), 0.2, 1.5);
}

// The answer is -1 both when nothing is selected and when the field's row is not among the
// signers.
int FieldEditorState::selectedSigner() const {
  return selected_ < 0 ? -1 : indexOf(fields_[selected_].signer);
}

QString FieldEditorState::kindLabel(int kind) { return FieldKindLabel::label(static_cast<FieldKind>(kind)); }

QString FieldEditorState::hint() const {
  return QStringLiteral("Klik op de pagina waar ") + signerName(current_) + QStringLiteral(" een ") +
         FieldKindLabel::label(kind_).toLower() +
         QStringLiteral(" moet zetten. Sleep een veld om het te verplaatsen, of aan de hoek om de maat te veranderen.");
}

// Compares addresses only and never reads through the pointer. Callers must be ready for -1.
int FieldEditorState::indexOf(const void* row) const {
  for (int i = 0; i < signers_.size(); ++i) {
    if (signers_[i].row == row) return i;
  }
  return -1;
}

QString FieldEditorState::tileSummary(int i) const {
  QStringList parts;
  for (const FieldKind kind : kKinds) {
    int count = 0;
    for (const PlacedField& field : fields_) {
      if (field.kind == kind && indexOf(field.signer) == i) ++count;
    }
    if (count > 0) parts << QString::number(count) + QLatin1Char(' ') + FieldKindLabel::label(kind).toLower();
  }
  return parts.isEmpty() ? QStringLiteral("Nog niets geplaatst") : parts.join(QStringLiteral(", "));
}

// A signature settles the answer at once, while another kind is only noted, because a signature
// may still follow later in the list.
int FieldEditorState::tileMark(int i) const {
  bool any = false;
  for (const PlacedField& field : fields_) {
    if (indexOf(field.signer) != i) continue;
    if (field.kind == FieldKind::signature) return 1;
    any = true;
  }
  return any ? 2 : 0;
}

// For an unknown row, value(-1) yields a default signer, so the label is built with an empty name
// instead of reading out of range.
QString FieldEditorState::boxLabel(const PlacedField& field) const {
  const QString name = signers_.value(indexOf(field.signer)).name;
  if (field.kind == FieldKind::initials) return initials(name);
  return FieldKindLabel::label(field.kind) + QStringLiteral(" · ") + name;
}

QVariantList FieldEditorState::boxesOn(int page) const {
  QVariantList boxes;
  for (int i = 0; i < fields_.size(); ++i) {
    const PlacedField& f = fields_[i];
    if (f.page != page) continue;
    // This is the position in the whole field list, not on the page, so a view can pass it back to
    // select, move, resize or remove. A removal shifts the later ones.
    boxes.append(QVariantMap{{QStringLiteral("index"), i},
                             {QStringLiteral("left"), f.rect.left},
                             {QStringLiteral("top"), f.rect.top},
                             {QStringLiteral("width"), f.rect.right - f.rect.left},
                             {QStringLiteral("height"), f.rect.bottom - f.rect.top},
                             {QStringLiteral("color"), color(indexOf(f.signer))},
                             {QStringLiteral("label"), boxLabel(f)},
                             {QStringLiteral("kind"), static_cast<int>(f.kind)},
                             {QStringLiteral("selected"), i == selected_}});
  }
  return boxes;
}

void FieldEditorState::place(int page, double x, double y) {
  // The check for signers also guards signers_[current_] below, as current_ is 0 even with an
  // empty list.
  if (page < 0 || page >= pageCount() || signers_.isEmpty()) return;
  const FieldRect rect = sign_fields::fieldRectAt(kind_, QPointF(x, y), pagePoints_[page]);
  fields_.append(PlacedField{signers_[current_].row, page, rect, kind_});
  selected_ = static_cast<int>(fields_.size()) - 1;
  // An error from an earlier done() stays visible until a field is placed or everything is
  // cleared.
  error_.clear();
  touch();
}

// An index out of range leaves the selection as it is; clearSelection is the way to drop it.
void FieldEditorState::select(int index) {
  if (index < 0 || index >= fieldCount() || index == selected_) return;
  selected_ = index;
  touch();
}

void FieldEditorState::clearSelection() {
  if (selected_ < 0) return;
  selected_ = -1;
  touch();
}

void FieldEditorState::remove(int index) {
  if (index < 0 || index >= fieldCount()) return;
  fields_.removeAt(index);
  // Keeps the selection on the same field: with 4 selected, removing 2 makes it 3, and removing 4
  // itself leaves nothing selected.
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
  touch();
}

void FieldEditorState::removeSelected() {
  if (selected_ >= 0) remove(selected_);
}

void FieldEditorState::move(int index, double dx, double dy) {
  if (index < 0 || index >= fieldCount()) return;
  FieldRect& r = fields_[index].rect;
  // All four edges shift by the same amount, so the size is unchanged when the rectangle reaches
  // clampToPage.
  r = sign_fields::clampToPage({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
  touch();
}

void FieldEditorState::resize(int index, double dx, double dy) {
  if (index < 0 || index >= fieldCount()) return;
  PlacedField& f = fields_[index];
  const QSizeF page = pagePoints_.value(f.page);
  // On a page narrower than the minimum the room to the edge wins.
  const double width = clampValue(f.rect.right - f.rect.left + dx, kMinWidthPt / page.width(), 1 - f.rect.left);
  const double height = clampValue(f.rect.bottom - f.rect.top + dy, kMinHeightPt / page.height(), 1 - f.rect.top);
  f.rect.right = f.rect.left + width;
  f.rect.bottom = f.rect.top + height;
  touch();
}

void FieldEditorState::setFieldSigner(int index, int signer) {
  if (index < 0 || index >= fieldCount() || signer < 0 || signer >= signerCount()) return;
  // Only the row changes; colour and label follow from it on the next read, and the current signer
  // for new fields stays the same.
  fields_[index].signer = signers_[signer].row;
  touch();
}

void FieldEditorState::clearAll() {
  fields_.clear();
  selected_ = -1;
  error_.clear();
  touch();
}

int FieldEditorState::initialsEverywhere(bool everyone) {
  QList<const void*> rows;
  if (everyone) {
    for (const FieldSigner& s : signers_) rows.append(s.row);
  } else if (!signers_.isEmpty()) {
    rows.append(signers_[current_].row);
  }
  const int n = sign_fields::addInitialsOnEveryPage(fields_, pagePoints_, rows,
                                                    [this](const void* row) { return indexOf(row); });
  // The selection is dropped even when no field was added.
  selected_ = -1;
  // One field gives "1 paraafveld toegevoegd.", three give "3 paraafvelden toegevoegd."
  notice_ = n > 0 ? QString::number(n) + QStringLiteral(" paraafveld") + (n == 1 ? QString() : QStringLiteral("en")) +
                        QStringLiteral(" toegevoegd.")
                  : QStringLiteral("Er stond al overal een paraaf.");
  touch();
  // Emitted even when the text is the same as before, so a repeated action can be announced again.
  emit noticeChanged();
  return n;
}

bool FieldEditorState::done() {
  QList<const void*> rows;
  for (const FieldSigner& s : signers_) rows.append(s.row);
  const QList<const void*> missing = sign_fields::signersWithoutSignature(fields_, rows);
  if (missing.isEmpty()) {
    // Emitted before the return, so directly connected listeners have already read fields() when
    // the caller sees true.
    emit accepted();
    return true;
  }
  QStringList names;
  for (const void* row : missing) names << signers_.value(indexOf(row)).name;
  // The verb follows the number of names: one name takes "heeft", two or more take "hebben".
  error_ = names.join(QStringLiteral(", ")) + QLatin1Char(' ') +
           (missing.size() == 1 ? QStringLiteral("heeft") : QStringLiteral("hebben")) +
           QStringLiteral(" nog geen handtekeningveld. Zet er een neer, of haal alle velden weg om de server een "
                          "handtekeningpagina te laten maken.");
  touch();
  return false;
}

}  // namespace folvane::app
