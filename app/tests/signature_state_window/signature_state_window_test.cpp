// Signed invoices opened in the program's window: one as signed, one whose
// amount was changed by one digit inside the signed byte range (same length),
// and one whose /ByteRange was changed. The invoice is made with reportlab
// and signed with pdfsig from an NSS database the test makes with certutil;
// pdfsig's own verdict on each is checked first. Only the file as signed
// shows "Ondertekend"; the others show "Handtekening ongeldig" in red with
// the banner that says so. Screenshots in FOLVANE_SCREENSHOT_DIR, else
// ./screenshots/signature-state.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

const char kInvoiceScript[] = R"(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pageCompression=0, invariant=1)
c.setFont("Helvetica", 16)
c.drawString(72, 760, "Factuur 2026-017")
c.drawString(72, 730, "Totaal: EUR 1250,00")
c.showPage()
c.save()
)";

// The invoice signed by pdfsig as "Anna Smit"; empty when made, else what
// failed.
QString makeSignedInvoice(const QTemporaryDir& dir, const QString& signedPath) {
  const QString script = dir.filePath(QStringLiteral("invoice.py"));
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the script");
  file.write(kInvoiceScript);
  file.close();
  const QString db = dir.filePath(QStringLiteral("nssdb"));
  QDir().mkpath(db);
  const QString noise = dir.filePath(QStringLiteral("noise.bin"));
  QFile noiseFile(noise);
  if (!noiseFile.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write noise");
  QByteArray bytes(2048, 0);
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
  noiseFile.write(bytes);
  noiseFile.close();
  const QString invoice = dir.filePath(QStringLiteral("invoice.pdf"));
  const QList<std::pair<QString, QStringList>> steps = {
      {QStringLiteral("/usr/bin/python3"), {script, invoice}},
      {QStringLiteral("certutil"), {"-N", "-d", "sql:" + db, "--empty-password"}},
      {QStringLiteral("certutil"),
       {"-S", "-d", "sql:" + db, "-n", "anna", "-s", "CN=Anna Smit,O=Folvane Test", "-x", "-t", "CTu,Cu,Cu", "-k",
        "rsa", "-g", "2048", "-Z", "SHA256", "-v", "12", "-z", noise}},
      {QStringLiteral("pdfsig"),
       {"-add-signature", "-nssdir", "sql:" + db, "-nick", "anna", "-reason", "Akkoord", invoice, signedPath}},
  };
  for (const auto& [program, arguments] : steps) {
    const ToolRun r = runTool(program, arguments);
    if (r.status != 0) return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") + r.output;
  }
  return {};
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every text shown under `item`, joined.
QString shownTexts(QQuickItem* item) {
  QStringList texts;
  eachItem(item, [&](QQuickItem* i) {
    const QVariant text = i->property("text");
    if (i->isVisible() && text.isValid() && !text.toString().isEmpty()) texts << text.toString();
  });
  return texts.join(u'|');
}

QString shotDir() {
  QString dir = qEnvironmentVariable("FOLVANE_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("screenshots/signature-state"));
  QDir().mkpath(dir);
  return dir;
}

TEST(SignatureStateWindow, OnlyTheFileAsSignedShowsSigned) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString valid = dir.filePath(QStringLiteral("factuur.pdf"));
  const QString problem = makeSignedInvoice(dir, valid);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  const QByteArray signedBytes = readAll(valid);

  const QRegularExpression byteRange(QStringLiteral(R"(/ByteRange\s*\[\s*0\s+(\d+)\s+(\d+)\s+(\d+))"));
  const QRegularExpressionMatch m = byteRange.match(QString::fromLatin1(signedBytes));
  ASSERT_TRUE(m.hasMatch());

  // One digit of the amount, inside the first signed range.
  QByteArray amount = signedBytes;
  const qsizetype at = amount.indexOf("1250,00");
  ASSERT_GT(at, 0);
  ASSERT_LT(at, m.captured(1).toLongLong());
  amount[at] = '9';
  const QString amountPath = dir.filePath(QStringLiteral("factuur-bedrag.pdf"));
  ASSERT_TRUE(writeAll(amountPath, amount));

  // The /ByteRange's last number made ten smaller, written in the same room.
  QByteArray range = signedBytes;
  const QByteArray last = m.captured(3).toLatin1();
  QByteArray shorter = QByteArray::number(last.toLongLong() - 10);
  shorter = shorter.leftJustified(last.size(), ' ');
  range.replace(m.capturedStart(3), last.size(), shorter);
  ASSERT_EQ(range.size(), signedBytes.size());
  const QString rangePath = dir.filePath(QStringLiteral("factuur-bereik.pdf"));
  ASSERT_TRUE(writeAll(rangePath, range));

  // What an independent reader says of the three files.
  EXPECT_TRUE(runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), valid}).output.contains("Signature is Valid"));
  for (const QString& changed : {amountPath, rangePath}) {
    const QString verdict = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), changed}).output;
    EXPECT_FALSE(verdict.contains("Signature is Valid")) << verdict.toStdString();
  }

  // Each file in a program window of its own: a run of this test program
  // that runs only the test below, as the program runs once per window.
  const struct {
    const char* name;
    QString path;
    bool valid;
  } files[] = {
      {"as-signed", valid, true},
      {"amount-changed", amountPath, false},
      {"range-changed", rangePath, false},
  };
  for (const auto& f : files) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLVANE_STATE_FILE"), f.path);
    env.insert(QStringLiteral("FOLVANE_STATE_VALID"), f.valid ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("FOLVANE_STATE_NAME"), QString::fromLatin1(f.name));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SignatureStateWindow.OneSignedFileInTheWindow")});
    ASSERT_TRUE(child.waitForFinished(180000)) << f.name;
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << f.name;
    EXPECT_EQ(child.exitCode(), 0) << f.name << "\n" << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << f.name << "\n" << output.toStdString();
  }
}

