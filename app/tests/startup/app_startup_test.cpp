// Start-up: the order of its steps, what becomes the start error, and which
// argument is opened.
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/async/user_error.h"
#include "core/shell/app_startup.h"
#include "core/shell/pdf_choice.h"
#include "support/await.h"

namespace folvane::app {
namespace {

struct RecordedSteps {
  QStringList log;
  // An empty string means the step succeeds; other text becomes the message of the UserError its
  // future fails with.
  QString coreFailure, engineFailure, fontFailure;

  StartupSteps steps() {
    // Name and failure are copied when steps() is called, so coreFailure and engineFailure must be
    // set before that. The fontDir step differs: it reads fontFailure through `this` when it runs.
    auto step = [this](const QString& name, const QString& failure) {
      return [this, name, failure] {
        log.append(name);
        return failure.isEmpty() ? test::succeeded() : test::failedWith<void>(UserError(failure));
      };
    };
    return {
        .lockSigner = [this] { log.append("lock"); },
        .restoreAccount = [this] { log.append("account"); },
        .loadProfile = [this] { log.append("profile"); },
        .loadFontFaces = [this] { log.append("faces"); },
        .loadAppIcon = step("icon", {}),
        .initCore = step("core", coreFailure),
        .startEngine = step("engine", engineFailure),
        .fontDir =
            [this] {
              log.append("fonts");
              return fontFailure.isEmpty() ? test::succeeded(QStringLiteral("/fonts"))
                                           : test::failedWith<QString>(UserError(fontFailure));
            },
        .startUpdates = [this] { log.append("updates"); },
    };
  }
};

// Runs start-up with the recorded steps until the home screen may show.
bool runToReady(AppStartup& startup, RecordedSteps& recorded, const QStringList& arguments = {}) {
  // The steps go in before run(), which would otherwise start without the recorded ones.
  startup.setSteps(recorded.steps());
  startup.run(arguments, nullptr);
  return test::spinUntil([&] { return startup.ready(); });
}

TEST(AppStartup, StepsRunInOrderAndTheHomeScreenMayShowAfterTheFontFolder) {
  RecordedSteps recorded;
  AppStartup startup;
  ASSERT_TRUE(runToReady(startup, recorded, {"--flag", "/d/A.PDF"}));
  // The whole list is compared, so an extra, missing or repeated step fails too. "lock" is absent:
  // start-up must not call lockSigner by itself before it is ready.
  EXPECT_EQ(recorded.log, (QStringList{"account", "profile", "faces", "icon", "core", "engine", "fonts", "updates"}));
  EXPECT_EQ(startup.startError(), QString());
  EXPECT_EQ(startup.initialPath(), "/d/A.PDF");
}

TEST(AppStartup, AnEngineFailureBecomesTheStartErrorAndSkipsTheFontFolder) {
  RecordedSteps recorded;
  recorded.engineFailure = "PDFium niet gevonden (geprobeerd: /x)";
  AppStartup startup;
  // An engine failure is not fatal: ready() still turns true, and the error is kept beside it.
  ASSERT_TRUE(runToReady(startup, recorded, {"a.pdf"}));
  EXPECT_FALSE(recorded.log.contains("fonts"));
  EXPECT_EQ(startup.startError(), recorded.engineFailure);
}

TEST(AppStartup, AFontFolderFailureIsAStartErrorToo) {
  RecordedSteps recorded;
  recorded.fontFailure = "geen map";
  AppStartup startup;
  ASSERT_TRUE(runToReady(startup, recorded));
  EXPECT_EQ(startup.startError(), "geen map");
}

TEST(AppStartup, ACoreLibraryThatDoesNotLoadEndsStartUpWithTheReason) {
  RecordedSteps recorded;
  recorded.coreFailure = "libfolvane_core.so: cannot open shared object file";
  AppStartup startup;
  startup.setSteps(recorded.steps());
  // The spy is connected before run(), so a signal sent during that call is counted as well.
  // runToReady() does not fit here, because ready() has to stay false.
  QSignalSpy fatal(&startup, &AppStartup::fatalErrorChanged);
  startup.run({}, nullptr);
  ASSERT_TRUE(test::spinUntil([&] { return fatal.size() == 1; }));
  EXPECT_EQ(startup.fatalError(), recorded.coreFailure);
  EXPECT_FALSE(startup.ready());
  EXPECT_FALSE(recorded.log.contains("engine"));
  EXPECT_FALSE(recorded.log.contains("updates"));
}

TEST(AppStartup, TheHomeScreenIsBuiltWhileTheCoreLoadsAndShownOnceStartUpIsDone) {
  RecordedSteps recorded;
  StartupSteps steps = recorded.steps();
  // Held by the test so that the core step ends only when the test says so.
  QPromise<void> core;
  steps.initCore = [&] {
    recorded.log.append("core");
    core.start();
    // This future is started but not finished, which keeps start-up waiting at the core step until
    // core.finish() below.
    return core.future();
  };
  AppStartup startup;
  startup.setSteps(steps);
  startup.run({"b.pdf"}, nullptr);
  ASSERT_TRUE(test::spinUntil([&] { return startup.prepared(); }));
  EXPECT_FALSE(startup.ready());
  // Prepared with the core still pending: the log stops at "core", so neither the engine nor the
  // fonts began early.
  EXPECT_EQ(recorded.log, (QStringList{"account", "profile", "faces", "icon", "core"}));
  core.finish();
  ASSERT_TRUE(test::spinUntil([&] { return startup.ready(); }));
  EXPECT_EQ(recorded.log, (QStringList{"account", "profile", "faces", "icon", "core", "engine", "fonts", "updates"}));
  EXPECT_EQ(startup.initialPath(), "b.pdf");
}

TEST(AppStartup, TheFirstArgumentEndingInPdfIsOpened) {
  struct Case {
    QStringList arguments;
    std::optional<QString> expected;
  };
  // The ending is matched with its dot and without regard to case: ".pdf" alone counts, "pdf" and
  // "x.pdfx" do not. With two matches the first wins, and no match gives nullopt, not an empty
  // string.
  const Case cases[] = {
      {{"--flag", "/docs/A.PDF", "b.pdf"}, QStringLiteral("/docs/A.PDF")},
      {{".pdf"}, QStringLiteral(".pdf")},
      {{"pdf"}, std::nullopt},
      {{"", "x.pdfx", "rapport.Pdf"}, QStringLiteral("rapport.Pdf")},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(initialPdfArgument(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace folvane::app
