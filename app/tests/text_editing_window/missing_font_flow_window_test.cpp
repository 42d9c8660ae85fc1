// In-place edits of Ghostscript subset pages on the real core, in a real
// window's application: a font that is on this computer (DejaVu Sans) is used
// without asking; DejaVu Serif renamed "Georgia" is not, and a fake web font
// service offers only the look-alike "Gelasio": the missing-font dialog's
// choices decide the replacement font. A font the page names without
// embedding it is finished with a face of this computer. The saved file
// holds the text and the font, and passes qpdf's check.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "core/async/failure_text.h"
#include "core/async/shared_promise.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/fonts/font_service.h"
#include "core/text_editing/missing_font_dialog_state.h"
#include "core/text_editing/text_commit.h"
#include "core/text_editing/text_layer_model.h"
#include "support/fake_web_fonts.h"
#include "support/font_checks.h"
#include "support/georgia_page.h"
#include "support/qt_app.h"
#include "support/text_edit_checks.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/test_services.h"

namespace folvane::test {
namespace {

using app::EditSession;

// What the missing-font dialog of a commit showed, and the commit's
// notices; the dialog answers with the choice `choose` once its check ends.
struct DialogAnswers {
  QString title;
  QString message;
  QStringList choices;  // titles, " (Aanbevolen)" after the recommended one
  QStringList notices;

  app::TextCommitServices services(app::FontService& fonts, const char* choose) {
    return {
        .find = [&fonts](const QString& family, const QString& baseFont, bool bold,
                         bool italic) { return fonts.find(family, baseFont, bold, italic); },
        .askFont =
            [this, &fonts, choose](const app::MissingFontException& missing) {
              auto* state = new app::MissingFontDialogState(
                  missing, {.availableOnGoogle = [&fonts](const QString& f) { return fonts.availableOnGoogle(f); },
                            .download = [&fonts](const QString& f, bool b,
                                                 bool i) { return fonts.download(f, b, i); },
                            .wideFace = [&fonts](const QString& text, const QString& builtin, bool b,
                                                 bool i) { return fonts.wideFace(text, builtin, b, i); }});
              app::SharedPromise<std::optional<app::PdfFallbackFont>> answer;
              QObject::connect(state, &app::MissingFontDialogState::finished, state,
                               [answer, state](std::optional<app::PdfFallbackFont> font) {
                                 answer.resolve(font);
                                 state->deleteLater();
                               });
              QObject::connect(state, &app::MissingFontDialogState::changed, state, [this, state, choose] {
                if (state->checking() || state->downloading() || !choices.isEmpty()) return;
                title = state->title();
                message = state->message();
                for (const auto& choice : state->choiceList()) {
                  choices << choice.title + (choice.recommended ? QStringLiteral(" (Aanbevolen)") : QString());
                }
                if (choose) state->choose(QString::fromLatin1(choose));
              });
              state->start();
              return answer.future();
            },
        .notice = [this](const QString& line) { notices << line; },
        .refreshSearch = nullptr,
        .viewerShown = nullptr,
        .isDownloaded = [&fonts](const QString& path) { return fonts.isDownloaded(path); },
    };
  }
};

// The text layer of the first page at one pixel per point, the editor of
// its first block ("Hallo wereld") opened and the block's font looked up.
void openEditor(app::TextLayerModel& layer, EditSession& session, app::FontService& fonts, app::PdfTextBlock& block) {
  layer.setFind([&fonts](const QString& family, const QString& baseFont, bool bold, bool italic) {
    return fonts.find(family, baseFont, bold, italic);
  });
  layer.setRenderedWidth(595);
  layer.setRenderedHeight(842);
  layer.setPageWidthPt(595);
  layer.setSession(&session);
  layer.setPage(0);
  ASSERT_TRUE(spinUntil([&] { return layer.hotspots().size() == 2; }, kEngineTimeoutMs));
  block = layer.blocks().first();
  ASSERT_EQ(app::fromWire(block.first.text), QStringLiteral("Hallo wereld"));
  layer.startEdit(0);
  ASSERT_TRUE(spinUntil([&] { return layer.editor().value("status") != QStringLiteral("zoeken…"); },
                        kEngineTimeoutMs));
}

// A written page opened in an editing session with a font folder of its own,
// the editor of its first block open (openEditor).
struct OpenedBlock {
  void open(const QByteArray& page) {
    doc = openWritten(dir, QStringLiteral("tekst.pdf"), page);
    ASSERT_TRUE(doc);
    session.emplace(doc.get(), false);
    fonts.emplace(app::FontService::Core::bridge(), dir.filePath(QStringLiteral("fonts")));
    openEditor(layer, *session, *fonts, block);
  }

