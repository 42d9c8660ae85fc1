// The text layer and the commit of an in-place edit on the real core, with
// a page whose text is set in a subset of DejaVu Sans: settling before the
// blocks are asked, hotspots, finishing the editor, an edit that needs
// letters the subset lacks, and the text tool's click before the blocks
// are read.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/async/failure_text.h"
#include "core/async/shared_promise.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/fonts/font_service.h"
#include "core/text_editing/text_commit.h"
#include "core/edit_session/text_placement.h"
#include "core/text_editing/text_click.h"
#include "core/text_editing/text_layer_model.h"
#include "core/viewer/viewer_state.h"
#include "support/qt_app.h"
#include "support/text_edit_checks.h"
#include "support/real_core.h"
#include "support/real_core_document.h"

namespace folvane::test {
namespace {

using app::EditSession;
using app::TextLayerModel;




class TextLayerOnCore : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    doc_ = openWritten(dir_, QStringLiteral("tekst.pdf"),
                       subsetPage(dir_, QStringLiteral("/usr/share/fonts/truetype/dejavu"),
                                  QStringLiteral("DejaVuSans")));
    ASSERT_TRUE(doc_);
    session_ = std::make_unique<EditSession>(doc_.get(), false);
  }

  std::unique_ptr<TextLayerModel> layer() {
    auto model = std::make_unique<TextLayerModel>();
    model->setRenderedWidth(595);
    model->setRenderedHeight(842);
    model->setPageWidthPt(595);
    model->setCommit([this](int page, const app::PdfTextBlock&, const QString& text) {
      commits_ << QStringLiteral("%1:%2").arg(page).arg(text);
      return pendingCommit_.future();
    });
    model->setSession(session_.get());
    model->setPage(0);
    return model;
  }

  // A viewer of the document, with a session of its own.
  std::unique_ptr<app::ViewerState> openViewer() {
    auto viewer = std::make_unique<app::ViewerState>();
    app::ViewerDocumentLink link;
    link.pages = app::pageSizesFrom(doc_->pageSizes());
    link.name = doc_->name();
    viewer->setDocument(std::move(link), false, doc_.get());
    return viewer;
  }

  QTemporaryDir dir_;
  std::shared_ptr<app::PdfDocument> doc_;
  std::unique_ptr<EditSession> session_;
  QStringList commits_;
  app::SharedPromise<void> pendingCommit_;
};

TEST_F(TextLayerOnCore, APageScrolledPastNeverAsksAndASettledOneShowsHotspots) {
  auto passing = layer();
  EXPECT_FALSE(passing->settled());
  spinUntil([] { return false; }, 100);
  passing->leave();  // scrolled away within 250 ms
  spinUntil([] { return false; }, 400);
  EXPECT_FALSE(passing->settled());
  EXPECT_FALSE(session_->hasTextBlocks(0));

  auto staying = layer();
  EXPECT_FALSE(staying->settled());
  ASSERT_TRUE(spinUntil([&] { return staying->hotspots().size() == 2; }, kEngineTimeoutMs));
  EXPECT_TRUE(session_->hasTextBlocks(0));

  // Blocks already held: hotspots at once.
  auto again = layer();
  EXPECT_TRUE(again->settled());
  EXPECT_EQ(again->hotspots().size(), 2);
}

