// The program's dialogs in its window on a real X server: the file chooser
// speaks Dutch (buttons, dates), starts in the document's folder and
// takes the program's accent and mixed-case buttons; the leave question and
// text recognition use the program's dialog; a failed save says its cause in
// Dutch.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "core/theme/theme.h"
#include "support/button_face.h"
#include "support/each_case_alone.h"
#include "support/program_viewer.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

// The visible button under `root` whose text is `text`.
QQuickItem* button(QQuickItem* root, const QString& text) {
  // Matches the whole text and skips items that are not visible, so a button in a closed dialog
  // counts as absent. The leave test relies on this when it waits for a null result to know that
  // its question has gone. The type test by class name also accepts types derived from it.
  return findWhere(root, [&](QQuickItem* i) {
    return i->isVisible() && i->inherits("QQuickAbstractButton") && i->property("text").toString() == text;
  });
}

// The caller must pass a button it has found, because b is read at once. The text property keeps
// its own case even when the font draws capitals, so the capitalisation has to be read from the
// font.
void expectProgramFont(QQuickItem* b) {
  const QFont font = b->property("font").value<QFont>();
  EXPECT_NE(font.capitalization(), QFont::AllUppercase) << b->property("text").toString().toStdString();
  EXPECT_EQ(font.family(), app::Theme::fontFamily()) << b->property("text").toString().toStdString();
}

// The contrast ratio of two opaque colours, as WCAG 2 defines it.
double contrastRatio(const QColor& a, const QColor& b) {
  // The weights add up to 1, so white has luminance 1 and black 0. The ratio of those two is (1 +
  // 0.05) / (0 + 0.05) = 21, the highest there is.
  const auto luminance = [](const QColor& c) {
    // Takes a channel from 0 to 1, as redF() and its siblings give it, and undoes the sRGB curve,
    // which is a straight line for the darkest values.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top whichever argument it was, so the order of text and background
  // does not matter and the result is never below 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The helpers below use fatal assertions, which leave only the helper itself. A test therefore
// asks HasFatalFailure() after calling one, before it touches the window or the document.
class DialogsWindow : public ProgramViewerTest {
 protected:
  void openWithProgramStyle(const QString& path) {
    // The program's style, as the program sets it before its window.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    open(path, 1360);
  }
  // With I, the program's file chooser in the open document's folder; its
  // list of files, or nullptr.
  QQuickItem* showQtFileDialog(QObject** chooser) {
    QTest::keyClick(window_, Qt::Key_I);
    // The lambda writes through the out-parameter on every try, so the caller keeps the last
    // object found, or null when there was none.
    const bool shown = spinUntil(
        [&] {
          *chooser = findObject(window_, QStringLiteral("imageDialog"));
          return *chooser && (*chooser)->property("shown").toBool();
        },
        10000);
    EXPECT_TRUE(shown) << "no file dialog";
    QQuickItem* list = nullptr;
    // The chooser reporting itself as shown is not enough, since its list is a separate item that
    // may become visible later. The assignment inside the condition keeps the item for the return
    // value.
    EXPECT_TRUE(spinUntil([&] { return (list = item(QStringLiteral("fileDialogListView"))) && list->isVisible(); }, 10000))
        << "the file chooser did not show";
    QTest::qWait(500);  // its entrance
    return list;
  }
  // Gives the document a change, which the leave question and the save test build on. The mark has
  // to be armed before it can be placed.
  void placeMark() {
    QMetaObject::invokeMethod(session(), "armMark", Q_ARG(int, 0));
    QString placed;
    QMetaObject::invokeMethod(session(), "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                              Q_ARG(double, 0.5), Q_ARG(double, 0.4));
    // The string starts empty and stays so if the call by name does not go through, so this also
    // catches a method that was renamed.
    ASSERT_FALSE(placed.isEmpty());
  }

};

TEST_F(DialogsWindow, TheFileChooserSpeaksDutchStartsInTheDocumentsFolderAndLooksLikeTheProgram) {
  ASSERT_TRUE(home_.isValid());
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("Stukken")));
  // A subfolder of the home folder, so that the check of currentFolder can tell "the document's
  // folder" from "the home folder".
  const QString folder = home_.filePath(QStringLiteral("Stukken"));
  const QString path = folder + QStringLiteral("/brief.pdf");
  writeTextPdf(path, {QStringLiteral("Hallo")});
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  ASSERT_TRUE(photo.save(folder + QStringLiteral("/foto.png")));
  openWithProgramStyle(path);
  if (HasFatalFailure()) return;
  QObject* chooser = nullptr;
  QQuickItem* list = showQtFileDialog(&chooser);
  if (!list) return;
  EXPECT_EQ(chooser->property("currentFolder").toUrl(), QUrl::fromLocalFile(folder));

  // The chooser's dialog in the window.
  QQuickItem* dialog = list;
  while (dialog && !dialog->inherits("QQuickPopupItem")) dialog = dialog->parentItem();
  // The climb from the list to its popup narrows the searches below to the chooser, so a button
  // with the same text elsewhere in the window cannot match. It ends at null when no popup is
  // above the list.
  ASSERT_NE(dialog, nullptr);
  QQuickItem* openButton = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (openButton = button(dialog, QStringLiteral("Openen"))) != nullptr; }, 3000))
      << "no \"Openen\"";
  QQuickItem* cancelButton = button(dialog, QStringLiteral("Annuleren"));
  ASSERT_NE(cancelButton, nullptr);
  expectProgramFont(openButton);
  expectProgramFont(cancelButton);

  // The date of the photo as the Dutch write it.
  const QString date =
      QLocale(QLocale::Dutch, QLocale::Netherlands).toString(QFileInfo(folder + "/foto.png").lastModified(),
                                                              QLocale::ShortFormat);
  // The expected date comes from the file's own modification time, so it does not depend on when
  // the test runs. The rows may fill in after the dialog shows, hence the wait.
  EXPECT_TRUE(spinUntil(
      [&] {
        return findWhere(dialog, [&](QQuickItem* i) { return i->isVisible() && i->property("text").toString() == date; });
      },
      5000))
      << "no date " << date.toStdString();

  // The program's accent and theme on the dialog.
  QQmlExpression accent(qmlContext(list), list->parent(), QStringLiteral("Material.accent"));
  // An attached property cannot be read with QObject::property(), so it is evaluated as QML: the
  // list's context supplies the imports, and the list's parent is the object asked.
  EXPECT_EQ(accent.evaluate().value<QColor>(), app::Theme::instance().secondary());
  QQmlExpression background(qmlContext(list), list->parent(), QStringLiteral("Material.background"));
  EXPECT_EQ(background.evaluate().value<QColor>(), app::Theme::instance().surfaces().panel);

  // Pictures are written only when the variable names a folder. Nothing is asserted about them, so
  // a failed save does not fail the test.
  if (const QString folder = qEnvironmentVariable("FOLVANE_SCREENSHOTS"); !folder.isEmpty()) {
    QDir().mkpath(folder);
    window_->grabWindow().save(QDir(folder).filePath(QStringLiteral("file-dialog.png")));
  }
  QMetaObject::invokeMethod(chooser, "close");
}