  QTemporaryDir dir;
  std::shared_ptr<app::PdfDocument> doc;
  std::optional<EditSession> session;
  std::optional<app::FontService> fonts;
  app::TextLayerModel layer;
  app::PdfTextBlock block;
};

// Saves the session; the file holds `text`, names `font` among its fonts
// (pdffonts) and passes qpdf's check.
void expectSavedWith(EditSession& session, const app::PdfDocument& doc, const QString& text, const QString& font) {
  ASSERT_EQ(failureTextOf(session.save()), QString());
  EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {doc.path(), QStringLiteral("-")}).contains(text));
  const QString fontList = toolOutput(QStringLiteral("pdffonts"), {doc.path()});
  EXPECT_TRUE(fontList.contains(font)) << fontList.toStdString();
  int code = -1;
  const QString check = toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc.path()}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
}

TEST(MissingFontFlowWindow, TheFontIsFoundOrChosenAndTheFileHoldsTextAndFont) {
  startEngine();
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  app::test::RenamedFonts::shared().makeFromSerif(QStringLiteral("Gelasio"));
  app::test::FakeHttpsServer server;
  app::test::FakeWebFonts webFonts(server);
  webFonts.offer(QStringLiteral("Gelasio"));
  ASSERT_TRUE(server.listen());
  app::test::TestServicesFile services(QMap<QString, QString>{{"webFonts", server.origin()}});

  const struct {
    const char* family;
    const char* choose;  // the dialog's answer; none when it must not open
    const char* chip;
    const char* notice;
    int filesWritten;
    const char* savedFont;  // in pdffonts' list of the saved file
  } cases[] = {
      {"DejaVu Sans", nullptr, "op je pc", "DejaVu Sans van je pc gebruikt en in de PDF ingesloten", 0,
       "DejaVuSans"},
      {"Georgia", "substitute", "deels ingesloten", "Gelasio gedownload en in de PDF ingesloten", 4, "Gelasio"},
      {"Georgia", "builtin", "deels ingesloten", "Standaardletter Times gebruikt", 0, "Times"},
  };
  for (const auto& c : cases) {
    const bool onThisComputer = c.choose == nullptr;
    SCOPED_TRACE(onThisComputer ? c.family : c.choose);
    // The editor's chip: where the font was found.
    OpenedBlock opened;
    opened.open(onThisComputer ? subsetPage(opened.dir, QStringLiteral("/usr/share/fonts/truetype/dejavu"),
                                            QStringLiteral("DejaVuSans"))
                               : georgiaPage(opened.dir));
    if (::testing::Test::HasFatalFailure()) return;
    const app::PdfTextBlock& block = opened.block;
    app::TextLayerModel& layer = opened.layer;
    EXPECT_EQ(app::fromWire(block.first.family), QString::fromUtf8(c.family));
    // Ghostscript embeds a subset ("XXXXXX+…"), which PDFium's name no longer shows.
    EXPECT_TRUE(block.first.embedded);
    EXPECT_TRUE(block.first.subset);
    EXPECT_EQ(layer.editor().value("status").toString(), QString::fromUtf8(c.chip));

    DialogAnswers dialog;
    const app::TextCommitServices commit = dialog.services(*opened.fonts, c.choose);
    auto written = app::commitTextEdit(&*opened.session, 0, block, QStringLiteral("Hallo Folvane"), commit);
    ASSERT_EQ(failureTextOf(written), QString());
    if (onThisComputer) {
      EXPECT_EQ(dialog.title, QString());
    } else {
      EXPECT_EQ(dialog.title, QStringLiteral("Lettertype Georgia ontbreekt"));
      EXPECT_EQ(dialog.choices, QStringList({QStringLiteral("Vervangen door Gelasio (Aanbevolen)"),
                                             QStringLiteral("Standaardletter Times")}));
    }
    EXPECT_EQ(dialog.notices, QStringList{QString::fromUtf8(c.notice)});
    EXPECT_EQ(QDir(opened.dir.filePath(QStringLiteral("fonts"))).entryList(QDir::Files).size(), c.filesWritten);

    expectSavedWith(*opened.session, *opened.doc, QStringLiteral("Hallo Folvane"), QString::fromLatin1(c.savedFont));
  }
}

