// The font service against a recording fake of the core's font index: the
// fonts of existing text, picked families, where a found font lies, and the
// picker's family list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/async/async_task.h"
#include "core/fonts/font_service.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

using folvane::test::waitFor;

// The arguments of one findFont call as the service passed them, so that tests can check what was
// asked and in which order.
struct FindCall {
  QString name, family;
  bool bold, italic;
};

// A core whose index knows the given families (normalised family ->
// (path, reported family)).
struct FakeFontCore {
  // Keys must be in the form FontService::norm gives, or the lookup misses them. The reported
  // family may differ from the key, which is how a test plays an index that answers with another
  // font.
  QMap<QString, std::pair<QString, QString>> known;
  QList<FindCall> finds;
  QStringList userDirs;
  int rescans = 0;
  // Makes each findFont call end in a failed future, which is not the same as a ready future with
  // no match.
  bool failFind = false;

  // The functions hold a pointer to this fake, so it must outlive the service and stay where it
  // is. Tests therefore create the fake before the service. Their futures are finished when
  // returned.
  FontService::Core core() {
    return {
        .findFont =
            [this](const QString& name, const QString& family, bool bold, bool italic) {
              // Recorded before the failure check, so failed lookups count in finds too.
              finds.append({name, family, bold, italic});
              if (failFind) return refusedWith<std::optional<PdfFontMatch>>(UserError(QStringLiteral("kapot")));
              // Only the family picks the answer. The name and the two style flags are recorded
              // but do not change what is found.
              const auto it = known.constFind(FontService::norm(family));
              if (it == known.cend()) return readyFuture(std::optional<PdfFontMatch>());
              PdfFontMatch match;
              match.path = it->first.toStdString();
              match.family = it->second.toStdString();
              // The style stays "Regular" even when bold or italic was asked for.
              match.style = "Regular";
              return readyFuture(std::optional<PdfFontMatch>(match));
            },
        .rescan =
            [this] {
              ++rescans;
              return QtFuture::makeReadyFuture();
            },
        .setUserDir =
            [this](const QString& folder) {
              userDirs << folder;
              return QtFuture::makeReadyFuture();
            },
    };
  }
};

// Each item has the font key "F1", which documentFont has to hand on as docFontKey.
PdfTextItem itemOf(const char* baseFont, const char* family, bool embedded, bool bold = false, bool italic = false) {
  PdfTextItem item;
  item.baseFont = baseFont;
  item.family = family;
  item.fontKey = "F1";
  item.embedded = embedded;
  item.bold = bold;
  item.italic = italic;
  return item;
}

// The test framework builds a new fixture for each test, so no folder, known family or recorded
// call carries over from one test to the next.
class FontServiceTest : public ::testing::Test {
 protected:
  // Neither "user" nor "fonts" exists at first, so the service has to make both levels, and a test
  // can block the path by putting a file at "user".
  QString userFolder() const { return dir_.filePath(QStringLiteral("user/fonts")); }
  template <class T>
  T resultOf(QFuture<T> future) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A future that failed throws from result(), so tests that expect a
    // failure wait on the future themselves.
    EXPECT_TRUE(waitFor(future));
    return future.result();
  }

  QTemporaryDir dir_;
  FakeFontCore fake_;
};

// Both calls return the path, but the core may be told of the folder only once: userDirs ends with
// a single entry.
TEST_F(FontServiceTest, DirCreatesAndRegistersTheFolderOnce) {
  FontService service(fake_.core(), userFolder());
  EXPECT_EQ(resultOf(service.dir()), userFolder());
  EXPECT_EQ(resultOf(service.dir()), userFolder());
  EXPECT_TRUE(QDir(userFolder()).exists());
  EXPECT_EQ(fake_.userDirs, QStringList{userFolder()});
}