// The chosen row of the file chooser: its name stands out from the row's
// colour, in the light theme and in the dark one.
class SelectedRowWindow : public DialogsWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(SelectedRowWindow, TheChosenFileReadsWell) {
  ASSERT_TRUE(home_.isValid());
  const QString path = home_.filePath(QStringLiteral("brief.pdf"));
  writeTextPdf(path, {QStringLiteral("Hallo")});
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  ASSERT_TRUE(photo.save(home_.filePath(QStringLiteral("foto.png"))));
  openWithProgramStyle(path);
  if (HasFatalFailure()) return;
  // The parameter is true for the dark theme. The light case keeps the palette the application
  // started with.
  if (GetParam()) {
    // The desktop turns dark; the program follows.
    QPalette dark = QGuiApplication::palette();
    // Only the window colour changes, on a copy of the current palette, and that alone has to turn
    // the theme dark.
    dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
    QGuiApplication::setPalette(dark);
    QQuickItem* viewer = item(QStringLiteral("viewer"));
    ASSERT_TRUE(spinUntil([&] { return QQmlExpression(qmlContext(viewer), viewer, "Theme.dark").evaluate().toBool(); }, 5000))
        << "the program stayed light";
    QTest::qWait(300);  // the change of colours
  }
  QObject* chooser = nullptr;
  QQuickItem* list = showQtFileDialog(&chooser);
  if (!list) return;

