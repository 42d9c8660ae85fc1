// Closing the built program's window as a window manager does: the window
// manager sends WM_DELETE_WINDOW to the window the user sees (the program's
// one mapped top-level window, titled "Folvane"). Sent at several moments
// after the program starts with a PDF (before the viewer's first frame, right
// at it, and a while after), it always ends the program with exit code 0.
//
// The message is sent the way a window manager sends it: from a connection
// that stays open until the X server has taken the request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "support/closing_program.h"
#include "support/qt_app.h"
#include "support/signed_invoice.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

// When the close is sent, counted from the program's start with a PDF.
struct Moment {
  const char* name;
  bool afterViewerFrame;  // else as soon as the window is mapped
  int delayMs;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class CloseWindow : public ClosingProgram, public ::testing::WithParamInterface<Moment> {
 protected:
  void SetUp() override {
    ClosingProgram::SetUp();
    pdfPath_ = home_.filePath(QStringLiteral("brief.pdf"));
    writeTextPdf(pdfPath_, {QStringLiteral("Pagina 1"), QStringLiteral("Pagina 2")});
  }

  bool start(QProcess& program, const QString& folder) { return ClosingProgram::start(program, folder, pdfPath_); }

  QString pdfPath_;
};

TEST_P(CloseWindow, ClosingTheWindowEndsTheProgramWithZero) {
  const Moment moment = GetParam();
  // A fault that shows one time in ten needs several tries to be seen.
  constexpr int kTries = 5;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    SCOPED_TRACE(testing::Message() << "try " << attempt);
    QTemporaryDir folder(home_.filePath(QStringLiteral("run-XXXXXX")));
    QProcess program;
    ASSERT_TRUE(start(program, folder.path()));
    QByteArray output;
    const auto printed = [&](const QByteArray& line) {
      output += program.readAllStandardOutput();
      return output.contains(line + '\n');
    };

    const std::optional<xcb_window_t> window = mainWindow(program, 60000);
    ASSERT_TRUE(window) << (others_ ? "the program shows more than one window" : "no window of the program")
                        << "\n" << program.readAllStandardError().toStdString();
    ASSERT_TRUE(x_.takesDeleteWindow(*window));
    if (moment.afterViewerFrame) {
      ASSERT_TRUE(spinUntil([&] { return printed("frame viewer"); }, 60000))
          << "the viewer was not drawn\n" << program.readAllStandardError().toStdString();
      QTest::qWait(moment.delayMs);
      // Nothing else of the program has come up meanwhile.
      ASSERT_EQ(mainWindow(program, 1000), window);
    }
    ASSERT_TRUE(x_.sendDeleteWindow(*window));
    expectEndsWithZero(program, 30000);
  }
}

// The user's certificate database on a file system that hangs (a FIFO
// nobody writes in place of cert9.db): the trust check of the signed file's
// signer waits in the database's open for good. Closing the window still
// ends the program, within seconds.
class CloseWindowWhileTheDatabaseHangs : public CloseWindow {};

TEST_F(CloseWindowWhileTheDatabaseHangs, EndsTheProgramWithinSeconds) {
  InvoiceSigners signers(home_.path());
  const QString others = home_.filePath(QStringLiteral("others"));
  pdfPath_ = home_.filePath(QStringLiteral("factuur.pdf"));
  for (const QString& problem :
       {signers.makeInvoice(), InvoiceSigners::makeDatabase(others),
        signers.addOwnCertificate(others, QStringLiteral("jan"), QStringLiteral("CN=Jan Pieterszoon"),
                                  QStringLiteral("u,u,u")),
        signers.sign(others, QStringLiteral("jan"), pdfPath_)}) {
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  }
  QTemporaryDir folder(home_.filePath(QStringLiteral("run-XXXXXX")));
  const QString database = folder.filePath(QStringLiteral(".pki/nssdb"));
  ASSERT_TRUE(InvoiceSigners::makeDatabase(database).isEmpty());
  const QByteArray cert9 = QFile::encodeName(database + QStringLiteral("/cert9.db"));
  ASSERT_EQ(::unlink(cert9.constData()), 0);
  ASSERT_EQ(::mkfifo(cert9.constData(), 0600), 0);

  QProcess program;
  ASSERT_TRUE(start(program, folder.path()));
  const std::optional<xcb_window_t> window = mainWindow(program, 60000);
  ASSERT_TRUE(window) << program.readAllStandardError().toStdString();
  QByteArray output;
  ASSERT_TRUE(spinUntil(
      [&] {
        output += program.readAllStandardOutput();
        return output.contains("frame viewer\n");
      },
      60000))
      << "the viewer was not drawn\n" << program.readAllStandardError().toStdString();
  // The check began as the file opened; give it time to reach the database.
  QTest::qWait(1000);
  ASSERT_TRUE(x_.sendDeleteWindow(*window));
  expectEndsWithZero(program, 10000);
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseWindow,
                         ::testing::Values(Moment{"AsSoonAsTheWindowShows", false, 0},
                                           Moment{"AtTheViewersFirstFrame", true, 0},
                                           Moment{"HalfASecondAfterTheViewersFirstFrame", true, 500},
                                           Moment{"TwoSecondsAfterTheViewersFirstFrame", true, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvane::test
