// The open document over a stand-in core: opening, names and titles, closing
// exactly once, page order and merging.
#include <gtest/gtest.h>

#include "bridge/api/pdf.h"
#include "core/document/pdf_document.h"
#include "document/fake_renderer.h"
#include "support/fake_core.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::BridgeError;
using app::PdfDocument;
using app::PdfDocumentInfo;

// Runs PdfDocument against FakeCore, whose answers are picked by call id, and checks what the
// document reports and which close calls reach the core. SetUp installs one answer function for
// synchronous calls and one for asynchronous ones; a test changes the outcome by replacing
// `opening` or syncAnswer before it opens anything. Futures are waited for before their result is
// read. closes() counts in the recorded dispatches, so its number covers the calls made up to that
// moment.
PdfDocumentInfo threePages(std::uint32_t handle, std::optional<std::string> title = std::nullopt) {
  PdfDocumentInfo info;
  info.handle = handle;
  info.pageCount = 3;
  info.pages = {{100, 200}, {300, 400}, {500, 600}};
  info.title = std::move(title);
  return info;
}

// A stand-in core with documents to open: opening answers `info`, a render
// answers a picture of the asked size in the page's colour.
class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useFakeCore();
    FakeCore::get().syncAnswer = [](int id, const Bytes&) -> std::optional<Bytes> {
      if (id == 28) return okFrame(app::PdfLock::signOnly);
      if (id == 58) return okFrame(app::PdfSignatureState{});
      return Bytes{0};
    };
    // Captures `this` and reads `opening` when the call arrives, so a test can still change the
    // frame after SetUp has run.
    FakeCore::get().asyncAnswer = [this](int id, const Bytes& message) -> std::optional<Bytes> {
      // openFile, openBytes and merge get the same frame, so two documents opened in one test both
      // carry handle 4.
      if (id == 33 || id == 34 || id == 29) return opening;
      if (id == 42) {
        bridge::WireReader r(message.data(), message.size());
        // Fields are read in wire order, so the handle has to be consumed although the answer does
        // not need it.
        r.scalar<std::uint32_t>();  // the document
        const auto page = r.scalar<std::uint32_t>();
        const auto width = r.scalar<std::uint32_t>();
        const auto height = r.scalar<std::uint32_t>();
        return okFrame(solidPicture(width, height, pageColor(static_cast<int>(page))));
      }
      return std::nullopt;
    };
  }

  std::shared_ptr<PdfDocument> open(const QString& path) {
    auto future = PdfDocument::openFile(path);
    // ASSERT_TRUE cannot be used in a function that returns a value. result() rethrows a stored
    // failure, so tests of a failing open call openFile themselves.
    EXPECT_TRUE(waitFor(future));
    return future.result();
  }
  int closes(std::uint32_t handle) const {
    int n = 0;
    // Adds 1 for a close whose message is exactly this handle; closes of other handles are not
    // counted.
    for (const auto& d : FakeCore::get().dispatches) n += d.id == 15 && d.message == wireBytes(handle);
    return n;
  }

  // The title is present but empty, not absent, which is the case the title check needs.
  std::optional<Bytes> opening = okFrame(threePages(4, std::string("")));
};

TEST(PdfDocumentName, IsThePartAfterTheLastSlash) {
  const struct {
    QString path, name;
  } cases[] = {
      {"brief.pdf", "brief.pdf"},
      {"/home/an/Documenten/brief.pdf", "brief.pdf"},
      {"C:\\a/b.pdf", "b.pdf"},
      {"map\\brief.pdf", "map\\brief.pdf"},  // a backslash is part of a Linux file name
      {"/home/an/", ""},
      {"", ""},
  };
  // Only a forward slash separates: C:\a/b.pdf gives b.pdf, and a path that ends in a slash gives
  // an empty name.
  for (const auto& c : cases) EXPECT_EQ(PdfDocument::basename(c.path), c.name) << c.path.toStdString();
}