TEST_F(FontServiceTest, DirFailsWhenTheFolderCannotBeMade) {
  // A plain file where the parent folder should be makes creating "user/fonts" fail.
  QFile blocker(dir_.filePath(QStringLiteral("user")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  FontService service(fake_.core(), userFolder());
  QFuture<QString> folder = service.dir();
  ASSERT_TRUE(waitFor(folder));
  // waitForFinished rethrows the error held by the future. The folder must not have been
  // registered with the core by then.
  EXPECT_THROW(folder.waitForFinished(), UserError);
  EXPECT_TRUE(fake_.userDirs.isEmpty());
}

// These three names are matched exactly and answered without a lookup. An empty builtin stands for
// Helvetica, so only Times and Courier name theirs.
TEST_F(FontServiceTest, StandardFacesAreBuiltInWithoutAskingTheCore) {
  FontService service(fake_.core(), userFolder());
  const struct {
    const char* family;
    const char* display;
    const char* builtin;  // null: Helvetica
  } cases[] = {{"Helvetica", "Arial", nullptr}, {"Times", "Times New Roman", "times"}, {"Courier", "Courier New", "courier"}};
  for (const auto& c : cases) {
    const auto font = resultOf(service.textFont(QString::fromLatin1(c.family), true, false));
    ASSERT_TRUE(font) << c.family;
    EXPECT_EQ(font->family, c.family);
    EXPECT_EQ(font->displayFamily, c.display);
    EXPECT_FALSE(font->file);
    EXPECT_EQ(font->builtin, c.builtin ? std::optional<QString>(QString::fromLatin1(c.builtin)) : std::nullopt);
  }
  EXPECT_TRUE(fake_.finds.isEmpty());

  // Any other spelling is looked up like every other family.
  EXPECT_FALSE(resultOf(service.textFont(QStringLiteral("helvetica"), false, true)));
  // Stops here when the count is wrong, since the next checks read the first entry.
  ASSERT_EQ(fake_.finds.size(), 1);
  EXPECT_EQ(fake_.finds[0].family, "helvetica");
  EXPECT_EQ(fake_.finds[0].name, "");
  EXPECT_TRUE(fake_.finds[0].italic);
}

// The display family of a font drawn from a file is "folvane:" followed by the file's path, while
// family keeps the readable name.
TEST_F(FontServiceTest, TextFontOfAFoundFamilyDrawsFromItsFile) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  fake_.known.insert(QStringLiteral("dejavusans"), {file, QStringLiteral("DejaVu Sans")});
  FontService service(fake_.core(), userFolder());
  const auto font = resultOf(service.textFont(QStringLiteral("DejaVu Sans"), false, false));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family, "DejaVu Sans");
  EXPECT_EQ(font->displayFamily, "folvane:" + file);
  EXPECT_EQ(font->file, std::optional<QString>(file));
}

// The lookup is skipped only for a standard font that is not embedded, and there the case of the
// base font does not matter. An embedded Helvetica is looked up like other fonts. The fake knows
// no family, so each row ends at its fallback: Georgia has the builtin times and is shown in Times
// New Roman, Consolas has courier and is shown in Courier New.
TEST_F(FontServiceTest, DocumentFontOfStandardAndEmbeddedFonts) {
  const struct {
    const char* baseFont;
    const char* family;
    bool embedded;
    const char* wantFamily;
    const char* wantDisplay;
    const char* wantBuiltin;  // null: none
    bool looksUp;
  } cases[] = {
      {"Times-Bold", "Times", false, "Times", "Times New Roman", "times", false},
      {"Courier", "Courier", false, "Courier", "Courier New", "courier", false},
      {"helvetica-oblique", "Helvetica", false, "Helvetica", "Arial", nullptr, false},
      {"Helvetica", "Helvetica", true, "Helvetica", "Arial", nullptr, true},
      {"ABCDEF+Georgia", "Georgia", true, "Georgia", "Times New Roman", "times", true},
      {"Frutiger", "Frutiger", false, "Frutiger", "Arial", nullptr, true},
      {"Consolas", "Consolas", true, "Consolas", "Courier New", "courier", true},
  };
  for (const auto& c : cases) {
    // A fake for each row, so that finds holds this row's calls alone.
    FakeFontCore fake;
    FontService service(fake.core(), userFolder());
    const TextFont font = resultOf(service.documentFont(itemOf(c.baseFont, c.family, c.embedded, true, false)));
    EXPECT_EQ(font.family, QString::fromLatin1(c.wantFamily)) << c.baseFont;
    EXPECT_EQ(font.displayFamily, QString::fromLatin1(c.wantDisplay)) << c.baseFont;
    EXPECT_EQ(font.builtin, c.wantBuiltin ? std::optional<QString>(QString::fromLatin1(c.wantBuiltin)) : std::nullopt)
        << c.baseFont;
    EXPECT_EQ(font.docFontKey, std::optional<QString>(QStringLiteral("F1"))) << c.baseFont;
    EXPECT_FALSE(font.file) << c.baseFont;
    ASSERT_EQ(fake.finds.size(), c.looksUp ? 1 : 0) << c.baseFont;
    if (c.looksUp) {
      // The base font goes to the core unchanged, with a subset prefix such as "ABCDEF+" still on
      // it.
      EXPECT_EQ(fake.finds[0].name, QString::fromLatin1(c.baseFont));
      EXPECT_EQ(fake.finds[0].family, QString::fromLatin1(c.family));
      EXPECT_TRUE(fake.finds[0].bold);
    }
  }
}

