// The compress dialog's state with a fake loader, compressor and save
// callback: the size texts, the result line, the buttons a result leaves,
// and what a save answer or a closed dialog does.
#include <gtest/gtest.h>

#include "core/async/user_error.h"
#include "core/tools/compress_dialog_state.h"
#include "support/await.h"

namespace folvane::app {
namespace {

// Checks the compress dialog's state without real files or compression: the fakes hand out
// promises that stay open until the test answers them. An attempt asks the loader for bytes first
// and the compressor only once those have arrived, so a test answers the load, waits for the
// compress promise to appear and answers that, then awaits the attempt before reading the state.
// Results carry fixed bytes and freely chosen sizes, so the texts follow from the numbers alone.
PdfCompressed compressed(quint64 from, quint64 to, quint32 images) {
  PdfCompressed result;
  result.bytes = {'%', 'P', 'D', 'F'};
  result.originalSize = from;
  result.newSize = to;
  result.imagesDownscaled = images;
  return result;
}

// Kilobytes of 1000 bytes and megabytes of 1000 kB, as the desktop's file
// managers and GTK's chooser count them.
TEST(FormatBytes, BytesKilobytesAndMegabytes) {
  // The cases sit on both sides of each rounding step: 1499 reads as 1 kB and 1500 as 2 kB. 999500
  // would round to 1000 kB, so it moves on to megabytes, which get one decimal after a comma.
  const std::pair<quint64, QString> cases[] = {
      {0, "0 bytes"},          {999, "999 bytes"},         {1000, "1 kB"},
      {1499, "1 kB"},          {1500, "2 kB"},             {2492, "2 kB"},
      {999499, "999 kB"},      {999500, "1,0 MB"},         {1000000, "1,0 MB"},
      {1500000, "1,5 MB"},     {10100000, "10,1 MB"},      {1048576, "1,0 MB"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(formatBytes(n), text) << n;
}

// The percentage is the saved share, rounded: 1000 to 995 saves 0.5 % and reads as 1 %, 3000 to
// 999 saves 66.7 % and reads as 67 %. For 2492 to 2430 one decimal would give 2,5 and 2,4, which
// suggests 4 % instead of 2 %, so a second decimal is used. An equal or larger result gets the
// other sentence, with the original size.
TEST(CompressResultText, PercentImagesAndNotSmaller) {
  const std::pair<PdfCompressed, QString> cases[] = {
      {compressed(1000, 995, 0), "Van 1 kB naar 995 bytes (1 % kleiner)."},
      {compressed(1000000, 500000, 1), "Van 1,0 MB naar 500 kB (50 % kleiner, 1 afbeelding verkleind)."},
      {compressed(3000, 999, 2), "Van 3 kB naar 999 bytes (67 % kleiner, 2 afbeeldingen verkleind)."},
      // Sizes that read the same in whole kilobytes get the decimals it
      // takes for them to bear out the percentage.
      {compressed(2492, 2100, 0), "Van 2,5 kB naar 2,1 kB (16 % kleiner)."},
      {compressed(2492, 2430, 0), "Van 2,49 kB naar 2,43 kB (2 % kleiner)."},
      {compressed(2048, 2048, 0), "Dit document is al zo klein als het kan worden (2 kB)."},
      {compressed(2048, 4096, 3), "Dit document is al zo klein als het kan worden (2 kB)."},
  };
  for (const auto& [result, text] : cases) EXPECT_EQ(compressResultText(result), text);
}

// A loader and compressor the test answers by hand.
struct Fakes {
  // Each promise is null until its callback has been called, so a null check tells whether the
  // state got that far. A further call replaces the promise with a new one.
  std::shared_ptr<QPromise<QByteArray>> load;
  std::shared_ptr<QPromise<PdfCompressed>> compress;
  std::shared_ptr<QPromise<bool>> save;
  QList<PdfCompressLevel> levels;
  QList<QByteArray> saved;

  // The callbacks capture this, so the Fakes object must outlive the state. The tests declare it
  // first for that reason.
  CompressDialogState::BytesLoader loader() {
    return [this] {
      load = std::make_shared<QPromise<QByteArray>>();
      // Started before the future is handed out, so the future counts as running until the test
      // answers.
      load->start();
      return load->future();
    };
  }
  CompressDialogState::Compressor compressor() {
    return [this](const QByteArray&, PdfCompressLevel level) {
      levels << level;
      compress = std::make_shared<QPromise<PdfCompressed>>();
      compress->start();
      return compress->future();
    };
  }
  CompressDialogState::SaveCallback saver() {
    return [this](const QByteArray& bytes) {
      saved << bytes;
      save = std::make_shared<QPromise<bool>>();
      save->start();
      return save->future();
    };
  }
};

template <class T>
void answer(const std::shared_ptr<QPromise<T>>& promise, T value) {
  promise->addResult(std::move(value));
  promise->finish();
}

TEST(CompressDialogState, ANotSmallerResultLeavesVerkleinenDisabledUntilAnotherLevel) {
  Fakes fakes;
  CompressDialogState state(fakes.loader(), fakes.saver(), fakes.compressor());
  EXPECT_EQ(state.level(), PdfCompressLevel::standard);
  EXPECT_TRUE(state.canRun());
  auto run = state.runAttempt();
  EXPECT_TRUE(state.busy());
  EXPECT_FALSE(state.canRun());
  answer(fakes.load, QByteArray("pdf"));
  // The compressor is called only after the loaded bytes have come through, and until then
  // answering would dereference a null pointer.
  ASSERT_TRUE(test::spinUntil([&] { return fakes.compress != nullptr; }));
  answer(fakes.compress, compressed(500, 500, 0));
  ASSERT_TRUE(test::awaitFinished(run));
  EXPECT_FALSE(state.busy());
  // 500 bytes out of 500 is a valid result that is not smaller: its text is shown, but neither
  // running again at this level nor saving is offered.
  EXPECT_FALSE(state.smaller());
  EXPECT_FALSE(state.canRun());
  EXPECT_FALSE(state.canSave());
  EXPECT_EQ(state.resultText(), "Dit document is al zo klein als het kan worden (500 bytes).");
  state.setLevelValue(static_cast<int>(PdfCompressLevel::strong));
  EXPECT_FALSE(state.hasResult());
  EXPECT_TRUE(state.canRun());
  // Choosing another level drops the old result but starts no compression itself, so only the
  // first run is recorded.
  EXPECT_EQ(fakes.levels, QList<PdfCompressLevel>{PdfCompressLevel::standard});
}

// One result goes through three saves in turn: answered false, failed, and answered true. Only the
// last emits done.
TEST(CompressDialogState, SaveAnswersFalseKeepsTheDialogAndAFailureIsShown) {
  Fakes fakes;
  CompressDialogState state(fakes.loader(), fakes.saver(), fakes.compressor());
  int closes = 0;
  QObject::connect(&state, &CompressDialogState::done, [&] { ++closes; });
  auto run = state.runAttempt();
  answer(fakes.load, QByteArray("pdf"));
  ASSERT_TRUE(test::spinUntil([&] { return fakes.compress != nullptr; }));
  answer(fakes.compress, compressed(4000, 1000, 0));
  ASSERT_TRUE(test::awaitFinished(run));
  ASSERT_TRUE(state.canSave());

  // An answer of false is no error: the dialog stays open without a message and the result can
  // still be saved.
  auto cancelled = state.saveAttempt();
  EXPECT_TRUE(state.busy());
  answer(fakes.save, false);
  ASSERT_TRUE(test::awaitFinished(cancelled));
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(state.canSave());
  EXPECT_EQ(state.errorText(), QString());
  EXPECT_EQ(fakes.saved, QList<QByteArray>{QByteArray("%PDF")});

  auto failing = state.saveAttempt();
  fakes.save->setException(std::make_exception_ptr(UserError("schijf vol")));
  fakes.save->finish();
  ASSERT_TRUE(test::awaitFinished(failing));
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(state.errorText(), "Opslaan mislukt: schijf vol");
  EXPECT_TRUE(state.hasResult()) << "the result stays for another try";

  auto stored = state.saveAttempt();
  answer(fakes.save, true);
  ASSERT_TRUE(test::awaitFinished(stored));
  EXPECT_EQ(closes, 1);
}

TEST(CompressDialogState, AFailingLoaderShowsVerkleinenMislukt) {
  Fakes fakes;
  CompressDialogState state(fakes.loader(), fakes.saver(), fakes.compressor());
  auto run = state.runAttempt();
  fakes.load->setException(std::make_exception_ptr(UserError("het document is vergrendeld")));
  fakes.load->finish();
  ASSERT_TRUE(test::awaitFinished(run));
  EXPECT_EQ(state.errorText(), "Verkleinen mislukt: het document is vergrendeld");
  EXPECT_FALSE(state.hasResult());
  EXPECT_FALSE(state.busy());
  // The compressor records a level on each call, so an empty list shows it was not reached after
  // the failed load.
  EXPECT_TRUE(fakes.levels.isEmpty());
}

TEST(CompressDialogState, WorkEndingAfterCloseTouchesNothing) {
  Fakes fakes;
  CompressDialogState state(fakes.loader(), fakes.saver(), fakes.compressor());
  int changes = 0;
  auto run = state.runAttempt();
  state.close();
  // Connected after close, so the changes made by starting the run and by closing are not counted,
  // only those of the late answer.
  QObject::connect(&state, &CompressDialogState::changed, [&] { ++changes; });
  answer(fakes.load, QByteArray("pdf"));
  ASSERT_TRUE(test::awaitFinished(run));
  EXPECT_EQ(fakes.compress, nullptr) << "no compression starts for a closed dialog";
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(state.hasResult());
  EXPECT_EQ(state.errorText(), QString());
}

}  // namespace
}  // namespace folvane::app
