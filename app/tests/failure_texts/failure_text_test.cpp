// A system error on writing reaches the user in Dutch for its common causes;
// other failures keep their text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "bridge/bridge_error.h"
#include "core/async/failure_text.h"
#include "core/async/user_error.h"

namespace folvane::app {
namespace {

QString system(int err) {
  return QString::fromLocal8Bit(std::strerror(err)) + QStringLiteral(" (os error %1)").arg(err);
}

template <class E>
QString textOf(const E& error) {
  return failureText(std::make_exception_ptr(error));
}

TEST(FailureText, CommonSystemCausesInDutch) {
  struct Case {
    QString core;
    QString shown;
  };
  const Case cases[] = {
      {QStringLiteral("bestandsfout: ") + system(EPERM), QStringLiteral("Geen toestemming om hier te schrijven.")},
      {QStringLiteral("bestandsfout: ") + system(EACCES), QStringLiteral("Geen toestemming om hier te schrijven.")},
      {QStringLiteral("bestandsfout: ") + system(ENOSPC), QStringLiteral("De schijf is vol.")},
      {QStringLiteral("bestandsfout: ") + system(EDQUOT), QStringLiteral("De schijf is vol.")},
      {QStringLiteral("bestandsfout: ") + system(EFBIG), QStringLiteral("Het bestand wordt te groot voor deze schijf.")},
      {QStringLiteral("bestandsfout: ") + system(ENAMETOOLONG), QStringLiteral("De bestandsnaam is te lang.")},
      {QStringLiteral("bestandsfout: ") + system(EROFS), QStringLiteral("Deze schijf kan alleen gelezen worden.")},
      {QStringLiteral("bestandsfout: ") + system(ENOENT), QStringLiteral("De map bestaat niet (meer).")},
      {QStringLiteral("bestandsfout: ") + system(ENOTDIR), QStringLiteral("De map bestaat niet (meer).")},
      // What names the step stays before the cause.
      {QStringLiteral("kopie schrijven: ") + system(EACCES),
       QStringLiteral("kopie schrijven: Geen toestemming om hier te schrijven.")},
      // A cause without Dutch words, and texts without a system error, stay.
      {QStringLiteral("bestandsfout: ") + system(EIO), QStringLiteral("bestandsfout: ") + system(EIO)},
      {QStringLiteral("onjuist wachtwoord"), QStringLiteral("onjuist wachtwoord")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.core.toStdString());
    EXPECT_EQ(textOf(BridgeError::core(c.core)), c.shown);
    EXPECT_EQ(textOf(std::runtime_error(c.core.toStdString())), c.shown);
  }
  // The program's own Dutch texts are shown as they are.
  EXPECT_EQ(textOf(UserError(QStringLiteral("Zie ") + system(EPERM))), QStringLiteral("Zie ") + system(EPERM));
}

// Opening or loading a file: the causes are worded for reading it, after its
// path; a folder where a file was asked for is said in Dutch either way.
TEST(FailureText, ReadingAFileWordsItsCausesForTheFile) {
  const QString path = QStringLiteral("bestandsfout: /home/u/noread.pdf: ");
  struct Case {
    QString core;
    FileUse use;
    QString shown;
  };
  const Case cases[] = {
      {path + system(EACCES), FileUse::reading, QStringLiteral("/home/u/noread.pdf: Geen toestemming om dit bestand te lezen.")},
      {path + system(EPERM), FileUse::reading, QStringLiteral("/home/u/noread.pdf: Geen toestemming om dit bestand te lezen.")},
      {path + system(ENOENT), FileUse::reading, QStringLiteral("/home/u/noread.pdf: Het bestand bestaat niet (meer).")},
      {path + system(ENOTDIR), FileUse::reading, QStringLiteral("/home/u/noread.pdf: De map bestaat niet (meer).")},
      {QStringLiteral("bestandsfout: ") + system(EISDIR), FileUse::writing, QStringLiteral("Dit is een map, geen bestand.")},
      {QStringLiteral("Kernbibliotheek kon niet worden geladen: /opt/f/libfolvane_core.so: ") + system(EACCES),
       FileUse::reading,
       QStringLiteral("Kernbibliotheek kon niet worden geladen: /opt/f/libfolvane_core.so: Geen toestemming om dit "
                      "bestand te lezen.")},
      // The engine's own words stay.
      {path + QStringLiteral("dit is geen gewoon bestand"), FileUse::reading,
       path + QStringLiteral("dit is geen gewoon bestand")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.core.toStdString());
    EXPECT_EQ(failureText(std::make_exception_ptr(BridgeError::core(c.core)), c.use), c.shown);
  }
}

}  // namespace
}  // namespace folvane::app