// A font file of the user font folder that cannot be read any more (damaged
// or changed by hand after the core listed it): when the editor opens, it
// is refused with a Dutch text and the line is drawn in the standard face
// of its kind; the edit then goes on in that face, without asking.
TEST(MissingFontFlowWindow, AnUnreadableFontFileIsRefusedInDutchAndTheEditGoesOnInTheStandardFace) {
  startEngine();
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  QTemporaryDir dir;
  auto doc = openWritten(dir, QStringLiteral("tekst.pdf"), georgiaPage(dir));
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  const QString folder = dir.filePath(QStringLiteral("fonts"));
  app::FontService fonts(app::FontService::Core::bridge(), folder);
  // Gelasio, Georgia's look-alike, placed in the folder and listed by the core.
  app::test::RenamedFonts::shared().makeFromSerif(QStringLiteral("Gelasio"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = QDir(folder).filePath(QStringLiteral("Gelasio-Regular.ttf"));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write(app::test::RenamedFonts::shared().bytes(QStringLiteral("Gelasio"), false, false));
  written.close();
  auto listed = fonts.find(QStringLiteral("Georgia"), QString());
  ASSERT_TRUE(waitFor(listed, kEngineTimeoutMs));
  ASSERT_TRUE(listed.result().has_value());
  ASSERT_EQ(listed.result()->path, file);
  // Then damaged: the first bytes of a font, the rest gone.
  ASSERT_TRUE(written.open(QIODevice::ReadWrite));
  ASSERT_TRUE(written.resize(64));
  written.close();

  const QString refused =
      QStringLiteral("Lettertype Gelasio-Regular.ttf kan niet worden gelezen. Standaardletter Times gebruikt");
  app::TextLayerModel layer;
  QStringList shown;
  QObject::connect(&layer, &app::TextLayerModel::notice, [&](const QString& line) { shown << line; });
  app::PdfTextBlock block;
  openEditor(layer, session, fonts, block);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(shown, QStringList{refused});
  EXPECT_EQ(layer.editor().value("family").toString(), QStringLiteral("Nimbus Roman"));

  DialogAnswers dialog;
  auto edited = app::commitTextEdit(&session, 0, block, QStringLiteral("Hallo Folvane"), dialog.services(fonts, nullptr));
  ASSERT_EQ(failureTextOf(edited), QString());
  EXPECT_EQ(dialog.title, QString()) << "asked for a font";
  EXPECT_EQ(dialog.notices, QStringList{refused});
  expectSavedWith(session, *doc, QStringLiteral("Hallo Folvane"), QStringLiteral("Times-Roman"));
}

// A page that names Garamond without embedding it: the block goes by that
// name, and new text the standard face cannot show ("ĳ") is finished with a
// face of this computer that has every character, without any download.
TEST(MissingFontFlowWindow, ANonEmbeddedFontIsFinishedWithAnInstalledFace) {
  startEngine();
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  QTemporaryDir dir;
  QFile source(standardFontPdf(dir, QStringLiteral("bron.pdf"), {{QStringLiteral("Garamond"), QStringLiteral("Hallo wereld")}}));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  auto doc = openWritten(dir, QStringLiteral("tekst.pdf"), source.readAll());
  ASSERT_TRUE(doc);
  EditSession session(doc.get(), false);
  app::FontService fonts(app::FontService::Core::bridge(), dir.filePath(QStringLiteral("fonts")));
  auto blocks = session.textBlocks(0);
  ASSERT_TRUE(waitFor(blocks, kEngineTimeoutMs));
  ASSERT_EQ(blocks.result().size(), 1);
  const app::PdfTextBlock block = blocks.result().first();
  EXPECT_EQ(app::fromWire(block.first.family), QStringLiteral("Garamond"));
  EXPECT_FALSE(block.first.embedded);

  DialogAnswers dialog;
  const QString text = QStringLiteral("Prĳs incl. ĳzer.");
  auto written = app::commitTextEdit(&session, 0, block, text, dialog.services(fonts, "installed"));
  ASSERT_EQ(failureTextOf(written), QString());
  EXPECT_EQ(dialog.title, QStringLiteral("Lettertype Garamond ontbreekt"));
  EXPECT_EQ(dialog.message, QStringLiteral("De PDF noemt Garamond alleen bij naam: het lettertype zit er niet in en "
                                           "staat niet op je pc. Kies een lettertype voor je nieuwe tekst."));
  EXPECT_EQ(dialog.choices, QStringList({QStringLiteral("Vervangen door Liberation Serif (Aanbevolen)"),
                                         QStringLiteral("Standaardletter Times")}));
  EXPECT_EQ(dialog.notices,
            QStringList{QStringLiteral("Liberation Serif van je pc gebruikt en in de PDF ingesloten")});
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("fonts"))).entryList(QDir::Files).isEmpty());

  expectSavedWith(session, *doc, text, QStringLiteral("LiberationSerif"));
}

