// The missing-font dialog's choices for what the web font service offers
// and this computer has, its texts, its answers, a failed download, and a
// download that ends after closing.
#include <gtest/gtest.h>

#include <QSet>
#include <memory>

#include "core/async/async_task.h"
#include "core/async/shared_promise.h"
#include "core/text_editing/missing_font_dialog_state.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

using folvane::test::settle;

// Answers the dialog's font requests from plain fields and records each request, so a test can
// check what was not asked as well. The callbacks from fonts() hold a pointer to this object, so
// it must be alive whenever the dialog state calls one of them.
struct FakeFonts {
  QSet<QString> offered;
  // Read at each call, so a test can switch it after the dialog has opened. When false,
  // availability answers "no" and a download that is not held fails.
  bool online = true;
  // Copied into the result of fonts(), unlike the other switches: a change made after that call
  // has no effect on the dialog.
  bool setUp = true;
  QStringList asked;
  QStringList downloads;
  // The download's answer while holdDownload is set; it stays open until a test resolves it.
  SharedPromise<std::optional<FoundFont>> pending;
  bool holdDownload = false;
  std::optional<FoundFont> installed;  // the face of this computer that shows every text
  QStringList wideAsked;               // "text|builtin"

  MissingFontDialogState::Fonts fonts() {
    return {
        .availableOnGoogle =
            [this](const QString& family) {
              asked << family;
              // Being offline is an answer of false here, not a failed future, so to the dialog it
              // looks the same as a family the service does not have.
              return readyFuture(online && offered.contains(family));
            },
        .download =
            [this](const QString& family, bool, bool) {
              downloads << family;
              // Tested before online, so a held download stays open whatever the connection is.
              if (holdDownload) return pending.future();
              if (!online) {
                return refusedWith<std::optional<FoundFont>>(UserError(QStringLiteral("downloaden mislukt")));
              }
              // The file name ends in -Bold whatever traits are asked: "Georgia" gives
              // "/fonts/Georgia-Bold.ttf", the path the answer test expects.
              return readyFuture(std::optional<FoundFont>(
                  FoundFont{QStringLiteral("/fonts/") + family + QStringLiteral("-Bold.ttf"), family,
                            FontOrigin::downloaded}));
            },
        .webFontsSetUp = setUp,
        .wideFace =
            [this](const QString& text, const QString& builtin, bool, bool) {
              // One entry per look-up, so comparing the joined list also proves that there was one
              // look-up, or none.
              wideAsked << text + u'|' + builtin;
              return readyFuture(installed);
            },
    };
  }
};

// Two fields, because a cancelled dialog does answer, but without a font: given is true and font
// is empty. With given false the dialog is still open.
struct Answer {
  bool given = false;
  std::optional<PdfFallbackFont> font;
};

// Connected without a context object, so the slot runs directly inside the emit; tests can
// therefore read the answer right after choose() or cancel() when no future lies between. The slot
// writes through a reference, so the answer must be alive at any emit.
void listen(MissingFontDialogState& state, Answer& answer) {
  QObject::connect(&state, &MissingFontDialogState::finished, [&answer](std::optional<PdfFallbackFont> font) {
    // Makes every test that listens also check that the dialog answers at most once.
    EXPECT_FALSE(answer.given) << "answered twice";
    answer.given = true;
    answer.font = std::move(font);
  });
}

// The dialog for a Georgia block, its check done.
std::unique_ptr<MissingFontDialogState> openGeorgia(FakeFonts& fake, Answer& answer) {
  auto state = std::make_unique<MissingFontDialogState>(
      MissingFontException(QStringLiteral("X"), QStringLiteral("Georgia"), false, false), fake.fonts());
  listen(*state, answer);
  state->start();
  settle();
  return state;
}

// Puts titles, their order and the recommended mark into one string, so a single comparison covers
// all three. The enabled and busy flags are not in it and need checks of their own.
QString describe(const QList<MissingFontDialogState::Choice>& choices) {
  QStringList parts;
  for (const auto& c : choices) parts << c.title + (c.recommended ? QStringLiteral(" [Aanbevolen]") : QString());
  return parts.join(QStringLiteral(" | "));
}