TEST_F(TextLayerOnCore, EditingHidesTheBlocksHotspotAndFinishesOnce) {
  auto model = layer();
  ASSERT_TRUE(spinUntil([&] { return model->hotspots().size() == 2; }, kEngineTimeoutMs));
  const int first = model->hotspots()[0].toMap().value(QStringLiteral("block")).toInt();
  model->startEdit(first);
  ASSERT_TRUE(model->editing());
  EXPECT_EQ(model->hotspots().size(), 1);
  const QVariantMap editor = model->editor();
  EXPECT_EQ(editor.value(QStringLiteral("text")).toString(), QStringLiteral("Hallo wereld"));
  // The lookup finds the whole font on this computer.
  ASSERT_TRUE(spinUntil([&] { return model->editor().value(QStringLiteral("status")) != QStringLiteral("zoeken…"); },
                        kEngineTimeoutMs));
  EXPECT_EQ(model->editor().value(QStringLiteral("status")).toString(), QStringLiteral("op je pc"));

  // Esc and an unchanged text close without calling the viewer.
  EXPECT_EQ(failureTextOf(model->finishEdit(std::nullopt)), QString());
  EXPECT_FALSE(model->editing());
  model->startEdit(first);
  EXPECT_EQ(failureTextOf(model->finishEdit(QStringLiteral("Hallo wereld"))), QString());
  EXPECT_FALSE(model->editing());
  EXPECT_TRUE(commits_.isEmpty());

  // Two quick Ctrl+Enter: one commit.
  model->startEdit(first);
  auto one = model->finishEdit(QStringLiteral("Hallo daar"));
  auto two = model->finishEdit(QStringLiteral("Hallo daar"));
  EXPECT_EQ(commits_, QStringList{QStringLiteral("0:Hallo daar")});
  EXPECT_TRUE(model->editor().value(QStringLiteral("busy")).toBool());
  pendingCommit_.resolve();
  EXPECT_EQ(failureTextOf(one), QString());
  EXPECT_EQ(failureTextOf(two), QString());
  EXPECT_FALSE(model->editor().value(QStringLiteral("busy")).toBool());
}

// An edit renumbers the page's objects: until the page is read again the
// layer offers no hotspot for the blocks read before it, and the block
// tapped then is the one changed.
TEST_F(TextLayerOnCore, AfterAnEditOnlyBlocksOfThePageAsItIsNowAreOffered) {
  auto model = layer();
  model->setCommit([this](int page, const app::PdfTextBlock& block, const QString& text) {
    return session_->editText(page, block, text).then([](const app::PdfBlockEditResult&) {});
  });
  const auto spotReading = [&model](const char* text) {
    for (const QVariant& spot : model->hotspots()) {
      const int b = spot.toMap().value(QStringLiteral("block")).toInt();
      if (model->blocks()[b].lines.front() == text) return b;
    }
    return -1;
  };
  ASSERT_TRUE(spinUntil([&] { return spotReading("Hallo wereld") >= 0; }, kEngineTimeoutMs));
  model->startEdit(spotReading("Hallo wereld"));
  ASSERT_EQ(failureTextOf(model->finishEdit(QStringLiteral("Hallo weer"))), QString());
  const QList<app::PdfTextBlock> offered = model->blocks();
  auto now = session_->textBlocks(0);
  ASSERT_EQ(failureTextOf(now), QString());
  for (const app::PdfTextBlock& b : offered) {
    EXPECT_TRUE(now.result().contains(b)) << "outdated block offered: " << b.lines.front();
  }
  int tweede = -1;
  ASSERT_TRUE(spinUntil([&] { return (tweede = spotReading("Tweede blok")) >= 0; }, kEngineTimeoutMs));
  model->startEdit(tweede);
  ASSERT_EQ(failureTextOf(model->finishEdit(QStringLiteral("Tweede woord"))), QString());
  ASSERT_EQ(failureTextOf(session_->save()), QString());
  const QString text = toolOutput(QStringLiteral("pdftotext"), {doc_->path(), QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Hallo weer"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Tweede woord"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("wereld"))) << text.toStdString();
}

TEST_F(TextLayerOnCore, ABlockReplacedByATextBoxHasNoHotspot) {
  auto model = layer();
  ASSERT_TRUE(spinUntil([&] { return model->hotspots().size() == 2; }, kEngineTimeoutMs));
  model->startEdit(model->hotspots()[1].toMap().value(QStringLiteral("block")).toInt());
  auto box = session_->convertEditingText();
  ASSERT_EQ(failureTextOf(box), QString());
  settle();
  EXPECT_FALSE(model->editing());
  EXPECT_EQ(model->hotspots().size(), 1);
}

