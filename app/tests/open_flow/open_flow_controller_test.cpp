// The home screen's side of the open flow: drops and the tickets the screen answers.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/async/user_error.h"
#include "core/files/raw_file_names.h"
#include "core/shell/open_flow_controller.h"
#include "core/shell/pdf_choice.h"
#include "support/await.h"
#include "support/settings_sandbox.h"

namespace folvane::app {
namespace {

TEST(DroppedFiles, TheFirstPdfIsChosenInAnyCase) {
  struct Case {
    QList<QUrl> urls;
    std::optional<QString> expected;
  };
  // The first case skips foto.png and takes Brief.PDF although b.pdf follows: list order decides,
  // and the suffix matches in upper case too.
  const Case cases[] = {
      {{QUrl::fromLocalFile("/d/foto.png"), QUrl::fromLocalFile("/d/Brief.PDF"), QUrl::fromLocalFile("/d/b.pdf")},
       QStringLiteral("/d/Brief.PDF")},
      {{QUrl::fromLocalFile("/d/foto.png")}, std::nullopt},
      {{}, std::nullopt},
      // A name that is no UTF-8: the file its bytes name, shown so.
      {{fileUrlOfBytes("/d/\xff.png"), fileUrlOfBytes("/d/\xfe.pdf")}, QStringLiteral("/d/\uFFFD.pdf")},
  };
  for (const Case& c : cases) {
    const std::optional<LocalFile> chosen = firstDroppedPdf(c.urls);
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->shownPath()) : std::nullopt, c.expected);
  }
}

TEST(OpenFlowController, ADropWithoutPdfShowsTheNoticeAndAnEmptyDropNothing) {
  OpenFlowController controller;
  QSignalSpy notices(&controller, &OpenFlowController::notice);
  controller.openDropped({QUrl::fromLocalFile("/d/foto.png")});
  controller.openDropped({});
  // Two drops but one notice: the image alone causes it, the empty list adds none.
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Alleen PDF-bestanden kunnen worden geopend."));
}

TEST(OpenFlowController, TheScreenAnswersEachTicketAndTheFlowEndsWhenTheViewerIsLeft) {
  test::SettingsSandbox sandbox;
  QTemporaryDir dir;
  const QString pdf = dir.filePath("a.pdf");
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Shared, because the opener and each document's close callback hold their own copy and may
  // outlive this scope.
  auto closes = std::make_shared<int>(0);
  OpenFlowController controller;
  controller.setOpener([closes](const FileToOpen& file, const std::optional<QString>& password) {
    // The first attempt brings no password, and nullopt differs from "pw", so it fails here too
    // and leads to the question.
    if (password != QStringLiteral("pw")) {
      QPromise<std::shared_ptr<OpenedDocument>> p;
      p.start();
      p.setException(std::make_exception_ptr(UserError("dit document is beveiligd met een wachtwoord")));
      p.finish();
      return p.future();
    }
    return test::succeeded(std::make_shared<OpenedDocument>(
        OpenedDocument::Parts{nullptr, file.path(), "a.pdf", 1, [closes] { ++*closes; }}));
  });
  // A spy records only what is emitted after it is made, so all three come before openPath.
  QSignalSpy passwords(&controller, &OpenFlowController::passwordRequested);
  QSignalSpy viewers(&controller, &OpenFlowController::viewerRequested);
  QSignalSpy finished(&controller, &OpenFlowController::flowFinished);

  controller.openPath(pdf);
  ASSERT_TRUE(test::spinUntil([&] { return passwords.size() == 1; }));
  controller.answerPassword(passwords[0][0].toInt(), "pw");
  ASSERT_TRUE(test::spinUntil([&] { return viewers.size() == 1; }));
  // Showing the viewer does not end the flow; it waits for viewerLeft with the viewer's ticket.
  EXPECT_EQ(finished.size(), 0);
  controller.viewerLeft(viewers[0][0].toInt());
  ASSERT_TRUE(test::spinUntil([&] { return finished.size() == 1; }));
  EXPECT_EQ(*closes, 1);
}

// A merge result comes from a viewer: it gets a viewer and a ticket of its own,
// is taken from its maker, starts unsaved and closes once when that viewer is left.
TEST(OpenFlowController, ADocumentMadeElsewhereGetsItsOwnViewerAndTicket) {
  auto closes = std::make_shared<int>(0);
  QObject maker;
  auto* merged = new OpenedDocument({nullptr, std::nullopt, "a (samengevoegd).pdf", 3, [closes] { ++*closes; }, true});
  merged->setParent(&maker);
  OpenFlowController controller;
  QSignalSpy viewers(&controller, &OpenFlowController::viewerRequested);
  controller.showDocument(merged);
  controller.showDocument(&maker);  // not a document: nothing
  ASSERT_EQ(viewers.size(), 1);
  EXPECT_EQ(viewers[0][1].value<OpenedDocument*>(), merged);
  // A QObject parent deletes its children, so a parent left in place would tie the document's life
  // to maker.
  EXPECT_EQ(merged->parent(), nullptr);
  EXPECT_TRUE(merged->unsaved());
  const int ticket = viewers[0][0].toInt();
  controller.viewerLeft(ticket);
  // The repeat is deliberate: a ticket already answered must not close the document again, so the
  // count stays at 1.
  controller.viewerLeft(ticket);
  EXPECT_EQ(*closes, 1);
}

}  // namespace
}  // namespace folvane::app
