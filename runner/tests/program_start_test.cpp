// The built program as a whole: it reaches its home screen, it opens a PDF
// named on its command line, and it ends with 1 after its error window when
// the core library cannot be loaded.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
  int exitCode = -1;
  QByteArray output;
};

Outcome runProgram(const QStringList& arguments, const QProcessEnvironment& extra) {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_DATA_HOME", home.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
  environment.insert("FOLVANE_SCREENSHOT", home.filePath("screen.png"));
  environment.insert(extra);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(FOLVANE_PROGRAM), arguments);
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished();
    return {};
  }
  return {program.exitCode(), program.readAllStandardOutput() + program.readAllStandardError()};
}

TEST(ProgramStart, TheHomeScreenIsReachedAndTheProgramEndsWithZero) {
  QProcessEnvironment extra;
  extra.insert("FOLVANE_FRAME_REPORT", "1");
  const Outcome outcome = runProgram({}, extra);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains("frame home")) << outcome.output.toStdString();
}

TEST(ProgramStart, APdfOnTheCommandLineOpensInTheViewer) {
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("een pagina.pdf"));
  QProcess gs;
  gs.start(QStringLiteral("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, "-c",
                                  "showpage"});
  ASSERT_TRUE(gs.waitForFinished(30000) && gs.exitCode() == 0) << gs.readAllStandardError().toStdString();
  QProcessEnvironment extra;
  extra.insert("FOLVANE_FRAME_REPORT", "1");
  extra.insert("FOLVANE_SCREENSHOT_SCREEN", "viewer");
  const Outcome outcome = runProgram({pdf}, extra);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains("frame home\nframe viewer")) << outcome.output.toStdString();
}

TEST(ProgramStart, AMissingCoreLibraryShowsTheReasonAndEndsWithOne) {
  QProcessEnvironment extra;
  extra.insert("FOLVANE_CORE_DIR", "/nonexistent-folvane-core");
  const Outcome outcome = runProgram({}, extra);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(outcome.output.contains("De kernbibliotheek kon niet worden geladen")) << outcome.output.toStdString();
}

}  // namespace
