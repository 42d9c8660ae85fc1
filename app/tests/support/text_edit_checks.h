// Shared by the tests of in-place editing on the real core, offscreen and in
// a real window: running an outside tool (Ghostscript for fixtures;
// pdftotext, pdffonts and qpdf for the saved file), the fixture page itself,
// and the failure text of a finished call.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "support/real_core.h"

namespace folvane::test {

inline QString toolOutput(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAll());
}

// An A4 page with "Hallo wereld" and "Tweede blok" set in a subset of the
// TrueType font `postscriptName` from `fontFolder`, as Ghostscript writes it
// (only the letters the page uses are embedded, under a "XXXXXX+" name).
inline QByteArray subsetPage(const QTemporaryDir& dir, const QString& fontFolder, const QString& postscriptName) {
  const QString program = dir.filePath(QStringLiteral("fixture.ps"));
  const QString target = dir.filePath(QStringLiteral("fixture.pdf"));
  QFile ps(program);
  EXPECT_TRUE(ps.open(QIODevice::WriteOnly));
  ps.write(QStringLiteral("/%1 findfont 14 scalefont setfont\n"
                          "72 760 moveto (Hallo wereld) show\n"
                          "72 600 moveto (Tweede blok) show\n"
                          "showpage\n")
               .arg(postscriptName)
               .toLatin1());
  ps.close();
  int code = -1;
  const QString said = toolOutput(
      QStringLiteral("gs"),
      {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
       QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dDEVICEWIDTHPOINTS=595"),
       QStringLiteral("-dDEVICEHEIGHTPOINTS=842"), QStringLiteral("-dFIXEDMEDIA"),
       QStringLiteral("-sFONTPATH=") + fontFolder, QStringLiteral("-sOutputFile=") + target, program},
      &code);
  EXPECT_EQ(code, 0) << said.toStdString();
  // Ghostscript quietly sets the page in another font when it cannot find
  // this one; such a page would test nothing.
  EXPECT_FALSE(said.contains(QStringLiteral("Substituting"))) << said.toStdString();
  QFile pdf(target);
  if (!pdf.open(QIODevice::ReadOnly)) return {};
  return pdf.readAll();
}

template <class T>
QString failureTextOf(const QFuture<T>& future) {
  EXPECT_TRUE(waitFor(future, kEngineTimeoutMs));
  const std::exception_ptr failure = app::failureOf(future);
  return failure ? app::failureText(failure) : QString();
}

}  // namespace folvane::test
