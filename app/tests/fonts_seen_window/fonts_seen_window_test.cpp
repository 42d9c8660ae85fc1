// Fonts as the user sees them, in the program window on a real X server: the
// font chip and the text style bar name a PDF's fonts by their own names
// (the standard Helvetica, a Calibri the file does not embed), the font
// menu offers this computer's families and saves the chosen one, and a line
// that needs a character the standard face lacks is shown, named and saved
// in one face, as wide on paper as on screen; a line retyped in a font the
// page only names (Garamond) is drawn in the face the dialog replaced it with,
// as wide while typing, after the commit and on paper.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/font_checks.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// The program window on `pdf`, its first page drawn; the text tool chosen.
struct FontWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* page = nullptr;

  void open(const QTemporaryDir& home, const QString& pdf) {
    QString error;
    window.reset(openProgramWindow(engine, home, {pdf}, 1360, error));
    ASSERT_NE(window, nullptr) << error.toStdString();
    // The page's lines and boxes all in view (the screen is 1080 high).
    window->setHeight(1060);
    ASSERT_TRUE(spinUntil(
        [&] {
          page = shownItem(window.get(), "pageImage-0");
          return page && page->property("hasImage").toBool();
        },
        kCoreTimeoutMs))
        << "the first page was not drawn";
    QTest::qWait(350);  // the viewer's fade-in
    QTest::keyClick(window.get(), Qt::Key_T);
  }

  // A click at a point of the A4 page, in points from its top left.
  void clickPage(double x, double y) {
    const QPointF at = page->mapToScene(QPointF(x / 595 * page->width(), y / 842 * page->height()));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
  }

  QObject* session() {
    return shownItem(window.get(), "viewer")
        ->property("viewerState")
        .value<QObject*>()
        ->property("session")
        .value<QObject*>();
  }

  // Ctrl+S, and the save has ended.
  void save() {
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QObject* s = session();
    ASSERT_TRUE(spinUntil([&] { return !s->property("dirty").toBool() && !s->property("busy").toBool(); },
                          kCoreTimeoutMs))
        << "Ctrl+S did not save";
  }

  // The font menu's entry for `family`, the menu opened.
  QQuickItem* familyEntry(const QString& family) {
    const QByteArray name = QStringLiteral("fontFamily-%1").arg(family).toUtf8();
    if (!shownItem(window.get(), "fontFamily-Helvetica")) {
      clickCentre(window.get(), shownItem(window.get(), "fontPicker"));
      // The menu grows into place: a click before it stands lands beside it.
      QTest::qWait(400);
    }
    QQuickItem* entry = nullptr;
    spinUntil([&] { return (entry = shownItem(window.get(), name.constData())) != nullptr; }, 10000);
    return entry;
  }

  // A new text box at a point of the page, typed in `family` (chosen in
  // the font menu unless the style bar shows it already).
  QQuickItem* typeBox(double x, double y, const QString& family, const QString& text) {
    // A click just after an edit ended starts no box, and the first click
    // beside a selected box only ends its selection.
    QQuickItem* field = nullptr;
    const auto typing = [&] { return (field = shownItem(window.get(), "placementTextField")) && field->hasActiveFocus(); };
    bool started = false;
    for (int click = 0; click < 2 && !started; ++click) {
      QTest::qWait(450);
      clickPage(x, y);
      started = spinUntil(typing, 2000);
    }
    if (!started) {
      ADD_FAILURE() << "no box editor";
      return nullptr;
    }
    QQuickItem* entry = styleBarFamily(window.get()) == family ? nullptr : familyEntry(family);
    if (!entry && styleBarFamily(window.get()) != family) {
      ADD_FAILURE() << "the font menu does not offer " << family.toStdString();
      return nullptr;
    }
    if (entry) clickCentre(window.get(), entry);
    if (!spinUntil([&] { return styleBarFamily(window.get()) == family; })) {
      ADD_FAILURE() << "style bar: " << styleBarFamily(window.get()).toStdString();
    }
    typeAsKeys(window.get(), text);
    // Found anew each time: should typing end, the editor is gone.
    const auto typed = [&] {
      field = shownItem(window.get(), "placementTextField");
      return field && field->property("text").toString() == text;
    };
    if (!spinUntil(typed)) {
      ADD_FAILURE() << "typed: " << (field ? field->property("text").toString().toStdString() : "(no editor)");
    }
    return field;
  }
};