// Finding a file does not clear the builtin: it is still times, as the family's name gives it,
// next to the file.
TEST_F(FontServiceTest, DocumentFontFoundOnThisComputerDrawsFromTheFile) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  fake_.known.insert(QStringLiteral("dejavuserif"), {file, QStringLiteral("DejaVu Serif")});
  FontService service(fake_.core(), userFolder());
  const TextFont font = resultOf(service.documentFont(itemOf("ABCDEF+DejaVuSerif", "DejaVu Serif", true)));
  EXPECT_EQ(font.displayFamily, "folvane:" + file);
  EXPECT_EQ(font.file, std::optional<QString>(file));
  EXPECT_EQ(font.builtin, std::optional<QString>(QStringLiteral("times")));
}

// The error must not reach the caller, or resultOf would throw here. The result is the one for a
// font that was not found: Cambria in Times New Roman and no file.
TEST_F(FontServiceTest, DocumentFontTreatsAFailedLookupAsNotFound) {
  fake_.failFind = true;
  FontService service(fake_.core(), userFolder());
  const TextFont font = resultOf(service.documentFont(itemOf("ABCDEF+Cambria", "Cambria", true)));
  EXPECT_EQ(font.family, "Cambria");
  EXPECT_EQ(font.displayFamily, "Times New Roman");
  EXPECT_FALSE(font.file);
}

// The origin follows from the path alone. Neither file is created by this test, and any font below
// the user folder counts as downloaded, however it got there.
TEST_F(FontServiceTest, OriginIsDownloadedOnlyInsideTheUserFolder) {
  fake_.known.insert(QStringLiteral("inside"), {userFolder() + "/Inside-Regular.ttf", QStringLiteral("Inside")});
  fake_.known.insert(QStringLiteral("system"), {QStringLiteral("/usr/share/fonts/System.ttf"), QStringLiteral("System")});
  FontService service(fake_.core(), userFolder());
  const struct {
    const char* family;
    FontOrigin origin;
  } cases[] = {{"Inside", FontOrigin::downloaded}, {"System", FontOrigin::device}};
  for (const auto& c : cases) {
    const auto found = resultOf(service.find(QString::fromLatin1(c.family), QString()));
    ASSERT_TRUE(found) << c.family;
    EXPECT_EQ(found->origin, c.origin) << c.family;
  }
  EXPECT_FALSE(resultOf(service.find(QStringLiteral("Nowhere"), QString())));
}

