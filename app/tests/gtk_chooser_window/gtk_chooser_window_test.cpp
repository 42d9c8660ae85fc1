// Save as and print to a file in the built program with the desktop's own
// chooser (GTK's, as Qt shows it on GNOME and its kin; run with
// QT_QPA_PLATFORMTHEME=gtk3 on a session bus of its own). GTK asks only
// about the very name typed: with "rapport" typed where rapport.pdf exists,
// the program asks before it adds ".pdf" and writes. Closing its question
// ("Annuleren") brings GTK's chooser back and leaves the file byte for
// byte; "Vervangen" writes it. Where GTK asked about the very file, the
// program does not ask again. Keys reach the windows through the X server
// (xdotool), as a user's would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "support/qt_app.h"
#include "support/text_pdf.h"
#include "support/x_program.h"

namespace folvane::test {
namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class GtkChooserWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs a session bus";
    const QString document = home_.filePath(QStringLiteral("stuk.pdf"));
    writePages(document, 1);
    rapport_ = home_.filePath(QStringLiteral("rapport.pdf"));
    writePages(rapport_, 2);
    before_ = contents(rapport_);
    ASSERT_TRUE(program_.start(home_, {document}, "frame viewer", [&](QProcessEnvironment& environment) {
      environment.insert("QT_QPA_PLATFORMTHEME", "gtk3");
      // No print scheduler answers: the print dialog offers the PDF file only.
      environment.insert("CUPS_SERVER", home_.filePath(QStringLiteral("geen-cupsd.sock")));
    }, QStringLiteral("stuk.pdf - Folvane")));
    QThread::msleep(1000);
  }

  // Keys for the program's main window.
  void inProgram(const QString& combination) {
    focusWindow(program_.window());
    pressKeys(combination);
  }

  // In GTK's chooser titled `title`: "rapport" typed for the proposed name,
  // and Enter. False when the chooser did not show.
  bool typeRapport(const QString& title) {
    const QString chooser = windowNamed(title, 20000);
    if (chooser.isEmpty()) return false;
    QThread::msleep(1500);  // it may still be setting itself up
    focusWindow(chooser);
    pressKeys(QStringLiteral("ctrl+a"));
    typeText(QStringLiteral("rapport"));
    pressKeys(QStringLiteral("Return"));
    // GTK's chooser goes; the program's question is in its window.
    return spinUntil([&] { return windowNamed(title, 0).isEmpty(); }, 10000);
  }

  // "Vervangen" in the program's question, from the keyboard: Tab to it and
  // Space. (Escape closes the question as "Annuleren" does.)
  void replaceFromQuestion() {
    inProgram(QStringLiteral("Tab"));
    pressKeys(QStringLiteral("Tab"));
    pressKeys(QStringLiteral("space"));
  }

  // The whole story for the chooser titled `title`, opened by `open`;
  // `afterKeep` runs once GTK's chooser was closed after "Annuleren", and
  // `afterReplace` once the question was answered "Vervangen".
  void story(const QString& title, const std::function<void()>& open, const std::function<void()>& afterKeep,
             const std::function<void()>& afterReplace) {
    open();
    ASSERT_TRUE(typeRapport(title)) << "no GTK chooser titled " << title.toStdString() << "\n"
                                    << program_.log().toStdString();
    // Without the program's question a save would have written the file now.
    QThread::msleep(3000);
    EXPECT_EQ(contents(rapport_), before_) << "rapport.pdf was replaced without the program's question";
    inProgram(QStringLiteral("Escape"));
    const QString again = windowNamed(title, 15000);
    ASSERT_FALSE(again.isEmpty()) << "no question to close: GTK's chooser did not come back";
    QThread::msleep(1500);
    focusWindow(again);
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(spinUntil([&] { return windowNamed(title, 0).isEmpty(); }, 10000));
    QThread::msleep(1000);
    afterKeep();
    EXPECT_EQ(contents(rapport_), before_) << "rapport.pdf changed after Annuleren";

    open();
    ASSERT_TRUE(typeRapport(title)) << "no GTK chooser the second time\n" << program_.log().toStdString();
    QThread::msleep(1500);
    replaceFromQuestion();
    afterReplace();
    ASSERT_TRUE(spinUntil([&] { return contents(rapport_) != before_; }, 60000)) << "Vervangen did not write";
    EXPECT_EQ(pdfinfoPages(rapport_), 1) << "rapport.pdf is not the document";
    EXPECT_EQ(QDir(home_.path()).entryList({QStringLiteral("*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
  }

  QTemporaryDir home_;
  QString rapport_;
  QByteArray before_;
  XProgram program_;
};

TEST_F(GtkChooserWindow, SaveAsAsksBeforeItAddsPdfToATypedName) {
  story(
      QStringLiteral("Opslaan als"), [&] { inProgram(QStringLiteral("ctrl+shift+s")); }, [] {}, [] {});
}

// The print dialog opens with the keyboard on its "…" (no printer here), so
// Space opens the chooser; once a file is chosen the keyboard is on
// "Printen".
TEST_F(GtkChooserWindow, PrintToFileAsksBeforeItAddsPdfToATypedName) {
  story(
      QStringLiteral("Naar PDF-bestand"),
      [&] {
        inProgram(QStringLiteral("ctrl+p"));
        QThread::msleep(1500);  // the dialog's opening
        pressKeys(QStringLiteral("space"));
      },
      // The print dialog is still open, without a file: Escape closes it.
      [&] { inProgram(QStringLiteral("Escape")); },
      [&] {
        QThread::msleep(1500);
        inProgram(QStringLiteral("space"));
      });
}

// The name typed in full where that file is: GTK's chooser asks whether to
// replace it, and once it was told "Replace" (its default, Enter) the
// program asks nothing more: one question, and the file is written. Also
// where the document's folder is reached through a link (a documents folder
// kept on another disk): the file GTK asked about is the one written.
TEST_F(GtkChooserWindow, SaveAsAsksOnceWhenGtkAskedAboutThatFile) {
  // The same in a folder reached through a link, by a second start.
  const QString real = home_.filePath(QStringLiteral("schijf"));
  ASSERT_TRUE(QDir().mkpath(real));
  ASSERT_TRUE(QFile::link(real, home_.filePath(QStringLiteral("documenten"))));
  writePages(real + QStringLiteral("/stuk.pdf"), 1);
  writePages(real + QStringLiteral("/rapport.pdf"), 2);
  XProgram linked;
  struct Case {
    const char* name;
    XProgram* program;
    QString document;
    QString rapport;
  } cases[] = {
      {"a plain folder", &program_, home_.filePath(QStringLiteral("stuk.pdf")), rapport_},
      {"a folder through a link", &linked, home_.filePath(QStringLiteral("documenten/stuk.pdf")),
       real + QStringLiteral("/rapport.pdf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.program != &program_) {
      program_.stop();
      ASSERT_TRUE(c.program->start(home_, {c.document}, "frame viewer", [&](QProcessEnvironment& environment) {
        environment.insert("QT_QPA_PLATFORMTHEME", "gtk3");
      }, QStringLiteral("stuk.pdf - Folvane")));
      QThread::msleep(1000);
    }
    const QByteArray before = contents(c.rapport);
    focusWindow(c.program->window());
    pressKeys(QStringLiteral("ctrl+shift+s"));
    const QString chooser = windowNamed(QStringLiteral("Opslaan als"), 20000);
    ASSERT_FALSE(chooser.isEmpty()) << c.program->log().toStdString();
    QThread::msleep(1500);  // it may still be setting itself up
    focusWindow(chooser);
    pressKeys(QStringLiteral("ctrl+a"));
    typeText(QStringLiteral("rapport.pdf"));
    pressKeys(QStringLiteral("Return"));
    QThread::msleep(1500);  // GTK's question, which takes the keyboard
    EXPECT_EQ(contents(c.rapport), before) << "written before GTK's question";
    ASSERT_FALSE(windowNamed(QStringLiteral("Opslaan als"), 0).isEmpty()) << "GTK's chooser did not ask";
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(spinUntil([&] { return windowNamed(QStringLiteral("Opslaan als"), 0).isEmpty(); }, 10000));
    EXPECT_TRUE(spinUntil([&] { return contents(c.rapport) != before; }, 30000))
        << "not written: the program asked again after GTK's question";
    EXPECT_EQ(pdfinfoPages(c.rapport), 1) << "rapport.pdf is not the document";
  }
}

}  // namespace
}  // namespace folvane::test