// pdftotext's words of a page with their boxes: text -> (xMin, xMax).
QMultiMap<QString, std::pair<double, double>> wordBoxes(const QString& pdf) {
  static const QRegularExpression word(
      QStringLiteral(R"rx(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)rx"));
  QMultiMap<QString, std::pair<double, double>> words;
  const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    words.insert(m.captured(3), {m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return words;
}

// The row pdffonts gives for a font added to the file whose name, without
// its subset tag, begins with `family`: (embedded, subset); empty when none.
QString addedFont(const QStringList& before, const QString& pdf, const QString& family) {
  static const QRegularExpression row(
      QStringLiteral(R"(^([A-Z]{6}\+)?(\S+)\s.*\s(yes|no)\s+(yes|no)\s+(yes|no)\s*$)"));
  for (const QString& line : fontRows(pdf)) {
    const auto m = row.match(line);
    if (before.contains(line) || !m.hasMatch()) continue;
    if (plainFontName(m.captured(2)).startsWith(plainFontName(family))) {
      return m.captured(3) + u' ' + m.captured(4) + (m.captured(1).isEmpty() ? QString() : QStringLiteral(" tagged"));
    }
  }
  return {};
}

// The items named `name` among `item`'s descendants.
void descendantsNamed(QQuickItem* item, const char* name, QList<QQuickItem*>& found) {
  for (QQuickItem* child : item->childItems()) {
    if (child->objectName() == QLatin1String(name)) found << child;
    descendantsNamed(child, name, found);
  }
}

// The text layer's box of the edited block holding `text` each time its
// model changes, and the width (logical pixels) the layer draws that text:
// they stand only until the page is drawn again.
class PendingBoxes : public QObject {
  Q_OBJECT

 public:
  PendingBoxes(QObject* model, QQuickItem* layer, QString text) : model_(model), layer_(layer), text_(std::move(text)) {
    QObject::connect(model, SIGNAL(changed()), this, SLOT(take()));
  }
  QVariantMap seen;
  double drawnWidth = 0;

 public slots:
  void take() {
    for (const QVariant& box : model_->property("pendingBoxes").toList()) {
      if (box.toMap().value("text").toString() == text_) seen = box.toMap();
    }
    QList<QQuickItem*> texts;
    descendantsNamed(layer_, "pendingText", texts);
    for (QQuickItem* text : texts) {
      if (text->property("text").toString() != text_) continue;
      const QFont font = text->property("font").value<QFont>();
      drawnWidth = QFontMetricsF(font).horizontalAdvance(text_) * text->scale();
    }
  }

 private:
  QObject* model_;
  QQuickItem* layer_;
  QString text_;
};

// The widths (logical pixels) the page draws its placed boxes in, by the
// box's name.
QHash<QString, double> placedWidths(QQuickItem* item, QHash<QString, double> widths = {}) {
  for (QQuickItem* child : item->childItems()) {
    const QString name = child->objectName();
    if (name.startsWith(QStringLiteral("placement-")) && !child->childItems().isEmpty()) {
      widths.insert(name, child->childItems().first()->width());
    }
    widths = placedWidths(child, std::move(widths));
  }
  return widths;
}

// The text layer's model of a shown text layer.
QObject* textLayerModel(QQuickItem* layer) {
  for (QObject* child : layer->children()) {
    if (QByteArray(child->metaObject()->className()).endsWith("TextLayerModel")) return child;
  }
  return nullptr;
}

// A line retyped in place, and the faces and widths (points) it is drawn
// in while typing and after the commit.
struct RetypedLine {
  QString text;
  QString typingFace;     // the editor's while typing
  QString committedFace;  // the edited block's until the page shows it
  double typingWidth = 0;
  double committedWidth = 0;
};

// The block at `baseline` retyped in place with `line.text` (its text is
// selected: typing replaces it), the chip showing `status`, and committed
// with Ctrl+Enter; with `choice` the missing-font dialog's choice of that
// kind is taken and the notice `notice` awaited.
void retypeLine(FontWindow& w, double baseline, const QString& status, RetypedLine& line, const char* choice = nullptr,
                const QString& notice = {}) {
  w.clickPage(100, 842 - baseline - 4);
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    return (field = shownItem(w.window.get(), "inlineTextField")) && field->hasActiveFocus();
  }, kCoreTimeoutMs)) << "no editor";
  ASSERT_TRUE(spinUntil([&] {
    const QString shown = shownText(w.window.get(), "fontChipStatus");
    return !shown.isEmpty() && shown != QStringLiteral("zoeken…");
  }, kCoreTimeoutMs));
  EXPECT_EQ(shownText(w.window.get(), "fontChipStatus"), status);
  QQuickItem* layer = shownItem(w.window.get(), "textLayer");
  ASSERT_NE(layer, nullptr);
  QObject* model = textLayerModel(layer);
  ASSERT_NE(model, nullptr);
  PendingBoxes pending(model, layer, line.text);
  const double pointScale = layer->width() / 595;
  ASSERT_GT(pointScale, 0);

  typeAsKeys(w.window.get(), line.text);
  ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == line.text; }))
      << field->property("text").toString().toStdString();
  QTest::qWait(200);
  line.typingFace = QFontInfo(field->property("font").value<QFont>()).family();
  const auto typed = editorFirstLine(field);
  ASSERT_TRUE(typed);
  line.typingWidth = typed->naturalTextWidth() * field->scale() / pointScale;

  QTest::keyClick(w.window.get(), Qt::Key_Return, Qt::ControlModifier);
  if (choice) {
    const QByteArray name = QByteArray("choice-") + choice;
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), name.constData()) != nullptr; }, kCoreTimeoutMs))
        << "no choice " << choice;
    EXPECT_NE(shownItem(w.window.get(), "recommendedBadge"), nullptr);
    QTest::qWait(400);  // the dialog grows into place
    clickCentre(w.window.get(), shownItem(w.window.get(), name.constData()));
    ASSERT_TRUE(spinUntil([&] { return shownText(w.window.get(), "viewerNotice") == notice; }, kCoreTimeoutMs))
        << shownText(w.window.get(), "viewerNotice").toStdString();
  }
  ASSERT_TRUE(spinUntil([&] { return !pending.seen.isEmpty() && pending.drawnWidth > 0; }, kCoreTimeoutMs))
      << "the edited block is not drawn";
  line.committedFace = QFontInfo(QFont(pending.seen.value("family").toString())).family();
  line.committedWidth = pending.drawnWidth / pointScale;
  ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), "inlineTextField") == nullptr; })) << "the editor stays";
  // The page drawn anew with the edit, its blocks read again.
  ASSERT_TRUE(spinUntil([&] { return model->property("pendingBoxes").toList().isEmpty(); }, kCoreTimeoutMs))
      << "the page is not drawn again";
  ASSERT_TRUE(spinUntil([&] { return !model->property("hotspots").toList().isEmpty(); }, kCoreTimeoutMs))
      << "the page's blocks are not read again";
}

