// The built program as a whole: it reaches its home screen, it opens a PDF
// named on its command line, and it ends with 1 after its error window when
// the core library cannot be loaded.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome {
  int exitCode = -1;
  QByteArray output;
};

// The program runs in `folder` when one is given; with `throughShell` the
// arguments are printf escapes ("\\377") that the shell turns into bytes
// before it starts the program, so that names that are no UTF-8 reach it.
Outcome runProgram(const QStringList& arguments, const QProcessEnvironment& extra, const QString& folder = {},
                   bool throughShell = false) {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_DATA_HOME", home.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
  environment.insert("FOLVANE_SCREENSHOT", home.filePath("screen.png"));
  environment.insert(extra);
  QProcess program;
  program.setProcessEnvironment(environment);
  if (!folder.isEmpty()) program.setWorkingDirectory(folder);
  if (throughShell) {
    program.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"),
                                                         QStringLiteral("exec \"$0\" \"$(printf '%b' \"$1\")\""),
                                                         QStringLiteral(FOLVANE_PROGRAM), arguments.value(0)});
  } else {
    program.start(QStringLiteral(FOLVANE_PROGRAM), arguments);
  }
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

bool writeOnePage(const QString& pdf) {
  QProcess gs;
  gs.start(QStringLiteral("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, "-c",
                                  "showpage"});
  return gs.waitForFinished(30000) && gs.exitCode() == 0;
}

TEST(ProgramStart, APdfOnTheCommandLineOpensInTheViewer) {
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("een pagina.pdf"));
  ASSERT_TRUE(writeOnePage(pdf));
  QProcessEnvironment extra;
  extra.insert("FOLVANE_FRAME_REPORT", "1");
  extra.insert("FOLVANE_SCREENSHOT_SCREEN", "viewer");
  const Outcome outcome = runProgram({pdf}, extra);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains("frame home\nframe viewer")) << outcome.output.toStdString();
}

// A name that is no UTF-8 (made by a program that wrote Latin-1 names, say)
// is opened by its bytes, whether the file's name, its folder's or a name
// relative to the current folder holds them.
TEST(ProgramStart, APdfWhoseNameIsNoUtf8OpensInTheViewer) {
  struct Case {
    const char* folder;  // made in the temporary folder, or none
    const char* name;
    bool relative;
  };
  const Case cases[] = {
      {nullptr, "\xff stuk.pdf", false},
      {"\xe9t\xe9", "stuk.pdf", false},
      {nullptr, "r\xe9sum\xe9.pdf", true},
  };
  for (const Case& c : cases) {
    QTemporaryDir temporary;
    const QByteArray base = QFile::encodeName(temporary.path());
    const QByteArray folder = c.folder ? base + '/' + c.folder : base;
    if (c.folder) ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray file = folder + '/' + c.name;
    const QString made = temporary.filePath(QStringLiteral("gemaakt.pdf"));
    ASSERT_TRUE(writeOnePage(made));
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), file.constData()), 0);
    // The argument as printf escapes of its bytes.
    QString escaped;
    for (const char byte : c.relative ? QByteArray(c.name) : file) {
      escaped += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    }
    QProcessEnvironment extra;
    extra.insert("FOLVANE_FRAME_REPORT", "1");
    extra.insert("FOLVANE_SCREENSHOT_SCREEN", "viewer");
    const Outcome outcome = runProgram({escaped}, extra, c.relative ? temporary.path() : QString(), true);
    EXPECT_EQ(outcome.exitCode, 0) << c.name << "\n" << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.contains("frame home\nframe viewer")) << c.name << "\n" << outcome.output.toStdString();
    ::unlink(file.constData());
    if (c.folder) ::rmdir(folder.constData());
  }
}

TEST(ProgramStart, AMissingCoreLibraryShowsTheReasonAndEndsWithOne) {
  QProcessEnvironment extra;
  extra.insert("FOLVANE_CORE_DIR", "/nonexistent-folvane-core");
  const Outcome outcome = runProgram({}, extra);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(outcome.output.contains("De kernbibliotheek kon niet worden geladen")) << outcome.output.toStdString();
}

}  // namespace