// The standard faces come first and need no lookup. A candidate is listed when the family reported
// is its own, whatever the case: the index answers "CARLITO" and the picker shows "Carlito", in
// the candidate's spelling.
TEST_F(FontServiceTest, PickerOffersTheStandardFacesAndTheCandidatesTheIndexKnowsByTheirOwnName) {
  fake_.known.insert(QStringLiteral("liberationsans"),
                     {QStringLiteral("/f/LiberationSans-Regular.ttf"), QStringLiteral("Liberation Sans")});
  // The index's best match for DejaVu Serif is another family: left out.
  fake_.known.insert(QStringLiteral("dejavuserif"), {QStringLiteral("/f/dejavu.ttf"), QStringLiteral("DejaVu Sans")});
  fake_.known.insert(QStringLiteral("carlito"), {QStringLiteral("/f/Carlito.ttf"), QStringLiteral("CARLITO")});
  FontService service(fake_.core(), userFolder());
  const QStringList families = resultOf(service.availableTextFamilies());
  EXPECT_EQ(families, QStringList({QStringLiteral("Helvetica"), QStringLiteral("Times"), QStringLiteral("Courier"),
                                   QStringLiteral("Liberation Sans"), QStringLiteral("Carlito")}));
  QStringList asked;
  for (const FindCall& call : fake_.finds) asked << call.family;
  // All nine candidates are asked for in this order, and the list offered keeps it.
  EXPECT_EQ(asked, QStringList({"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans",
                                "DejaVu Serif", "Carlito", "Caladea", "Noto Sans", "Noto Serif"}));
  // Computed once.
  EXPECT_EQ(resultOf(service.availableTextFamilies()), families);
  // The second call answered from the first result, so the number of lookups has not grown.
  EXPECT_EQ(fake_.finds.size(), asked.size());
}

// One failing lookup must not fail the whole list. Here all of them fail, and what remains are the
// three faces that need none.
TEST_F(FontServiceTest, PickerCountsFailedLookupsAsNotFound) {
  fake_.failFind = true;
  FontService service(fake_.core(), userFolder());
  EXPECT_EQ(resultOf(service.availableTextFamilies()),
            QStringList({QStringLiteral("Helvetica"), QStringLiteral("Times"), QStringLiteral("Courier")}));
}

// Text a standard face cannot show is set in an installed face that has
// every character: the face's metric twin first, then the wide families.
TEST_F(FontServiceTest, WideFaceIsTheFirstInstalledFaceWithEveryCharacter) {
  // Real font files are needed, because the match from the index holds only a path, a family and a
  // style, and which characters a face has can be learned from its file alone.
  const QString liberation = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
  const QString dejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  if (!QFile::exists(liberation) || !QFile::exists(dejaVu)) GTEST_SKIP() << "fonts-liberation2 or fonts-dejavu missing";
  fake_.known.insert(QStringLiteral("liberationserif"), {liberation, QStringLiteral("Liberation Serif")});
  fake_.known.insert(QStringLiteral("dejavuserif"), {dejaVu, QStringLiteral("DejaVu Serif")});
  FontService service(fake_.core(), userFolder());
  const struct {
    const char* text;
    const char* builtin;
    const char* family;  // null: none
  } cases[] = {
      {"Prĳs incl. ĳzer.", "times", "Liberation Serif"},
      {"ĳ ⇒ klaar", "times", "DejaVu Serif"},  // Liberation has no arrows
      {"Prĳs", "helvetica", nullptr},          // no sans face known
      {"中文", "times", nullptr},
  };
  for (const auto& c : cases) {
    const auto found = resultOf(service.wideFace(QString::fromUtf8(c.text), QString::fromLatin1(c.builtin), false, false));
    // An empty string stands for no face on both sides of the comparison.
    EXPECT_EQ(found ? found->family : QString(), c.family ? QString::fromLatin1(c.family) : QString()) << c.text;
    const auto font =
        resultOf(service.wideTextFont(QString::fromUtf8(c.text), QString::fromLatin1(c.builtin), false, false));
    // wideTextFont must agree with wideFace: a font exactly when a face was found, drawn from that
    // same file.
    ASSERT_EQ(font.has_value(), c.family != nullptr) << c.text;
    if (!font) continue;
    EXPECT_EQ(font->family, c.family);
    EXPECT_EQ(font->file, found->path);
    EXPECT_TRUE(font->displayIsFile());
  }
}

}  // namespace
}  // namespace folvane::app