// The width (points) pdftotext gives a saved line: from its first word's
// left to its last word's right.
double lineWidth(const QMultiMap<QString, std::pair<double, double>>& words, const QString& line) {
  const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
  if (!words.contains(parts.first()) || !words.contains(parts.last())) {
    ADD_FAILURE() << "not saved: " << line.toStdString() << " in " << QStringList(words.keys()).join(u' ').toStdString();
    return 0;
  }
  return words.value(parts.last()).second - words.value(parts.first()).first;
}

// One program window (the core starts once per process).
TEST(FontsSeenWindow, FontsAreNamedOfferedAndSavedAsShown) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString pdf = standardFontPdf(home, QStringLiteral("brief.pdf"),
                                      {{QStringLiteral("Helvetica"), QStringLiteral("Hallo wereld")},
                                       {QStringLiteral("Garamond"), QStringLiteral("Derde regel")},
                                       {QStringLiteral("Calibri"), QStringLiteral("Tweede blok")},
                                       {QStringLiteral("Times-Roman"), QStringLiteral("Vierde regel")},
                                       {QStringLiteral("Courier"), QStringLiteral("Vijfde regel")}});
  ASSERT_FALSE(pdf.isEmpty());
  const QStringList fontsBefore = fontRows(pdf);
  FontWindow w;
  w.open(home, pdf);
  if (::testing::Test::HasFatalFailure()) return;

  // The chip and the style bar of an edit of existing text.
  const struct {
    double baseline;  // points from the bottom
    const char* family;
    const char* status;  // the chip's: Carlito stands in for Calibri (fonts-crosextra-carlito)
  } cases[] = {{760, "Helvetica", "standaardletter"},
               {680, "Garamond", "niet op je pc"},
               {600, "Calibri", "vervangen door Carlito van je pc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    w.clickPage(100, 842 - c.baseline - 4);
    ASSERT_TRUE(spinUntil([&] {
      const QString status = shownText(w.window.get(), "fontChipStatus");
      return !status.isEmpty() && status != QStringLiteral("zoeken…");
    }, kCoreTimeoutMs))
        << "no font chip";
    const QString chip = shownText(w.window.get(), "fontChipText");
    EXPECT_TRUE(chip.startsWith(QString::fromLatin1(c.family) + QStringLiteral(" · 14 pt"))) << chip.toStdString();
    EXPECT_EQ(shownText(w.window.get(), "fontChipStatus"), QString::fromUtf8(c.status));
    EXPECT_EQ(styleBarFamily(w.window.get()), QString::fromLatin1(c.family));
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), "fontChipText") == nullptr; })) << "the editor stays";
  }

  // Blocks retyped in place, each drawn while typing and after the commit
  // in the face the file then holds, as wide as pdftotext finds the saved
  // line: the standard faces (written as such, drawn by readers in URW's
  // Nimbus faces) and Garamond, which the page only names, with "ĳ" its
  // standard face lacks: replaced by the serif face of this computer the
  // dialog offers, and the notice names it.
  struct Retyped {
    double baseline;
    const char* status;
    const char* text;
    const char* face;  // as plainFontName gives it
    const char* choice;
    const char* notice;
    RetypedLine line;
  } retyped[] = {
      {760, "standaardletter", "Hallo wereld, dit is een langere regel in Helvetica", "nimbussans", nullptr, ""},
      {680, "niet op je pc", "Prĳs incl. ĳzer.", "liberationserif", "installed",
       "Liberation Serif van je pc gebruikt en in de PDF ingesloten"},
      {520, "standaardletter", "Langere regel in Times, om te meten", "nimbusroman", nullptr, ""},
      {440, "standaardletter", "Courier: elke letter even breed", "nimbusmonops", nullptr, ""},
  };

  for (auto& r : retyped) {
    SCOPED_TRACE(r.text);
    r.line.text = QString::fromUtf8(r.text);
    retypeLine(w, r.baseline, QString::fromUtf8(r.status), r.line, r.choice, QString::fromUtf8(r.notice));
    if (::testing::Test::HasFatalFailure()) return;
  }

  // Helvetica (the page's style for new text) has no "ĳ": the line is
  // drawn, named and saved in one face that has it.
  const QString line = QStringLiteral("één ĳsje");
  QQuickItem* field = w.typeBox(100, 430, QStringLiteral("Helvetica"), line);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(spinUntil([&] { return styleBarFamily(w.window.get()) != QStringLiteral("Helvetica"); }, kCoreTimeoutMs))
      << "the style bar names Helvetica for a line it cannot show";
  QTest::qWait(200);  // laid out in the new face
  field = shownItem(w.window.get(), "placementTextField");
  ASSERT_NE(field, nullptr);
  const QString shown = styleBarFamily(w.window.get());
  EXPECT_EQ(plainFontName(editorFamily(field)), plainFontName(shown)) << "editor " << editorFamily(field).toStdString();
  const auto drawn = editorFirstLine(field);
  ASSERT_TRUE(drawn);
  const double pointScale = field->parentItem()->parentItem()->property("pointScale").toDouble();
  ASSERT_GT(pointScale, 0);
  const double shownWidth = drawn->naturalTextWidth() * field->scale() / pointScale;
  QTest::keyClick(w.window.get(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), "placementTextField") == nullptr; }));

  // New boxes in the standard faces: drawn while typing and once placed in
  // the face readers draw the standard font the file names with, as wide as
  // pdftotext finds the saved line.
  struct Boxed {
    double top;  // points from the page's top
    const char* family;
    const char* text;
    const char* face;  // as plainFontName gives it
    double typingWidth = 0;
    double placedWidth = 0;
  } boxed[] = {{460, "Helvetica", "Helvetica-vak met een hele regel tekst", "nimbussans"},
               {490, "Times", "Times-vak met een hele regel woorden", "nimbusroman"},
               {520, "Courier", "Courier-vak, vaste tekenbreedte", "nimbusmonops"}};
  for (auto& b : boxed) {
    SCOPED_TRACE(b.family);
    const QString text = QString::fromUtf8(b.text);
    QQuickItem* boxField = w.typeBox(100, b.top, QString::fromLatin1(b.family), text);
    ASSERT_NE(boxField, nullptr);
    QTest::qWait(200);
    EXPECT_EQ(plainFontName(editorFamily(boxField)), QString::fromLatin1(b.face));
    const auto first = editorFirstLine(boxField);
    ASSERT_TRUE(first);
    const double scale = boxField->parentItem()->parentItem()->property("pointScale").toDouble();
    ASSERT_GT(scale, 0);
    b.typingWidth = first->naturalTextWidth() * boxField->scale() / scale;
    const QHash<QString, double> before = placedWidths(w.window->contentItem());
    QTest::keyClick(w.window.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), "placementTextField") == nullptr; }));
    ASSERT_TRUE(spinUntil([&] {
      for (const auto& [name, width] : placedWidths(w.window->contentItem()).asKeyValueRange()) {
        if (!before.contains(name)) b.placedWidth = width / scale;
      }
      return b.placedWidth > 0;
    })) << "the box is not placed";
  }

  // The font menu offers the families of this computer (fonts-liberation2
  // and fonts-dejavu); the one chosen is saved.
  ASSERT_NE(w.typeBox(100, 550, QStringLiteral("Liberation Serif"), QStringLiteral("Nieuwe regel")), nullptr);
  for (const char* family : {"Helvetica", "Times", "Courier", "Liberation Sans", "DejaVu Sans"}) {
    EXPECT_NE(w.familyEntry(QString::fromLatin1(family)), nullptr) << family;
  }
  clickCentre(w.window.get(), shownItem(w.window.get(), "fontPicker"));  // closes the menu
  ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), "fontFamily-Helvetica") == nullptr; }));
  QTest::keyClick(w.window.get(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownItem(w.window.get(), "placementTextField") == nullptr; }))
      << "typing goes on";
  w.save();
  if (::testing::Test::HasFatalFailure()) return;

  EXPECT_EQ(addedFont(fontsBefore, pdf, shown), QStringLiteral("yes yes tagged")) << shown.toStdString();
  const auto words = wordBoxes(pdf);
  ASSERT_TRUE(words.contains(QStringLiteral("één")) && words.contains(QStringLiteral("ĳsje")))
      << QStringList(words.keys()).join(u' ').toStdString();
  EXPECT_NEAR(lineWidth(words, line), shownWidth, 1.0);
  for (const auto& b : boxed) {
    SCOPED_TRACE(b.text);
    const double saved = lineWidth(words, QString::fromUtf8(b.text));
    EXPECT_NEAR(b.typingWidth, saved, 1.0);
    EXPECT_NEAR(b.placedWidth, saved, 1.0);
  }
  for (const auto& r : retyped) {
    SCOPED_TRACE(r.text);
    const double saved = lineWidth(words, r.line.text);
    EXPECT_NEAR(r.line.typingWidth, saved, 1.0);
    EXPECT_NEAR(r.line.committedWidth, saved, 1.0);
    EXPECT_EQ(plainFontName(r.line.typingFace), QString::fromLatin1(r.face));
    EXPECT_EQ(plainFontName(r.line.committedFace), QString::fromLatin1(r.face));
  }
  EXPECT_EQ(addedFont(fontsBefore, pdf, QStringLiteral("Liberation Serif")), QStringLiteral("yes yes tagged"));
  int code = -1;
  toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace folvane::test

#include "fonts_seen_window_test.moc"