  QQuickItem* row = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        // Set again on every try, because the files may not be in the list yet at the first one.
        // The valid fileName keeps other highlighted items, which are no file rows, from matching.
        list->setProperty("currentIndex", 0);
        row = findWhere(list, [](QQuickItem* i) {
          return i->isVisible() && i->property("highlighted").toBool() && i->property("fileName").isValid();
        });
        return row != nullptr;
      },
      5000))
      << "no chosen row";
  const QString name = row->property("fileName").toString();
  QQuickItem* label = findWhere(row, [&](QQuickItem* i) { return i->isVisible() && i->property("text").toString() == name; });
  ASSERT_NE(label, nullptr);
  // The text colour is taken from the item and not from the picture, where the edges of the
  // letters blend with the row behind them.
  const QColor text = label->property("color").value<QColor>();
  // The row's colour as drawn, beside its text.
  QTest::qWait(300);
  const QImage shot = window_->grabWindow();
  // Four pixels from the row's left edge at half its height, a point beside the letters, mapped
  // from the row to the window.
  const QColor face = shot.pixelColor(row->mapToScene(QPointF(4, row->height() / 2)).toPoint());
  // WCAG asks at least 4.5 for text of normal size. Grey #777777 on white gives about 4.48 and
  // would just fail.
  EXPECT_GE(contrastRatio(text, face), 4.5) << "text " << text.name().toStdString() << " on " << face.name().toStdString();

  if (const QString folder = qEnvironmentVariable("FOLVANE_SCREENSHOTS"); !folder.isEmpty()) {
    QDir().mkpath(folder);
    shot.save(QDir(folder).filePath(QStringLiteral("file-dialog-chosen-%1.png").arg(GetParam() ? "dark" : "light")));
  }
  QMetaObject::invokeMethod(chooser, "close");
}

// Bool() runs the test for false and true, and the function names the cases Light and Dark instead
// of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Themes, SelectedRowWindow, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

TEST_F(DialogsWindow, TheLeaveQuestionAndTextRecognitionAreTheProgramsDialogs) {
  ASSERT_TRUE(home_.isValid());
  const QString path = home_.filePath(QStringLiteral("brief.pdf"));
  writeTextPdf(path, {QStringLiteral("Hallo")});
  openWithProgramStyle(path);
  if (HasFatalFailure()) return;
  placeMark();
  if (HasFatalFailure()) return;

  QTest::keyClick(window_, Qt::Key_W, Qt::ControlModifier);
  QQuickItem* save = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (save = button(window_->contentItem(), QStringLiteral("Opslaan"))) != nullptr; }, 5000))
      << "no leave question";
  QTest::qWait(400);  // its entrance
  expectProgramFont(save);
  expectProgramFont(button(window_->contentItem(), QStringLiteral("Niet opslaan")));
  expectFilledWith(window_->grabWindow(), save, app::Theme::instance().secondary());
  QQuickItem* cancel = button(window_->contentItem(), QStringLiteral("Annuleren"));
  ASSERT_NE(cancel, nullptr);
  // Emits the button's signal directly, so its handlers run without a mouse position.
  QMetaObject::invokeMethod(cancel, "clicked");
  // The question must be gone before text recognition opens, or its "Annuleren" and its fill could
  // be mixed up with those of the next dialog.
  ASSERT_TRUE(spinUntil([&] { return button(window_->contentItem(), QStringLiteral("Opslaan")) == nullptr; }, 3000));

  QMetaObject::invokeMethod(flows(), "recognizeText");
  QQuickItem* run = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (run = item(QStringLiteral("ocrRun"))) && run->isVisible(); }, 10000))
      << "no text recognition dialog";
  QTest::qWait(400);
  expectProgramFont(run);
  expectProgramFont(item(QStringLiteral("ocrCancel")));
  // A disabled button need not carry the accent, so the fill is checked only when recognition can
  // be started.
  if (run->isEnabled()) expectFilledWith(window_->grabWindow(), run, app::Theme::instance().secondary());
  QMetaObject::invokeMethod(item(QStringLiteral("ocrCancel")), "clicked");
}

TEST_F(DialogsWindow, ASaveIntoAFolderThatIsGoneSaysSoInDutch) {
  ASSERT_TRUE(home_.isValid());
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("Weg")));
  const QString path = home_.filePath(QStringLiteral("Weg/brief.pdf"));
  writeTextPdf(path, {QStringLiteral("Hallo")});
  openWithProgramStyle(path);
  if (HasFatalFailure()) return;
  placeMark();
  if (HasFatalFailure()) return;
  // Renaming after the document was opened and changed makes the save path point into a folder
  // that no longer exists.
  ASSERT_TRUE(QDir(home_.path()).rename(QStringLiteral("Weg"), QStringLiteral("Elders")));

  QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
  const QString want = QStringLiteral("Opslaan mislukt: De map bestaat niet (meer).");
  QString seen;
  EXPECT_TRUE(spinUntil(
      [&] {
        // Searches by the start of the text only, so a notice with another cause is found too and
        // is printed as the last one seen when the wait fails.
        QQuickItem* notice = findWhere(window_->contentItem(), [&](QQuickItem* i) {
          const QString text = i->property("text").toString();
          return i->isVisible() && text.startsWith(QStringLiteral("Opslaan mislukt"));
        });
        if (notice) seen = notice->property("text").toString();
        return seen == want;
      },
      15000))
      << "seen: " << seen.toStdString();
}

}  // namespace
}  // namespace folvane::test

// A main of its own, since the cases change state of the whole application, such as the style and
// the palette.
int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
