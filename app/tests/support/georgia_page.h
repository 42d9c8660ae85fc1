#pragma once
// A page whose lines are set in a subset of "Georgia" (DejaVu Serif renamed,
// so that no computer has the whole font), as Ghostscript embeds it: an
// edit with letters the subset lacks needs another font, and fontconfig
// names Gelasio as Georgia's look-alike.
#include <QFile>
#include <QTemporaryDir>

#include "support/fake_web_fonts.h"
#include "support/text_edit_checks.h"

namespace folvane::test {

// "Hallo wereld" (baseline 760 pt) and "Tweede blok" (600 pt) in 14 pt.
inline QByteArray georgiaPage(const QTemporaryDir& dir) {
  app::test::RenamedFonts::shared().makeFromSerif(QStringLiteral("Georgia"));
  const QString fontFile = dir.filePath(QStringLiteral("Georgia-Regular.ttf"));
  QFile font(fontFile);
  EXPECT_TRUE(font.open(QIODevice::WriteOnly));
  font.write(app::test::RenamedFonts::shared().bytes(QStringLiteral("Georgia"), false, false));
  font.close();
  return subsetPage(dir, dir.path(), QStringLiteral("Georgia-Regular"));
}

}  // namespace folvane::test