// The order is the font itself, then its substitute, then the standard face. The mark goes to the
// first choice that is not the standard face; with only the standard face left, nothing is marked.
// The offline row offers both families and still ends with just Times.
TEST(MissingFontDialog, ChoicesFollowWhatTheServiceOffers) {
  const struct {
    const char* family;
    QSet<QString> offered;
    bool online;
    const char* choices;
  } cases[] = {
      {"Georgia", {"Georgia", "Gelasio"}, true,
       "Georgia downloaden [Aanbevolen] | Vervangen door Gelasio | Standaardletter Times"},
      {"Georgia", {"Gelasio"}, true, "Vervangen door Gelasio [Aanbevolen] | Standaardletter Times"},
      {"Georgia", {"Georgia"}, true, "Georgia downloaden [Aanbevolen] | Standaardletter Times"},
      {"Georgia", {"Georgia", "Gelasio"}, false, "Standaardletter Times"},
      {"Frutiger", {"Frutiger"}, true, "Frutiger downloaden [Aanbevolen] | Standaardletter Helvetica"},
      {"Noto Serif Display", {}, true, "Standaardletter Times"},
      {"Courier New", {"Cousine"}, true, "Vervangen door Cousine [Aanbevolen] | Standaardletter Courier"},
  };
  for (const auto& c : cases) {
    FakeFonts fake;
    fake.offered = c.offered;
    fake.online = c.online;
    // The base font "ABCDEF+X" says nothing about the face, so the expected titles and standard
    // faces can only follow from the family.
    MissingFontDialogState state(MissingFontException(QStringLiteral("ABCDEF+X"), QString::fromLatin1(c.family), false, false),
                                 fake.fonts());
    // The state counts as checking from construction, before start(), so an empty list at this
    // point does not mean that there are no choices.
    EXPECT_TRUE(state.checking());
    EXPECT_TRUE(state.choiceList().isEmpty());
    state.start();
    settle();
    EXPECT_FALSE(state.checking());
    EXPECT_EQ(describe(state.choiceList()), QString::fromLatin1(c.choices)) << c.family;
  }
}

// Without a web font service the dialog offers the standard face only,
// says why, and asks no server.
TEST(MissingFontDialog, WithoutAServiceOnlyTheStandardFaceAndTheNote) {
  FakeFonts fake;
  // Both families would be available, so their absence from the choices is due to setUp alone.
  fake.offered = {QStringLiteral("Georgia"), QStringLiteral("Gelasio")};
  fake.setUp = false;
  Answer answer;
  auto state = openGeorgia(fake, answer);
  EXPECT_FALSE(state->checking());
  EXPECT_EQ(describe(state->choiceList()), QStringLiteral("Standaardletter Times"));
  EXPECT_EQ(state->webFontsNote(), "Lettertypen downloaden is in deze versie van de app niet ingesteld.");
  EXPECT_TRUE(fake.asked.isEmpty());
  // "same" is not among the choices here; asking for it anyway must neither start a download nor
  // close the dialog.
  state->choose(QStringLiteral("same"));
  settle();
  EXPECT_TRUE(fake.downloads.isEmpty());
  EXPECT_FALSE(answer.given);

  // The counterpart: a service that is set up but offers nothing gives no note, so the note
  // depends on the set-up and not on an empty result.
  FakeFonts online;
  Answer other;
  EXPECT_EQ(openGeorgia(online, other)->webFontsNote(), QString());
}

// The state is never started here: title and message are ready from construction and need no
// look-up.
TEST(MissingFontDialog, TextsNameTheFamilyAndHowThePdfHoldsIt) {
  const struct {
    bool embedded, subset;
    const char* message;
  } cases[] = {
      {true, true,
       "In de PDF zit alleen een deel van Georgia: de letters die er al stonden. Voor je nieuwe tekst is het "
       "hele lettertype nodig, maar het staat niet op je pc."},
      {true, false, "In de PDF zit Georgia, maar zonder alle tekens van je nieuwe tekst, en het staat niet op je pc."},
      {false, false,
       "De PDF noemt Georgia alleen bij naam: het lettertype zit er niet in en staat niet op je pc. Kies een "
       "lettertype voor je nieuwe tekst."},
  };
  for (const auto& c : cases) {
    FakeFonts fake;
    MissingFontDialogState state(MissingFontException(QStringLiteral("Georgia"), QStringLiteral("Georgia"), false,
                                                      false, c.embedded, c.subset, QStringLiteral("Hallo")),
                                 fake.fonts());
    EXPECT_EQ(state.title(), "Lettertype Georgia ontbreekt");
    EXPECT_EQ(state.message(), QString::fromUtf8(c.message)) << c.embedded << c.subset;
  }
}

