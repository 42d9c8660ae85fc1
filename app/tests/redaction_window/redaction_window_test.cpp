// The running program on a real window searches a dossier and blacks out a
// name: Ctrl+F finds it (the current hit drawn orange on the word, also on
// a page turned a quarter); the redaction tool (Z) marks every place of the
// name through "Tekst zoeken…" and the IBAN by a drag, or one word by a
// click; Ctrl+S asks the redaction question and "Opslaan als kopie…" writes
// a copy. poppler and qpdf check the copy; the original stays as it was.
// A copy cancelled in the file dialog changes nothing and the next Ctrl+S
// asks again; the search counts matches, shows the first mark, and the
// toolbar follows the title of the saved document.
//
// Every case runs in a process of its own (a second program window in one
// process does not get its first page drawn): without a filter, main runs
// this program once per case.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "flow_questions_core/question_probe.h"
#include "support/dossier_pdf.h"
#include "support/each_case_alone.h"
#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// The current hit's colours as drawn: its fill over paper or over ink, and
// its dark orange outline. The other hits' amber is lighter in green.
bool isCurrentHitOrange(QColor c) {
  return c.red() >= 120 && c.red() - c.blue() >= 90 && c.green() >= 50 && c.green() <= 225 &&
         c.red() - c.green() >= 30;
}

class RedactionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    original_ = home_.filePath(QStringLiteral("dossier.pdf"));
    const QString made = writeDossierPdf(original_);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    originalBytes_ = dossierFileBytes(original_);
    names_ = wordBoxes(original_, QStringLiteral("Jansen"));
    ASSERT_EQ(names_.size(), 3);
    ASSERT_EQ(names_[2].first, 2);

    QString error;
    window_ = openProgramWindow(engine_, home_, {original_}, 1360, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    owned_.reset(window_.data());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(pageDrawn(0)) << "the first page was not drawn";
    QQuickItem* viewer = item("viewer");
    ASSERT_NE(viewer, nullptr);
    viewerState_ = viewer->property("viewerState").value<QObject*>();
    ASSERT_NE(viewerState_, nullptr);
    QTest::qWait(350);  // the viewer's fade-in
  }

  QQuickItem* item(const QString& name) const { return findIn(window_->contentItem(), name); }
  QQuickItem* shown(const QString& name) const {
    QQuickItem* found = item(name);
    return found && found->isVisible() ? found : nullptr;
  }
  bool focused(const QString& name) const {
    QQuickItem* found = shown(name);
    return found && found->hasActiveFocus();
  }
  QString textOf(const QString& name) const {
    QQuickItem* found = shown(name);
    return found ? found->property("text").toString() : QString();
  }
  QObject* session() const { return viewerState_->property("session").value<QObject*>(); }
  int marks() const { return session() ? session()->property("redactionCount").toInt() : -1; }

  bool pageDrawn(int page) const {
    return spinUntil(
        [&] {
          QQuickItem* image = item(QStringLiteral("pageImage-%1").arg(page));
          return image && image->isVisible() && image->property("hasImage").toBool();
        },
        kCoreTimeoutMs);
  }

  // The page as shown, in window coordinates, once it stands still.
  QRectF pageOnScreen(int page) const {
    QQuickItem* image = item(QStringLiteral("pageImage-%1").arg(page));
    if (!image) return {};
    QRectF last;
    for (int i = 0; i < 100; ++i) {
      QTest::qWait(60);
      const QRectF now = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
      if (now == last && !now.isEmpty()) return now;
      last = now;
    }
    return last;
  }

  static QRectF onScreen(const QRectF& page, const QRectF& fraction) {
    return {page.x() + fraction.x() * page.width(), page.y() + fraction.y() * page.height(),
            fraction.width() * page.width(), fraction.height() * page.height()};
  }

  // Brings `page` into view and returns where it is shown.
  QRectF showPage(int page) {
    QObject* canvas = viewerState_->property("canvas").value<QObject*>();
    if (canvas) QMetaObject::invokeMethod(canvas, "goToPage", Q_ARG(int, page), Q_ARG(bool, false));
    if (!pageDrawn(page)) return {};
    return pageOnScreen(page);
  }

  void typeText(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window_, c.toLatin1());
  }

  void clickAt(QPointF at) { QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint()); }
  void clickItem(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    clickAt(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)));
  }

  void drag(QPointF fromF, QPointF toF) {
    const QPoint from = fromF.toPoint(), to = toF.toPoint();
    QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(window_, from + (to - from) * step / 8, 15);
    QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, to, 15);
  }

  // Current-hit pixels on the window inside `box`, and in the band from 8 to
  // 30 px around it (the core's character boxes are the font's, a little
  // taller than poppler's word boxes).
  std::pair<int, int> orangeInAndAround(const QRectF& box) {
    QTest::qWait(200);  // the frame with the highlight
    const QImage shot = window_->grabWindow();
    const double ratio = window_->devicePixelRatio();
    const QRect inner = box.toAlignedRect();
    const QRect near = box.adjusted(-8, -8, 8, 8).toAlignedRect();
    const QRect far = box.adjusted(-30, -30, 30, 30).toAlignedRect();
    int inside = 0, around = 0;
    for (int y = far.top(); y <= far.bottom(); ++y) {
      for (int x = far.left(); x <= far.right(); ++x) {
        const QPoint at(int(x * ratio), int(y * ratio));
        if (!shot.rect().contains(at) || !isCurrentHitOrange(shot.pixelColor(at))) continue;
        if (inner.contains(x, y)) ++inside;
        if (!near.contains(x, y)) ++around;
      }
    }
    return {inside, around};
  }

  void expectCurrentHitOn(int index) {
    const int page = names_[index].first;
    ASSERT_TRUE(pageDrawn(page));
    const QRectF word = onScreen(pageOnScreen(page), names_[index].second);
    const auto [inside, around] = orangeInAndAround(word);
    const double area = word.width() * word.height();
    EXPECT_GT(inside, area * 0.25) << "page " << page + 1 << ": the current hit is not on the word";
    EXPECT_EQ(around, 0) << "page " << page + 1 << ": the current hit reaches beyond the word";
  }

  // Ctrl+S, the redaction question titled `title`, "Opslaan als kopie…", and
  // the proposed file: the written copy's path.
  QString saveCopyAfterQuestion(const QString& title) {
    QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
    QObject* question = nullptr;
    if (!spinUntil([&] { return (question = shownObject(window_, "redactSaveDialog")) != nullptr; }, 10000)) {
      ADD_FAILURE() << "no redaction question";
      return {};
    }
    EXPECT_EQ(question->property("heading").toString(), title);
    QTest::qWait(300);  // the dialog's opening
    QQuickItem* copy = shown(QStringLiteral("redact-copy"));
    if (!copy) {
      ADD_FAILURE() << "no copy button";
      return {};
    }
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Opslaan als kopie…"));
    clickItem(copy);
    QObject* save = nullptr;
    if (!spinUntil([&] { return (save = shownObject(window_, "flowSaveDialog")) != nullptr; }, kCoreTimeoutMs)) {
      ADD_FAILURE() << "no save dialog after the question";
      return {};
    }
    const QString target = home_.filePath(QStringLiteral("dossier (zwartgemaakt).pdf"));
    EXPECT_EQ(QDir::cleanPath(save->property("selectedFile").toUrl().toLocalFile()), QDir::cleanPath(target));
    QMetaObject::invokeMethod(save, "accept");
    QString notice;
    EXPECT_TRUE(spinUntil(
        [&] {
          notice = textOf(QStringLiteral("viewerNotice"));
          return notice == QStringLiteral("Opgeslagen als dossier (zwartgemaakt).pdf");
        },
        kCoreTimeoutMs))
        << notice.toStdString();
    // The question closes with a short animation; while it is still on screen
    // it is modal and holds the viewer's keys.
    EXPECT_TRUE(spinUntil([&] { return shownObject(window_, "redactSaveDialog") == nullptr; })) << "the question stays";
    return target;
  }

  // Ctrl+F and the name typed: the search's status line reads `status`.
  void expectSearchStatus(const QString& status) {
    QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return focused(QStringLiteral("search-field")); })) << "no search field";
    typeText(QStringLiteral("jansen"));
    EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("search-status")) == status; }, kCoreTimeoutMs))
        << "status: " << textOf(QStringLiteral("search-status")).toStdString();
  }

  // How light page `page` (from 0) of `pdf` is on average inside `fraction`
  // of it, as poppler draws it (0 black, 255 white).
  double lightnessIn(const QString& pdf, int page, const QRectF& fraction) {
    const QString prefix = home_.filePath(QStringLiteral("probe"));
    const QString number = QString::number(page + 1);
    runDossierTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), number,
                                                QStringLiteral("-l"), number, QStringLiteral("-singlefile"),
                                                QStringLiteral("-png"), pdf, prefix});
    const QImage drawn(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    if (drawn.isNull()) return -1;
    const QRect box = QRectF(fraction.x() * drawn.width(), fraction.y() * drawn.height(),
                             fraction.width() * drawn.width(), fraction.height() * drawn.height())
                          .toAlignedRect()
                          .intersected(drawn.rect());
    double sum = 0;
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x, ++count) sum += drawn.pixelColor(x, y).lightness();
    }
    return count ? sum / count : -1;
  }

  QString pageText(const QString& pdf, int page) {
    const QString number = QString::number(page + 1);
    return QString::fromUtf8(runDossierTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"),
                                                                          number, pdf, QStringLiteral("-")})
                                 .out);
  }

  QTemporaryDir home_;
  QString original_;
  QByteArray originalBytes_;
  QList<std::pair<int, QRectF>> names_;
  QQmlEngine engine_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<QQuickWindow> owned_;
  QObject* viewerState_ = nullptr;
};