TEST_F(TextLayerOnCore, LettersTheSubsetLacksComeFromTheWholeFontOnThisComputer) {
  auto blocks = session_->textBlocks(0);
  ASSERT_EQ(failureTextOf(blocks), QString());
  const app::PdfTextBlock block = blocks.result().first();
  ASSERT_EQ(app::fromWire(block.first.text), QStringLiteral("Hallo wereld"));

  app::FontService fonts(app::FontService::Core::bridge(), dir_.filePath(QStringLiteral("fonts")));
  QStringList notices;
  int dialogs = 0;
  app::TextCommitServices services{
      .find = [&fonts](const QString& family, const QString& baseFont, bool bold,
                       bool italic) { return fonts.find(family, baseFont, bold, italic); },
      .askFont =
          [&dialogs](const app::MissingFontException&) {
            ++dialogs;
            return app::readyFuture(std::optional<app::PdfFallbackFont>());
          },
      .notice = [&notices](const QString& line) { notices << line; },
      .refreshSearch = nullptr,
      .viewerShown = nullptr,
  };
  auto written = app::commitTextEdit(session_.get(), 0, block, QStringLiteral("Hallo Folvane"), services);
  ASSERT_EQ(failureTextOf(written), QString());
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(notices, QStringList{QStringLiteral("DejaVu Sans van je pc gebruikt en in de PDF ingesloten")});

  ASSERT_EQ(failureTextOf(session_->save()), QString());
  int code = -1;
  EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {doc_->path(), QStringLiteral("-")}).contains(QStringLiteral("Hallo Folvane")));
  EXPECT_TRUE(toolOutput(QStringLiteral("pdffonts"), {doc_->path()}).contains(QStringLiteral("DejaVuSans")));
  const QString check = toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc_->path()}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
}