// Text the standard face cannot show ("ĳ" lies beyond WinAnsi): a face of
// this computer that shows all of it is offered, the standard face is not
// taken.
TEST(MissingFontDialog, AnInstalledFaceStandsInWhereTheStandardFaceLacksCharacters) {
  const FoundFont dejaVu{QStringLiteral("/usr/share/fonts/DejaVuSerif.ttf"), QStringLiteral("DejaVu Serif"),
                         FontOrigin::device};
  const struct {
    const char* text;
    bool installed;
    QSet<QString> offered;
    const char* choices;
    bool builtinEnabled;
    // Empty for "Prijs € 5": the euro sign is within WinAnsi, so the standard face shows the whole
    // text and no installed face is looked up.
    const char* asked;  // the look-up of an installed face, or ""
  } cases[] = {
      {"Prĳs incl. ĳzer.", true, {}, "Vervangen door DejaVu Serif [Aanbevolen] | Standaardletter Times", false,
       "Prĳs incl. ĳzer.|times"},
      {"Prĳs", true, {"EB Garamond"},
       "Vervangen door EB Garamond [Aanbevolen] | Vervangen door DejaVu Serif | Standaardletter Times", false,
       "Prĳs|times"},
      {"Prĳs", false, {}, "Standaardletter Times", false, "Prĳs|times"},
      {"Prijs € 5", true, {}, "Standaardletter Times", true, ""},
  };
  for (const auto& c : cases) {
    FakeFonts fake;
    fake.offered = c.offered;
    if (c.installed) fake.installed = dejaVu;
    MissingFontDialogState state(MissingFontException(QStringLiteral("Garamond"), QStringLiteral("Garamond"), true,
                                                      false, false, false, QString::fromUtf8(c.text)),
                                 fake.fonts());
    Answer answer;
    listen(state, answer);
    state.start();
    settle();
    EXPECT_EQ(describe(state.choiceList()).toStdString(), c.choices);
    // The standard face is last in each row. It stays listed when it cannot show the text, but
    // disabled.
    EXPECT_EQ(state.choiceList().last().enabled, c.builtinEnabled) << c.text;
    EXPECT_EQ(fake.wideAsked.join(u','), QString::fromUtf8(c.asked)) << c.text;
    // Choosing the disabled face must be ignored and leave the dialog open, which is what lets the
    // same state take "installed" further down.
    state.choose(QStringLiteral("builtin"));
    EXPECT_EQ(answer.given, c.builtinEnabled) << c.text;
    // Goes on only where an installed face is offered and the dialog is still open; after an
    // answer, a further choice would be ignored.
    if (!c.installed || c.builtinEnabled) continue;
    state.choose(QStringLiteral("installed"));
    ASSERT_TRUE(answer.given && answer.font) << c.text;
    EXPECT_EQ(answer.font->fontFile, std::optional<std::string>(dejaVu.path.toStdString()));
    // The traits come from the missing font (bold, not italic), not from the face found, whose
    // file is plain DejaVuSerif.ttf.
    EXPECT_TRUE(answer.font->bold);
    EXPECT_FALSE(answer.font->italic);
  }
}

// The standard face and the installed face offered are of the font's kind
// as the edit found it (by the family's and the base font's names), also
// where the family's name alone would say Helvetica.
TEST(MissingFontDialog, TheOfferedFacesAreOfTheFontsKind) {
  // The kind given by the edit wins over the family: "Frutiger" with "times" gives Times and asks
  // for a "times" face, while with an empty kind it gives Helvetica. The title and the look-up
  // must agree on the kind.
  const struct {
    const char* family;
    const char* builtin;  // as the edit found it; empty: by the family
    const char* choices;
    const char* asked;
  } cases[] = {
      {"CMR10", "", "Vervangen door DejaVu Sans [Aanbevolen] | Standaardletter Times", "Prĳs|times"},
      {"Frutiger", "times", "Vervangen door DejaVu Sans [Aanbevolen] | Standaardletter Times", "Prĳs|times"},
      {"Frutiger", "courier", "Vervangen door DejaVu Sans [Aanbevolen] | Standaardletter Courier", "Prĳs|courier"},
      {"Frutiger", "", "Vervangen door DejaVu Sans [Aanbevolen] | Standaardletter Helvetica", "Prĳs|helvetica"},
  };
  for (const auto& c : cases) {
    FakeFonts fake;
    // Leaves out the web choices, so the installed face comes first and takes the recommendation.
    fake.setUp = false;
    fake.installed = FoundFont{QStringLiteral("/fonts/DejaVuSans.ttf"), QStringLiteral("DejaVu Sans")};
    MissingFontDialogState state(MissingFontException(QStringLiteral("ABCDEF+X"), QString::fromLatin1(c.family), false,
                                                      false, true, true, QStringLiteral("Prĳs"),
                                                      QString::fromLatin1(c.builtin)),
                                 fake.fonts());
    state.start();
    settle();
    EXPECT_EQ(describe(state.choiceList()), QString::fromUtf8(c.choices)) << c.family << " " << c.builtin;
    EXPECT_EQ(fake.wideAsked.join(u','), QString::fromUtf8(c.asked)) << c.family << " " << c.builtin;
  }
}

