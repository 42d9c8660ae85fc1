// The send-for-signing dialog's state without a server: labels, the field
// summary, the row errors, the address pattern, the checks of a send before
// the account is asked, and the places that go with a row.
#include <gtest/gtest.h>

#include "core/signing/send_for_signing_state.h"
#include "support/await.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// A state whose services must not be reached by the checks under test.
struct Dialog {
  int asked = 0;
  SendForSigningState state;
  // The default address keeps the server section closed and lets a send pass the address check.
  // The function for the document's bytes is left empty, so a send under test has to end before
  // the document is made.
  explicit Dialog(const QString& server = QStringLiteral("https://kestrow.test/"))
      : state({QStringLiteral("offerte.pdf"), QStringLiteral("Offerte"), 2, {}}, SigningSettings{server, {}},
              services()) {}
  // Sets just ensureAccess and leaves the other services empty. It answers false, so a send that
  // passes the form's checks still ends at the account question. The lambda holds this, so a
  // Dialog must stay where it was built.
  SendForSigningState::Services services() {
    SendForSigningState::Services s;
    s.ensureAccess = [this](QObject*) {
      ++asked;
      return QtFuture::makeReadyFuture(false);
    };
    return s;
  }
  // Adds rows until row i exists: fill(2, ...) on a new dialog also makes row 1, which keeps its
  // defaults. The role goes through the state and not the row, since it is the state that drops a
  // row's fields when it becomes a copy.
  void fill(int i, const QString& name, const QString& email, SignerRole role = SignerRole::signer) {
    while (state.rows().size() <= i) state.add();
    state.row(i)->setName(name);
    state.row(i)->setEmail(email);
    state.setRole(i, static_cast<int>(role));
  }
  void send() { EXPECT_TRUE(folvane::test::waitFor(state.sendAttempt())); }
  // The field refers to its row by pointer, so the row must exist before this call, and the field
  // stays with that row when indices shift. Pages count from 0.
  PlacedField field(int row, int page, FieldKind kind = FieldKind::signature) {
    return PlacedField{state.row(row), page, {0.1, 0.1, 0.3, 0.2}, kind};
  }
};

TEST(SendState, OpensWithItsDefaults) {
  Dialog d;
  EXPECT_EQ(d.state.title(), QStringLiteral("Offerte"));
  EXPECT_EQ(d.state.rows().size(), 1);
  EXPECT_FALSE(d.state.sequential());
  EXPECT_EQ(d.state.expiryDays(), 14);
  EXPECT_EQ(d.state.reminderDays(), 3);
  EXPECT_FALSE(d.state.showServer());
  EXPECT_TRUE(Dialog(QStringLiteral("  ")).state.showServer()) << "no known address opens the server section";
}

TEST(SendState, EmailPatternOverCodePoints) {
  const struct {
    // UTF-8 bytes. One literal below is split in two because a hex escape takes in all hex digits
    // that follow: unsplit, the letter b would become part of the escape before it.
    const char* text;
    bool matches;
  } cases[] = {
      {"anna@bedrijf.nl", true},     {"a@b.c", true},           {"a@b..c", true},
      {"a@b.c.", true},              {"\xF0\x9F\x98\x80@b.c", true},
      {"a@b", false},                {"a@b.", false},           {"a@.c", false},
      {"@b.c", false},               {"a@@b.c", false},         {"a@b@c.d", false},
      {"an na@b.nl", false},         {"anna\xC2\xA0" "b@c.nl", false},  // a non-breaking space
      {"anna\xE2\x80\x83@c.nl", false},                         // an em space
      {"anna@c\xEF\xBB\xBF.nl", false},                         // a byte order mark
      {"anna\xE2\x80\x8B@c.nl", true},                          // zero width space is no white space
  };
  for (const auto& c : cases) EXPECT_EQ(matchesEmailPattern(QString::fromUtf8(c.text)), c.matches) << c.text;
}

TEST(SendState, LabelsCountEveryRow) {
  Dialog d;
  d.fill(0, QStringLiteral("  Anna  "), {});
  // This copy row has no name and still takes number 2, so the blank row after it is called 3
  // although it is the second signer.
  d.fill(1, {}, {}, SignerRole::copy);
  d.fill(2, QStringLiteral("   "), {});
  EXPECT_EQ(d.state.label(0), QStringLiteral("Anna"));
  EXPECT_EQ(d.state.label(1), QStringLiteral("Ondertekenaar 2"));
  EXPECT_EQ(d.state.label(2), QStringLiteral("Ondertekenaar 3"));
}