TEST_F(PdfDocumentTest, OpensWithNameLockAndTitleFromTheCore) {
  auto doc = open(QStringLiteral("/tmp/Jaarverslag 2024.pdf"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->handle(), 4u);
  EXPECT_EQ(doc->pageCount(), 3);
  EXPECT_EQ(doc->name(), QStringLiteral("Jaarverslag 2024.pdf"));
  EXPECT_EQ(doc->path(), QStringLiteral("/tmp/Jaarverslag 2024.pdf"));
  EXPECT_EQ(doc->lockLevel(), app::PdfLock::signOnly);
  EXPECT_EQ(doc->title(), doc->name()) << "an empty metadata title shows the file name";
  doc->setMetaTitle(QStringLiteral("Jaarverslag"));
  EXPECT_EQ(doc->title(), QStringLiteral("Jaarverslag"));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(doc->pageSizes(), (QList<QSizeF>{{100, 200}, {300, 400}, {500, 600}}));
  EXPECT_FALSE(doc->isPdfa());
}

TEST_F(PdfDocumentTest, BytesAndMergesHaveTheCallersNameAndNoPath) {
  auto fromBytes = PdfDocument::openBytes(QByteArray("%PDF-1.7"), QStringLiteral("bijlage.pdf"));
  auto merged = PdfDocument::merge({4, 5}, QStringLiteral("Samengevoegd.pdf"));
  ASSERT_TRUE(waitFor(fromBytes));
  ASSERT_TRUE(waitFor(merged));
  EXPECT_EQ(fromBytes.result()->name(), QStringLiteral("bijlage.pdf"));
  EXPECT_FALSE(fromBytes.result()->hasPath());
  EXPECT_EQ(merged.result()->name(), QStringLiteral("Samengevoegd.pdf"));
  // The futures still hold both results here, so a close of 4 or 5 could not come from a dropped
  // document.
  EXPECT_EQ(closes(4) + closes(5), 0) << "a merge leaves its sources open";
}

TEST_F(PdfDocumentTest, AFailedOpenMakesNoDocument) {
  opening = textFrame(1, "dit document is beveiligd met een wachtwoord");
  auto future = PdfDocument::openFile(QStringLiteral("/tmp/geheim.pdf"));
  ASSERT_TRUE(waitFor(future));
  try {
    // Rethrows the exception stored in the future; FAIL is reached only when nothing was thrown.
    future.waitForFinished();
    FAIL() << "opened without the password";
  } catch (const BridgeError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("wachtwoord")));
  }
}

TEST_F(PdfDocumentTest, AHandleWhoseStateCannotBeReadIsClosedAgain) {
  FakeCore::get().syncAnswer = [](int id, const Bytes&) -> std::optional<Bytes> {
    // The open itself succeeds with handle 4 and only this later read fails, so the core holds a
    // handle that no document will own.
    if (id == 58) return textFrame(3, "register kapot");
    if (id == 28) return okFrame(app::PdfLock::none);
    return Bytes{0};
  };
  auto future = PdfDocument::openFile(QStringLiteral("/tmp/a.pdf"));
  ASSERT_TRUE(waitFor(future));
  EXPECT_THROW(future.waitForFinished(), BridgeError);
  EXPECT_EQ(closes(4), 1);
}

TEST_F(PdfDocumentTest, ClosesTheCoreHandleExactlyOnce) {
  auto doc = open(QStringLiteral("/tmp/a.pdf"));
  doc->pages()->request(0, 128);
  doc->close();
  // The second close() and the destruction after reset() are both chances to send the close again;
  // the count must stay 1.
  doc->close();
  EXPECT_TRUE(doc->isClosed());
  EXPECT_TRUE(doc->pages()->isDisposed());
  EXPECT_TRUE(doc->thumbs()->isDisposed());
  doc.reset();
  EXPECT_EQ(closes(4), 1);
}

TEST_F(PdfDocumentTest, ADocumentDroppedWhileOpenClosesItself) {
  // No close() is called: dropping the last reference has to send it.
  open(QStringLiteral("/tmp/a.pdf")).reset();
  EXPECT_EQ(closes(4), 1);
}

TEST_F(PdfDocumentTest, PageOrderMovesSizesAndBothCachesButNotTheOpeningInfo) {
  auto doc = open(QStringLiteral("/tmp/a.pdf"));
  for (int page = 0; page < 3; ++page) {
    doc->pages()->request(page, 128);
    doc->thumbs()->request(page, 128);
  }
  // Both caches must be full before the reorder, or there would be no pictures to follow to their
  // new places.
  ASSERT_TRUE(spinUntil([&] { return doc->pages()->cachedPages().size() == 3 && doc->thumbs()->cachedPages().size() == 3; }));
  // The list gives the old index for each new position: {2, 0, 1} puts old page 2 first, so the
  // sizes start with 500 by 600.
  ASSERT_TRUE(doc->applyPageOrder({2, 0, 1}));
  EXPECT_EQ(doc->pageSizes(), (QList<QSizeF>{{500, 600}, {100, 200}, {300, 400}}));
  EXPECT_EQ(doc->info().pages[0], (app::PdfPageSize{100, 200}));
  const int old[] = {2, 0, 1};
  for (int position = 0; position < 3; ++position) {
    EXPECT_EQ(colorOf(doc->pages()->cachedImage(position)), pageColor(old[position])) << position;
    EXPECT_EQ(colorOf(doc->thumbs()->cachedImage(position)), pageColor(old[position])) << position;
  }
}

TEST_F(PdfDocumentTest, AnOrderThatIsNoPermutationChangesNothing) {
  auto doc = open(QStringLiteral("/tmp/a.pdf"));
  const QList<QSizeF> before = doc->pageSizes();
  // In turn: too short, page 0 twice with page 2 missing, an index past the last page, and a
  // negative index.
  for (const QList<int>& order : {QList<int>{0, 1}, QList<int>{0, 0, 1}, QList<int>{0, 1, 3}, QList<int>{-1, 0, 1}}) {
    EXPECT_FALSE(doc->applyPageOrder(order));
    EXPECT_EQ(doc->pageSizes(), before);
  }
}

}  // namespace
}  // namespace folvane::test