// The file FOLVANE_STATE_FILE in the program's window, shown as signed or
// as not verifying by FOLVANE_STATE_VALID; skipped outside the test above.
TEST(SignatureStateWindow, OneSignedFileInTheWindow) {
  const QString path = qEnvironmentVariable("FOLVANE_STATE_FILE");
  if (path.isEmpty()) GTEST_SKIP() << "run by OnlyTheFileAsSignedShowsSigned";
  const bool valid = qEnvironmentVariable("FOLVANE_STATE_VALID") == QStringLiteral("1");
  QTemporaryDir home;
  QQmlEngine engine;
  QString error;
  std::unique_ptr<QQuickWindow> window(openProgramWindow(engine, home, {path}, 1280, error));
  ASSERT_NE(window, nullptr) << error.toStdString();
  QQuickItem* chip = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (chip = shownItem(window.get(), QStringLiteral("signatureLockChip"))); },
                        kCoreTimeoutMs));
  QQuickItem* label = shownItem(window.get(), QStringLiteral("chipLabel"));
  ASSERT_NE(label, nullptr);
  QQuickItem* banner = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (banner = shownItem(window.get(), QStringLiteral("lockBannerSlot"))); }, 10000));
  const QString bannerText = shownTexts(banner);
  // The chip's colour: its outline is the state colour of a light theme or
  // a dark one.
  QObject* background = chip->property("background").value<QObject*>();
  ASSERT_NE(background, nullptr);
  const QColor outline = background->property("border").value<QObject*>()->property("color").value<QColor>();
  const QColor opaque(outline.red(), outline.green(), outline.blue());
  if (valid) {
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Ondertekend"));
    EXPECT_TRUE(bannerText.contains(QStringLiteral("Ondertekend door Anna Smit"))) << bannerText.toStdString();
    EXPECT_TRUE(opaque == QColor("#1F9E7A") || opaque == QColor("#6BE4BF")) << opaque.name().toStdString();
  } else {
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Handtekening ongeldig"));
    EXPECT_TRUE(bannerText.contains(
        QStringLiteral("De handtekening van dit document klopt niet: het is na het ondertekenen gewijzigd.")))
        << bannerText.toStdString();
    EXPECT_FALSE(bannerText.contains(QStringLiteral("Ondertekend door"))) << bannerText.toStdString();
    EXPECT_TRUE(opaque == QColor("#D93025") || opaque == QColor("#F28B82")) << opaque.name().toStdString();
  }
  // The lock stays: a signed document is sealed and can be unlocked.
  EXPECT_TRUE(bannerText.contains(QStringLiteral("Om te bewerken moet de handtekening eraf."))) << bannerText.toStdString();
  QTest::qWait(300);
  window->grabWindow().save(
      QDir(shotDir()).filePath(qEnvironmentVariable("FOLVANE_STATE_NAME") + QStringLiteral(".png")));
}

}  // namespace
}  // namespace folvane::test