// The viewer's text layer commits through the viewer's flows: their font
// finder, the viewer's notice and the search refresh; once the viewer has
// gone while the finder was still looking, nothing is written or shown.
TEST_F(TextLayerOnCore, TheViewersLayerCommitsThroughItsFlows) {
  struct Case {
    const char* name;
    bool viewerGoes;
  };
  // The viewer that goes first: the other one's edit reaches the document.
  const Case cases[] = {{"viewer gone during the lookup", true}, {"viewer stays", false}};
  app::FontService fonts(app::FontService::Core::bridge(), dir_.filePath(QStringLiteral("fonts")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shown = openViewer();
    app::ViewerState& viewer = *shown;
    QStringList notices;
    QObject::connect(&viewer, &app::ViewerState::notice, [&notices](const QString& t) { notices << t; });
    QStringList asked;
    int refreshed = 0;
    app::SharedPromise<std::optional<app::FoundFont>> lookup;
    app::ViewerFlows::Services fs = app::ViewerFlows::Services::standard();
    fs.findFont = [&](const QString& family, const QString& baseFont, bool bold, bool italic) {
      asked << family;
      if (c.viewerGoes) return lookup.future();
      return fonts.find(family, baseFont, bold, italic);
    };
    fs.refreshSearch = [&refreshed] { ++refreshed; };
    viewer.flows()->setServices(fs);

    TextLayerModel model;
    model.setRenderedWidth(595);
    model.setRenderedHeight(842);
    model.setPageWidthPt(595);
    model.setSession(viewer.session());
    model.setFlowsObject(viewer.flows());
    EXPECT_EQ(model.flows(), viewer.flows());
    model.setPage(0);
    ASSERT_TRUE(spinUntil([&] { return model.hotspots().size() == 2; }, kEngineTimeoutMs));
    model.startEdit(model.hotspots()[0].toMap().value(QStringLiteral("block")).toInt());
    ASSERT_EQ(model.editor().value(QStringLiteral("text")).toString(), QStringLiteral("Hallo wereld"));
    auto finished = model.finishEdit(QStringLiteral("Hallo Folvane"));
    if (c.viewerGoes) {
      ASSERT_TRUE(spinUntil([&] { return !asked.isEmpty(); }, kEngineTimeoutMs));
      viewer.leaveGuard()->dispose();
      lookup.resolve(std::nullopt);
    }
    // The edit of a viewer that went may end as cancelled.
    const QString failed = failureTextOf(finished);
    if (!c.viewerGoes) ASSERT_EQ(failed, QString());
    EXPECT_EQ(asked, QStringList{QStringLiteral("DejaVu Sans")});
    if (c.viewerGoes) {
      EXPECT_TRUE(notices.isEmpty());
      EXPECT_EQ(refreshed, 0);
      continue;
    }
    EXPECT_EQ(notices, QStringList{QStringLiteral("DejaVu Sans van je pc gebruikt en in de PDF ingesloten")});
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(viewer.session()->dirty());
  }
}

// The page is drawn 595 × 842 pixels: one pixel per point. "Hallo wereld"
// has its baseline 82 pt below the page's top, "Tweede blok" 242 pt.
constexpr QSizeF kDrawn(595, 842);
constexpr QPointF kOnFirstLine(100, 78);
constexpr QPointF kOnSecondBlock(100, 238);
constexpr QPointF kFree(300, 450);

// The text tool's click that no hotspot took, made before the page's
// blocks were read (as a click right after the tool was chosen is): it
// waits for the blocks, then opens the editor of the block under it or,
// on free page area, makes a new box; a later click, or another tool
// chosen meanwhile, drops it.
TEST_F(TextLayerOnCore, AClickBeforeTheBlocksAreReadEditsTheTextUnderItOrMakesABox) {
  struct Case {
    const char* name;
    QList<QPointF> clicks;  // made one after the other, before any answer
    bool otherTool;         // the read tool chosen right after the clicks
    QString edited;         // the block whose editor opens, if any
    bool newBox;            // a new box being typed in at the last click
  };
  const Case cases[] = {
      {"on the first line", {kOnFirstLine}, false, QStringLiteral("Hallo wereld"), false},
      {"on the second block", {kOnSecondBlock}, false, QStringLiteral("Tweede blok"), false},
      {"on free area", {kFree}, false, QString(), true},
      {"text, then free area", {kOnFirstLine, kFree}, false, QString(), true},
      {"free area, then text", {kFree, kOnSecondBlock}, false, QStringLiteral("Tweede blok"), false},
      {"another tool chosen meanwhile", {kOnFirstLine}, true, QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shown = openViewer();
    app::ViewerState& viewer = *shown;
    app::EditSession* session = viewer.session();
    viewer.setTool(app::ViewerTool::text);
    ASSERT_FALSE(session->hasTextBlocks(0));
    for (const QPointF& at : c.clicks) {
      viewer.textToolClick(0, at.x() / kDrawn.width(), at.y() / kDrawn.height(), kDrawn.width(), kDrawn.height());
    }
    if (c.otherTool) viewer.setTool(app::ViewerTool::read);
    // Nothing happens before the blocks are read.
    EXPECT_FALSE(session->textTarget().has_value());
    EXPECT_TRUE(session->placements().isEmpty());
    ASSERT_EQ(failureTextOf(session->textBlocks(0)), QString());
    spinUntil([&] { return session->textTarget() || !session->placements().isEmpty(); }, 500);

    EXPECT_EQ(session->textTarget() ? app::fromWire(session->textTarget()->block.first.text) : QString(), c.edited);
    if (!c.newBox) {
      EXPECT_TRUE(session->placements().isEmpty());
      continue;
    }
    ASSERT_EQ(session->placements().size(), 1);
    const auto& box = session->placements().first();
    EXPECT_EQ(session->editingId(), std::optional<QString>(box->id));
    EXPECT_NEAR(box->rect.x(), kFree.x() / kDrawn.width(), 1e-6);
  }
}

// A hotspot reaches 2 px beyond its block: a click just above a line's box
// still edits the line; one well above it makes a box.
TEST_F(TextLayerOnCore, AClickAtTheEdgeOfALineTakesTheHotspotsMargin) {
  const auto read = session_->textBlocks(0);
  ASSERT_EQ(failureTextOf(read), QString());
  const QList<app::PdfTextBlock> blocks = read.result();
  ASSERT_FALSE(blocks.isEmpty());
  const QRectF line = app::text_layer::hotspotRect(blocks.first(), kDrawn).adjusted(2, 2, -2, -2);
  struct Case {
    const char* name;
    QPointF at;
    bool onLine;
  };
  const Case cases[] = {
      {"inside", line.center(), true},
      {"1 px above", QPointF(line.center().x(), line.top() - 1), true},
      {"4 px above", QPointF(line.center().x(), line.top() - 4), false},
      {"1 px right", QPointF(line.right() + 1, line.center().y()), true},
      {"4 px right", QPointF(line.right() + 4, line.center().y()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = app::text_layer::blockAt(*session_, 0, blocks, c.at, kDrawn);
    EXPECT_EQ(hit.has_value(), c.onLine);
  }
}

}  // namespace
}  // namespace folvane::test