TEST(MissingFontDialog, AnswersCarryTheFileOrTheStandardFace) {
  // Exactly one of file and standard face is set in each answer; the traits are carried in both
  // cases.
  const struct {
    const char* choose;
    const char* wantFile;     // null: none
    const char* wantBuiltin;  // null: none
  } cases[] = {
      {"same", "/fonts/Georgia-Bold.ttf", nullptr},
      {"substitute", "/fonts/Gelasio-Bold.ttf", nullptr},
      {"builtin", nullptr, "times"},
  };
  for (const auto& c : cases) {
    FakeFonts fake;
    fake.offered = {QStringLiteral("Georgia"), QStringLiteral("Gelasio")};
    MissingFontDialogState state(MissingFontException(QStringLiteral("ABCDEF+Georgia"), QStringLiteral("Georgia"), true, true),
                                 fake.fonts());
    Answer answer;
    listen(state, answer);
    state.start();
    settle();
    state.choose(QString::fromLatin1(c.choose));
    // A downloaded face arrives through a future, so "same" and "substitute" answer only after
    // this; "builtin" needs no download.
    settle();
    ASSERT_TRUE(answer.given) << c.choose;
    ASSERT_TRUE(answer.font) << c.choose;
    EXPECT_EQ(answer.font->fontFile, c.wantFile ? std::optional<std::string>(c.wantFile) : std::nullopt) << c.choose;
    EXPECT_EQ(answer.font->builtin, c.wantBuiltin ? std::optional<std::string>(c.wantBuiltin) : std::nullopt);
    EXPECT_TRUE(answer.font->bold);
    EXPECT_TRUE(answer.font->italic);
  }
}

TEST(MissingFontDialog, CancelAnswersNothing) {
  FakeFonts fake;
  Answer answer;
  auto opened = openGeorgia(fake, answer);
  MissingFontDialogState& state = *opened;
  state.cancel();
  state.choose(QStringLiteral("builtin"));  // after closing: nothing more
  ASSERT_TRUE(answer.given);
  EXPECT_FALSE(answer.font);
}

TEST(MissingFontDialog, AFailedDownloadShowsTheLineAndKeepsTheDialog) {
  FakeFonts fake;
  fake.offered = {QStringLiteral("Georgia")};
  Answer answer;
  auto opened = openGeorgia(fake, answer);
  MissingFontDialogState& state = *opened;
  // Switched off only after the check, so that "Georgia downloaden" is on offer and it is the
  // download that fails.
  fake.online = false;
  state.choose(QStringLiteral("same"));
  settle();
  EXPECT_FALSE(answer.given);
  EXPECT_FALSE(state.downloading());
  // The dialog shows its own line with the family's name, not the text of the error the download
  // failed with.
  EXPECT_EQ(state.error(), "Downloaden van Georgia is niet gelukt. Controleer je internetverbinding.");
  for (const auto& c : state.choiceList()) EXPECT_TRUE(c.enabled) << c.title.toStdString();
  // A new download clears the line.
  fake.online = true;
  // Keeps the second download open, so the state in between can be examined; it is never resolved
  // in this test.
  fake.holdDownload = true;
  state.choose(QStringLiteral("same"));
  EXPECT_EQ(state.error(), QString());
  EXPECT_TRUE(state.downloading());
  const auto choices = state.choiceList();
  // The first choice is the running download. Only that one is checked as busy, but all are
  // disabled, the standard face included.
  EXPECT_TRUE(choices[0].busy);
  for (const auto& c : choices) EXPECT_FALSE(c.enabled);
  // Choices are ignored while it runs.
  state.choose(QStringLiteral("builtin"));
  EXPECT_FALSE(answer.given);
}

TEST(MissingFontDialog, ADownloadThatEndsAfterClosingIsDropped) {
  FakeFonts fake;
  fake.offered = {QStringLiteral("Georgia")};
  fake.holdDownload = true;
  Answer answer;
  auto opened = openGeorgia(fake, answer);
  MissingFontDialogState& state = *opened;
  state.choose(QStringLiteral("same"));
  state.cancel();  // Esc during the download
  ASSERT_TRUE(answer.given);
  EXPECT_FALSE(answer.font);
  // The state object still exists here, held by opened, so the late file is dropped because the
  // dialog was closed and not because its receiver is gone. A second answer would also fail the
  // check in listen().
  fake.pending.resolve(FoundFont{QStringLiteral("/fonts/Georgia-Regular.ttf"), QStringLiteral("Georgia"),
                                 FontOrigin::downloaded});
  settle();
  EXPECT_FALSE(answer.font);  // still nothing, and no second answer
}

}  // namespace
}  // namespace folvane::app