TEST_F(RedactionWindow, SearchedNameAndDraggedIbanAreBlackedOutInTheCopy) {
  // Ctrl+F and the name typed: three hits, the first current and drawn on
  // the word; stepping on reaches the second and the turned page's word.
  QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("search-field")) != nullptr; })) << "no search field";
  QTest::qWait(100);
  typeText(QStringLiteral("jansen"));
  ASSERT_TRUE(spinUntil([&] { return textOf(QStringLiteral("search-status")) == QStringLiteral("1 van 3"); },
                        kCoreTimeoutMs))
      << "status: " << textOf(QStringLiteral("search-status")).toStdString();
  expectCurrentHitOn(0);
  // Enter steps on: the page already shown redraws its hits (the first is
  // no longer current, within the band around the second).
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return textOf(QStringLiteral("search-status")) == QStringLiteral("2 van 3"); }))
      << "status: " << textOf(QStringLiteral("search-status")).toStdString();
  expectCurrentHitOn(1);
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return textOf(QStringLiteral("search-status")) == QStringLiteral("3 van 3"); }))
      << "status: " << textOf(QStringLiteral("search-status")).toStdString();
  expectCurrentHitOn(2);

  // Escape closes the search; Z takes the redaction tool and its bar.
  QTest::keyClick(window_, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("search-field")) == nullptr; })) << "the search stays open";
  QTest::keyClick(window_, Qt::Key_Z);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("redactBar")) != nullptr; })) << "Z did not take the tool";

  // "Tekst zoeken…", the name, Enter searches, "Alle 3 markeren" marks.
  QQuickItem* searchButton = shown(QStringLiteral("redact-search"));
  ASSERT_NE(searchButton, nullptr);
  EXPECT_EQ(searchButton->property("text").toString(), QStringLiteral("Tekst zoeken…"));
  clickItem(searchButton);
  ASSERT_TRUE(spinUntil([&] { return shownObject(window_, "redactSearchDialog") != nullptr; })) << "no search dialog";
  ASSERT_TRUE(spinUntil([&] { return focused(QStringLiteral("redact-query")); })) << "the dialog's field has no focus";
  typeText(QStringLiteral("Jansen"));
  QTest::keyClick(window_, Qt::Key_Return);
  QQuickItem* markAll = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        markAll = shown(QStringLiteral("redact-main"));
        return markAll && markAll->isEnabled() &&
               markAll->property("text").toString() == QStringLiteral("Alle 3 markeren");
      },
      kCoreTimeoutMs))
      << "main button: " << textOf(QStringLiteral("redact-main")).toStdString();
  clickItem(markAll);
  ASSERT_TRUE(spinUntil([&] { return marks() == 3; })) << marks();
  ASSERT_TRUE(spinUntil([&] { return shownObject(window_, "redactSearchDialog") == nullptr; })) << "the dialog stays";

  // A drag over the IBAN on page 2.
  const auto iban = wordBoxes(original_, kDossierIban);
  ASSERT_EQ(iban.size(), 1);
  const QRectF page2 = showPage(1);
  ASSERT_FALSE(page2.isEmpty()) << "page 2 was not shown";
  const QRectF ibanBox = onScreen(page2, iban[0].second);
  drag(ibanBox.topLeft() - QPointF(4, 4), ibanBox.bottomRight() + QPointF(4, 4));
  ASSERT_TRUE(spinUntil([&] { return marks() == 4; })) << "the drag made no mark: " << marks();

  const QString copy = saveCopyAfterQuestion(QStringLiteral("4 gebieden zwart maken?"));
  ASSERT_FALSE(copy.isEmpty());
  ASSERT_TRUE(QFile::exists(copy));
  const QStringList faults = redactedCopyFaults(copy, {QStringLiteral("Jansen"), kDossierIban}, QStringLiteral("Utrecht"),
                                                home_.filePath(QStringLiteral("qdf.pdf")));
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
  const QString info = QString::fromUtf8(runDossierTool(QStringLiteral("pdfinfo"), {copy}).out);
  EXPECT_FALSE(info.contains(QStringLiteral("Jansen"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Dossier\n")))) << info.toStdString();
  EXPECT_EQ(dossierFileBytes(original_), originalBytes_);
  // Mostly black where the name and the IBAN were.
  EXPECT_LT(lightnessIn(copy, 0, names_[0].second), 64);
  EXPECT_LT(lightnessIn(copy, 2, names_[2].second), 64);
  EXPECT_LT(lightnessIn(copy, 1, iban[0].second), 64);
  EXPECT_GT(lightnessIn(original_, 0, names_[0].second), 150);

  // The open document is the blacked-out copy: a new search finds nothing.
  expectSearchStatus(QStringLiteral("Geen resultaten"));
}

TEST_F(RedactionWindow, AClickOnTheTurnedPagesNameMarksItAndOnlyThatIsBlackedOut) {
  QTest::keyClick(window_, Qt::Key_Z);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("redactBar")) != nullptr; })) << "Z did not take the tool";
  const QRectF page3 = showPage(2);
  ASSERT_FALSE(page3.isEmpty()) << "page 3 was not shown";
  EXPECT_GT(page3.width(), page3.height());  // turned a quarter
  const QRectF word = onScreen(page3, names_[2].second);
  clickAt(word.center());
  ASSERT_TRUE(spinUntil([&] { return marks() == 1; }, kCoreTimeoutMs)) << "the click made no mark: " << marks();

  const QString copy = saveCopyAfterQuestion(QStringLiteral("1 gebied zwart maken?"));
  ASSERT_FALSE(copy.isEmpty());
  ASSERT_TRUE(QFile::exists(copy));
  const QString turned = pageText(copy, 2);
  EXPECT_FALSE(turned.contains(QStringLiteral("Jansen"))) << turned.toStdString();
  EXPECT_TRUE(turned.contains(QStringLiteral("Utrecht"))) << turned.toStdString();
  // Page 1's two stay.
  EXPECT_EQ(pageText(copy, 0).count(QStringLiteral("Jansen")), 2);
  EXPECT_LT(lightnessIn(copy, 2, names_[2].second), 64);
  EXPECT_EQ(runDossierTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy}).exitCode, 0);
  EXPECT_EQ(dossierFileBytes(original_), originalBytes_);
}