TEST(SendState, FieldsSummary) {
  Dialog d;
  d.fill(1, {}, {});
  EXPECT_EQ(d.state.fieldsSummary(),
            QStringLiteral("Nog geen plekken aangegeven: de server voegt dan achteraan een handtekeningpagina toe."));
  // Row 0 gets a signature on page 0 and a date on page 1, row 1 a signature on page 1. That makes
  // 3 fields but 2 distinct pages, and 2 and 1 per signer.
  d.state.setFields({d.field(0, 0), d.field(0, 1, FieldKind::date), d.field(1, 1)});
  EXPECT_EQ(d.state.fieldsSummary(), QStringLiteral("3 velden op 2 pagina's (Ondertekenaar 1: 2, Ondertekenaar 2: 1)."));
  d.state.row(1)->setName(QStringLiteral("Bram"));
  d.state.setFields({d.field(1, 1)});
  EXPECT_EQ(d.state.fieldsSummary(), QStringLiteral("1 veld op 1 pagina (Bram: 1)."));
}

TEST(SendState, RowErrorsFollowTheInputOnceSubmitted) {
  struct Case {
    const char* name;
    const char* email;
    const char* nameError;
    const char* emailError;
  };
  const Case cases[] = {
      {"", "", "Vul een naam in", "Vul een e-mailadres in"},
      {" Anna ", "   ", "", "Vul een e-mailadres in"},
      {"Anna", "anna@bedrijf", "", "Geen geldig e-mailadres"},
      {"Anna", "an na@bedrijf.nl", "", "Geen geldig e-mailadres"},
      {"Anna", "  anna@bedrijf.nl ", "", ""},
  };
  for (const Case& c : cases) {
    Dialog d;
    d.fill(0, QString::fromUtf8(c.name), QString::fromUtf8(c.email));
    EXPECT_EQ(d.state.nameError(0), QString()) << "nothing before the first send";
    EXPECT_EQ(d.state.emailError(0), QString());
    d.send();
    // An empty text means no error; Qt treats a null and an empty QString as equal. Outer spaces
    // are ignored, so an address of spaces counts as empty and not as invalid, while a space
    // inside an address makes it invalid.
    EXPECT_EQ(d.state.nameError(0), QString::fromUtf8(c.nameError)) << c.name << "/" << c.email;
    EXPECT_EQ(d.state.emailError(0), QString::fromUtf8(c.emailError)) << c.name << "/" << c.email;
  }
}

TEST(SendState, DuplicateAddressesAreMarkedOnEveryRow) {
  Dialog d;
  // Addresses are compared without their outer spaces and without regard to case, so this one
  // equals the address on row 2.
  d.fill(0, QStringLiteral("Anna"), QStringLiteral(" Anna@Bedrijf.nl "));
  d.fill(1, QStringLiteral("Bram"), QStringLiteral("bram@bedrijf.nl"), SignerRole::copy);
  d.fill(2, QStringLiteral("Anna 2"), QStringLiteral("anna@bedrijf.nl"));
  d.send();
  EXPECT_EQ(d.state.emailError(0), QStringLiteral("Dit adres staat er al"));
  EXPECT_EQ(d.state.emailError(1), QString());
  EXPECT_EQ(d.state.emailError(2), QStringLiteral("Dit adres staat er al"));
  EXPECT_FALSE(d.state.valid());
  // Correcting one row also clears the mark on the other, without a new send: the errors are
  // worked out from the rows as they are now.
  d.state.row(2)->setEmail(QStringLiteral("anna2@bedrijf.nl"));
  EXPECT_EQ(d.state.emailError(0), QString());
  EXPECT_TRUE(d.state.valid());
}

TEST(SendState, Valid) {
  const struct {
    const char* what;
    std::function<void(Dialog&)> setUp;
    bool valid;
  } cases[] = {
      {"filled in", [](Dialog&) {}, true},
      {"blank subject", [](Dialog& d) { d.state.setTitle(QStringLiteral("  ")); }, false},
      {"only copies", [](Dialog& d) { d.state.setRole(0, static_cast<int>(SignerRole::copy)); }, false},
      {"a copy row with an error",
       [](Dialog& d) { d.fill(1, QStringLiteral("Bram"), QStringLiteral("bram"), SignerRole::copy); }, false},
      {"a second signer", [](Dialog& d) { d.fill(1, QStringLiteral("Bram"), QStringLiteral("b@x.nl")); }, true},
  };
  for (const auto& c : cases) {
    Dialog d;
    d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
    c.setUp(d);
    // No send has taken place here, so valid() does not wait for submitted() as the row errors do.
    // Bram's incomplete address counts at once, although he only gets a copy.
    EXPECT_EQ(d.state.valid(), c.valid) << c.what;
  }
}