// A page as TeX sets it: "Hallo wereld" and "Tweede blok" in a subset of
// Computer Modern ("XXXXXX+CMR10", family "Computer Modern"; here URW's
// Nimbus Roman under those names), embedded by Ghostscript, its
// descriptor's /Flags 4 as TeX writes them (symbolic, nothing about serifs).
QByteArray texSubsetPage(const QTemporaryDir& dir) {
  QFile source(QStringLiteral("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1"));
  EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << "fonts-urw-base35";
  QByteArray program = source.readAll();
  program.replace("%!PS-AdobeFont-1.0: NimbusRoman-Regular", "%!PS-AdobeFont-1.0: CMR10");
  program.replace("/FontName /NimbusRoman-Regular", "/FontName /CMR10");
  program.replace("/FamilyName (Nimbus Roman)", "/FamilyName (Computer Modern)");
  program.replace("/FullName (Nimbus Roman Regular)", "/FullName (CMR10)");
  QFile font(dir.filePath(QStringLiteral("CMR10.pfa")));
  EXPECT_TRUE(font.open(QIODevice::WriteOnly));
  font.write(program);
  font.close();
  QByteArray pdf = subsetPage(dir, dir.path(), QStringLiteral("CMR10"));
  // Padded to the same length: every offset of the file stays right.
  static const QRegularExpression written(QStringLiteral("/Flags \\d+"));
  const QRegularExpressionMatch m = written.match(QString::fromLatin1(pdf));
  EXPECT_TRUE(m.hasMatch());
  if (m.hasMatch()) {
    pdf.replace(m.capturedStart(), m.capturedLength(), QByteArray("/Flags 4").leftJustified(m.capturedLength(), ' '));
  }
  return pdf;
}

// A serif font that is embedded as a subset and installed nowhere, edited
// with letters the subset lacks: the editor draws it in a serif face, the
// dialog offers serif faces, and the saved line is serif. Its kind comes
// from TeX's name (Computer Modern), not from the descriptor's flags (TeX
// writes 4, which says nothing about serifs).
TEST(MissingFontFlowWindow, ASerifSubsetIsReplacedByASerifFace) {
  startEngine();
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  const struct {
    const char* text;
    const char* choose;
    const char* choices;
    const char* notice;
    const char* savedFont;  // in pdffonts' list of the saved file
  } cases[] = {
      {"Hallo Folvane", "builtin", "Standaardletter Times", "Standaardletter Times gebruikt",
       "Times-Roman"},
      {"Hallo Łódź", "installed",
       "Vervangen door Liberation Serif (Aanbevolen)|Standaardletter Times",
       "Liberation Serif van je pc gebruikt en in de PDF ingesloten", "LiberationSerif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    OpenedBlock opened;
    opened.open(texSubsetPage(opened.dir));
    if (::testing::Test::HasFatalFailure()) return;
    const app::PdfTextBlock& block = opened.block;
    app::TextLayerModel& layer = opened.layer;
    EXPECT_TRUE(block.first.embedded);
    EXPECT_EQ(layer.editor().value("status").toString(), QStringLiteral("deels ingesloten"));
    // Drawn in the serif standard face, as readers draw the saved Times.
    const QString drawn = layer.editor().value("family").toString();
    EXPECT_EQ(drawn, QStringLiteral("Nimbus Roman"));
    EXPECT_EQ(plainFontName(QFontInfo(QFont(drawn)).family()), QStringLiteral("nimbusroman"));

    DialogAnswers dialog;
    auto written = app::commitTextEdit(&*opened.session, 0, block, QString::fromUtf8(c.text),
                                       dialog.services(*opened.fonts, c.choose));
    ASSERT_EQ(failureTextOf(written), QString());
    EXPECT_EQ(dialog.title, QStringLiteral("Lettertype %1 ontbreekt").arg(app::fromWire(block.first.family)));
    EXPECT_EQ(dialog.choices.join(u'|'), QString::fromUtf8(c.choices));
    EXPECT_EQ(dialog.notices, QStringList{QString::fromUtf8(c.notice)});

    expectSavedWith(*opened.session, *opened.doc, QString::fromUtf8(c.text), QString::fromLatin1(c.savedFont));
  }
}

}  // namespace
}  // namespace folvane::test