TEST_F(RedactionWindow, ACancelledCopyChangesNothingAndTheSavedTitleShows) {
  QTest::keyClick(window_, Qt::Key_Z);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("redactBar")) != nullptr; })) << "Z did not take the tool";
  clickItem(shown(QStringLiteral("redact-search")));
  ASSERT_TRUE(spinUntil([&] { return focused(QStringLiteral("redact-query")); })) << "no search field in focus";

  // A phrase over two lines is found once, as Ctrl+F counts it.
  typeText(QStringLiteral("Utrecht. In Utrecht"));
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return !textOf(QStringLiteral("redact-result")).isEmpty(); }, kCoreTimeoutMs));
  EXPECT_EQ(textOf(QStringLiteral("redact-result")), QStringLiteral("1 keer gevonden op 1 pagina."));
  EXPECT_EQ(textOf(QStringLiteral("redact-main")), QStringLiteral("Markeren"));

  // The name instead; with the last page in view, "Alle 3 markeren" marks
  // and the view goes to the first mark.
  QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("Jansen"));
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return textOf(QStringLiteral("redact-main")) == QStringLiteral("Alle 3 markeren"); },
                        kCoreTimeoutMs))
      << textOf(QStringLiteral("redact-main")).toStdString();
  QObject* canvas = viewerState_->property("canvas").value<QObject*>();
  ASSERT_NE(canvas, nullptr);
  QMetaObject::invokeMethod(canvas, "goToPage", Q_ARG(int, 2), Q_ARG(bool, false));
  ASSERT_TRUE(spinUntil([&] { return canvas->property("currentPage").toInt() == 2; })) << "page 3 not shown";
  clickItem(shown(QStringLiteral("redact-main")));
  ASSERT_TRUE(spinUntil([&] { return marks() == 3; })) << marks();
  ASSERT_TRUE(spinUntil([&] { return canvas->property("currentPage").toInt() == 0; }))
      << "the view stays on page " << canvas->property("currentPage").toInt() + 1;
  ASSERT_TRUE(pageDrawn(0));
  const QRectF firstMark = onScreen(pageOnScreen(0), names_[0].second);
  EXPECT_TRUE(QRectF(0, 0, window_->width(), window_->height()).contains(firstMark))
      << "the first mark is not in sight";

  // Ctrl+S, "Opslaan als kopie…", and the file dialog cancelled: the marks,
  // the open document and the file are as they were.
  QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownObject(window_, "redactSaveDialog") != nullptr; }, 10000));
  QTest::qWait(300);
  clickItem(shown(QStringLiteral("redact-copy")));
  QObject* save = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (save = shownObject(window_, "flowSaveDialog")) != nullptr; }, kCoreTimeoutMs));
  QMetaObject::invokeMethod(save, "reject");
  ASSERT_TRUE(spinUntil([&] {
    return shownObject(window_, "redactSaveDialog") == nullptr && shownObject(window_, "flowSaveDialog") == nullptr;
  }));
  QTest::qWait(500);
  EXPECT_EQ(marks(), 3);
  EXPECT_TRUE(session()->property("dirty").toBool());
  EXPECT_FALSE(QFile::exists(home_.filePath(QStringLiteral("dossier (zwartgemaakt).pdf"))));
  EXPECT_EQ(dossierFileBytes(original_), originalBytes_);
  EXPECT_EQ(textOf(QStringLiteral("documentTitle")), QStringLiteral("Dossier Jansen"));
  expectSearchStatus(QStringLiteral("1 van 3"));  // the open document still has the name
  QTest::keyClick(window_, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("search-field")) == nullptr; }));

  // The next Ctrl+S asks again; overwriting the original takes the name out
  // of the title, and the toolbar shows the saved document's.
  QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownObject(window_, "redactSaveDialog") != nullptr; }, 10000))
      << "Ctrl+S did not ask again";
  QTest::qWait(300);
  clickItem(shown(QStringLiteral("redact-overwrite")));
  QString notice;
  ASSERT_TRUE(spinUntil(
      [&] {
        notice = textOf(QStringLiteral("viewerNotice"));
        return notice == QStringLiteral("Opgeslagen in dossier.pdf");
      },
      kCoreTimeoutMs))
      << notice.toStdString();
  EXPECT_EQ(marks(), 0);
  EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("documentTitle")) == QStringLiteral("Dossier"); }))
      << textOf(QStringLiteral("documentTitle")).toStdString();
  const QString info = QString::fromUtf8(runDossierTool(QStringLiteral("pdfinfo"), {original_}).out);
  EXPECT_FALSE(info.contains(QStringLiteral("Jansen"))) << info.toStdString();
  EXPECT_EQ(pageText(original_, 0).count(QStringLiteral("Jansen")), 0);
}

}  // namespace
}  // namespace folvane::test

// Without a filter, each case runs in a process of its own.
int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