TEST(SendState, SendStopsAtTheFirstFailedCheck) {
  struct Case {
    const char* what;
    std::function<void(Dialog&)> setUp;
    const char* error;
  };
  // From one kind of failure to the next, a case supplies what the earlier kinds lacked: complete
  // rows, somebody who signs, no missing places, a server address and finally the account.
  const Case cases[] = {
      {"at once", [](Dialog&) {}, "Controleer de gemarkeerde velden."},
      {"every row a copy",
       [](Dialog& d) {
         d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"), SignerRole::copy);
         d.fill(1, QStringLiteral("Bram"), QStringLiteral("bram@bedrijf.nl"), SignerRole::copy);
       },
       "Er moet minstens één iemand tekenen."},
      {"signer without a place",
       [](Dialog& d) {
         d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
         d.fill(1, QStringLiteral("Bram"), QStringLiteral("b@bedrijf.nl"));
         // Bram does have a field, but a date is not a place to sign, so he still counts as
         // missing.
         d.state.setFields({d.field(0, 0), d.field(1, 0, FieldKind::date)});
       },
       "Bram heeft nog geen plek om te tekenen. Geef die aan bij \"Wie tekent waar\"."},
      {"copy row before the signer without a place",
       [](Dialog& d) {
         d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
         d.fill(1, QStringLiteral("Carla"), QStringLiteral("c@bedrijf.nl"), SignerRole::copy);
         d.fill(2, QStringLiteral("Bram"), QStringLiteral("b@bedrijf.nl"));
         d.state.setFields({d.field(0, 0)});
       },
       "Bram heeft nog geen plek om te tekenen. Geef die aan bij \"Wie tekent waar\"."},
      {"two without a place",
       [](Dialog& d) {
         d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
         d.fill(1, QStringLiteral("Bram"), QStringLiteral("b@bedrijf.nl"));
         d.fill(2, QStringLiteral("Carla"), QStringLiteral("c@bedrijf.nl"));
         d.state.setFields({d.field(1, 0)});
       },
       "Anna, Carla hebben nog geen plek om te tekenen. Geef die aan bij \"Wie tekent waar\"."},
      {"blank server address",
       [](Dialog& d) {
         d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
         d.state.setServer(QStringLiteral("  "));
       },
       "Vul het adres van de Kestrow-server in."},
      {"not signed in", [](Dialog& d) { d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl")); },
       "Meld je aan met je Kestrow-account om te versturen."},
  };
  for (const Case& c : cases) {
    Dialog d;
    c.setUp(d);
    d.send();
    EXPECT_EQ(d.state.error(), QString::fromUtf8(c.error)) << c.what;
    EXPECT_TRUE(d.state.submitted());
    EXPECT_FALSE(d.state.busy());
    // The case's title decides the expected count, so renaming "not signed in" above without
    // changing this line would make it expect 0.
    EXPECT_EQ(d.asked, QString::fromUtf8(c.what) == QLatin1String("not signed in") ? 1 : 0) << c.what;
  }
}

// The missing-place text names an unnamed signer by its place among all rows.
// (A send stops at the name check first; the text is checked on its own.)
TEST(SendState, MissingPlaceText) {
  for (const bool copyBefore : {false, true}) {
    Dialog d;
    d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
    if (copyBefore) d.fill(1, QStringLiteral("Carla"), QStringLiteral("c@bedrijf.nl"), SignerRole::copy);
    // The unnamed signer lands on index 2 or 1, which gives number 3 or 2 in the text.
    d.fill(copyBefore ? 2 : 1, QString(), QStringLiteral("b@bedrijf.nl"));
    EXPECT_EQ(d.state.missingPlaces(), QString()) << "no fields: the server adds a signature page";
    d.state.setFields({d.field(0, 0)});
    EXPECT_EQ(d.state.missingPlaces(), QStringLiteral("Ondertekenaar %1 heeft nog geen plek om te tekenen. Geef die "
                                                      "aan bij \"Wie tekent waar\".")
                                           .arg(copyBefore ? 3 : 2));
  }
}

TEST(SendState, FieldsGoWithTheirRow) {
  Dialog d;
  d.fill(0, QStringLiteral("Anna"), QStringLiteral("anna@bedrijf.nl"));
  d.fill(1, QStringLiteral("Bram"), QStringLiteral("bram@bedrijf.nl"));
  d.fill(2, QStringLiteral("Carla"), QStringLiteral("carla@bedrijf.nl"));
  SignerRow* anna = d.state.row(0);
  SignerRow* carla = d.state.row(2);
  d.state.setFields({d.field(0, 0), d.field(1, 0), d.field(1, 1), d.field(2, 1)});
  // Anna has one field, Bram two and Carla one. Bram's two go as soon as he becomes a copy, which
  // leaves 2 of the 4.
  d.state.setRole(1, static_cast<int>(SignerRole::copy));
  EXPECT_EQ(d.state.fields().size(), 2);
  d.state.setRole(1, static_cast<int>(SignerRole::signer));
  EXPECT_EQ(d.state.fields().size(), 2) << "making the row a signer again brings nothing back";
  d.state.remove(0);
  ASSERT_EQ(d.state.fields().size(), 1);
  EXPECT_EQ(d.state.fields()[0].signer, carla);
  EXPECT_NE(d.state.rows().indexOf(carla), -1);
  EXPECT_EQ(d.state.rows().indexOf(anna), -1);
  // Bram and Carla are left at this point. This call takes out Bram; the next one finds a single
  // row and does nothing.
  d.state.remove(0);
  d.state.remove(0);  // the only row stays
  EXPECT_EQ(d.state.rows().size(), 1);
}

TEST(SendState, MoveTakesOutAndInserts) {
  const struct {
    int from, to;
    // Rows get keys 1, 2, 3 in the order they are made. The target is an index in the list after
    // the row was taken out: 0 to 2 takes out key 1 and puts it behind 2 and 3. A target past the
    // end, as in 0 to 5, leaves the order as it was and is not cut back to the last place.
    QList<int> order;  // the keys afterwards
  } cases[] = {{2, 0, {3, 1, 2}}, {0, 2, {2, 3, 1}}, {1, 1, {1, 2, 3}}, {0, 5, {1, 2, 3}}};
  for (const auto& c : cases) {
    Dialog d;
    d.state.add();
    d.state.add();
    d.state.move(c.from, c.to);
    QList<int> keys;
    for (SignerRow* row : d.state.rows()) keys << row->key();
    EXPECT_EQ(keys, c.order) << c.from << "->" << c.to;
  }
}

TEST(SendState, EditorResultReplacesTheFieldsOnlyWhenItComes) {
  Dialog d;
  d.fill(0, {}, {});
  d.fill(1, QStringLiteral("Bram"), {}, SignerRole::copy);
  d.fill(2, QStringLiteral("Carla"), {});
  QList<FieldSigner> seen;
  // No value stands for a cancelled editor, a list for a finished one. The service below reads
  // this variable by reference at each call, so the test can change the answer between two
  // attempts.
  std::optional<QList<PlacedField>> answer;
  SendForSigningState::Services s;
  s.editFields = [&](const QList<PlacedField>&, const QList<FieldSigner>& signers) {
    seen = signers;
    return QtFuture::makeReadyFuture(answer);
  };
  SendForSigningState state({QStringLiteral("a.pdf"), QStringLiteral("A"), 1, {}}, {}, s);
  state.add();
  state.add();
  state.row(1)->setName(QStringLiteral("Bram"));
  state.setRole(1, static_cast<int>(SignerRole::copy));
  state.row(2)->setName(QStringLiteral("Carla"));
  const QList<PlacedField> before{{state.row(0), 0, {0, 0, 0.1, 0.1}, FieldKind::signature}};
  state.setFields(before);
  EXPECT_TRUE(folvane::test::waitFor(state.editFieldsAttempt()));
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].row, state.row(0));
  EXPECT_EQ(seen[0].name, QStringLiteral("Ondertekenaar 1"));
  EXPECT_EQ(seen[1].name, QStringLiteral("Carla"));
  EXPECT_EQ(state.fields().size(), 1) << "cancelled: the fields stay";
  // An empty list is still a result, so it clears the fields instead of keeping them.
  answer = QList<PlacedField>{};
  EXPECT_TRUE(folvane::test::waitFor(state.editFieldsAttempt()));
  EXPECT_TRUE(state.fields().isEmpty());
  // Nobody signs: the editor does not open.
  state.setRole(0, static_cast<int>(SignerRole::copy));
  state.setRole(2, static_cast<int>(SignerRole::copy));
  seen.clear();
  EXPECT_FALSE(state.canEditFields());
  EXPECT_TRUE(folvane::test::waitFor(state.editFieldsAttempt()));
  EXPECT_TRUE(seen.isEmpty());
}

}  // namespace
}  // namespace folvane::app
