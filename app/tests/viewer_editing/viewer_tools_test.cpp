// Switching tools over every lock, permission, PDF/A and removable-signature
// combination that decides something, arming saved signatures by digit, and
// the words of the tools.
#include <gtest/gtest.h>

#include "core/account/kestrow_auth.h"
#include "core/viewer/viewer_flows.h"
#include "support/qt_app.h"
#include "viewer_editing/viewer_fixture.h"

namespace folvane::app {
namespace {

using test::EditingViewer;
using test::FakeDocumentRecipe;

// The tests compare toasts with these strings character for character, so a change of wording in
// the program has to be made here too. The first two go with a refused tool, the three hints with
// a tool that was switched on.
const QString kSealed = "Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd.";
const QString kSignOnly = "Dit document is vergrendeld: je kunt alleen nog een handtekening zetten.";
const QString kRedactHint = "Sleep over wat weg moet, of klik op tekst. Bij opslaan wordt het definitief verwijderd.";
const QString kTextHint = "Klik op tekst om hem te wijzigen, of op een lege plek om tekst toe te voegen";
const QString kCommentHint =
    "Klik op de pagina om een opmerking te plaatsen. Je eigen opmerkingen kun je verslepen.";

// Builds the document for one table row. A false flag leaves the recipe's own default in place, so
// lock, PDF/A and removable signatures can be combined freely.
FakeDocumentRecipe recipe(PdfLock lock, bool pdfa, bool removable) {
  FakeDocumentRecipe r;
  r.lock = lock;
  if (pdfa) r.pdfa = "PDF/A-2b";
  if (removable) {
    // One blank signature goes in with the flag, so a document marked removable also has a
    // signature in its list.
    r.signatures.signatures.push_back({});
    r.signatures.removable = true;
  }
  return r;
}

// Every row gets its own viewer and is judged on three results: the tool it ends on, the last
// toast and the questions asked. Both dialogs answer no, so the rows that ask a question show only
// what happens after a refusal.
TEST(ViewerTools, SetToolFollowsLockPermissionPdfaAndRemovableSignatures) {
  struct Case {
    const char* name;
    ViewerTool tool;
    PdfLock lock;
    bool permitted;
    bool pdfa;
    bool removable;
    ViewerTool expected;
    QString toast;  // the last message, "" for none
  } cases[] = {
      {"read always", ViewerTool::read, PdfLock::sealed, true, false, false, ViewerTool::read, ""},
      {"text on a plain document", ViewerTool::text, PdfLock::none, true, false, false, ViewerTool::text, kTextHint},
      {"redact hint", ViewerTool::redact, PdfLock::none, true, false, false, ViewerTool::redact, kRedactHint},
      {"comment hint", ViewerTool::comment, PdfLock::none, true, false, false, ViewerTool::comment, kCommentHint},
      {"check arms a mark", ViewerTool::check, PdfLock::none, true, false, false, ViewerTool::check, ""},
      {"sign, wide", ViewerTool::sign, PdfLock::none, true, false, false, ViewerTool::sign, ""},
      {"sign without permission: silent", ViewerTool::sign, PdfLock::none, false, false, false, ViewerTool::read, ""},
      {"comment without permission: silent", ViewerTool::comment, PdfLock::sealed, false, false, false,
       ViewerTool::read, ""},
      {"text needs no permission", ViewerTool::text, PdfLock::none, false, false, false, ViewerTool::text, kTextHint},
      {"sealed refuses text", ViewerTool::text, PdfLock::sealed, true, false, false, ViewerTool::read, kSealed},
      {"sealed refuses sign", ViewerTool::sign, PdfLock::sealed, true, false, false, ViewerTool::read, kSealed},
      {"signOnly refuses text", ViewerTool::text, PdfLock::signOnly, true, false, false, ViewerTool::read, kSignOnly},
      {"signOnly allows sign", ViewerTool::sign, PdfLock::signOnly, true, false, false, ViewerTool::sign, ""},
      {"removable: the unlock question dismissed", ViewerTool::check, PdfLock::sealed, true, false, true,
       ViewerTool::read, ""},
      {"PDF/A read-only: the question declined", ViewerTool::check, PdfLock::none, true, true, false,
       ViewerTool::read, ""},
      {"PDF/A read-only: read never asks", ViewerTool::read, PdfLock::none, true, true, false, ViewerTool::read, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditingViewer v(recipe(c.lock, c.pdfa, c.removable));
    v.permitted = c.permitted;
    // Each dialog adds its name here, so a question too many, or one asked twice, fails the row
    // just as a missing one does.
    QStringList asked;
    ViewerFlowDialogs dialogs;
    // The ready future holds an empty optional, which is a dialog closed without a choice. The
    // tool must then stay on read and no toast may appear.
    dialogs.signature = [&asked](bool) {
      asked << "signature";
      return QtFuture::makeReadyFuture(std::optional<SignatureChoice>());
    };
    dialogs.confirmPdfaEditing = [&asked] {
      asked << "pdfa";
      return QtFuture::makeReadyFuture(false);
    };
    v.state->flows()->setDialogs(dialogs);
    // Puts the viewer on read first, so a row that expects read shows that the switch was refused.
    v.state->setTool(ViewerTool::read);
    auto done = v.state->_setTool(c.tool);
    // A failed ASSERT leaves the whole test, so the remaining rows do not run. The EXPECT lines
    // below let the loop go on.
    ASSERT_TRUE(test::waitFor(done));
    EXPECT_EQ(v.state->tool(), c.expected);
    // The list is checked first because last() must not be called on an empty one.
    EXPECT_EQ(v.toasts.isEmpty() ? QString() : v.toasts.last(), c.toast);
    // The first match wins: read or a missing permission asks nothing, then removable signatures
    // come before PDF/A. The sealed, removable check row thus gives "signature" and the PDF/A
    // check row "pdfa". No row sets both flags, so a new row that does relies on this order.
    const QStringList expectedQuestions = c.tool == ViewerTool::read || !c.permitted ? QStringList()
                                          : c.removable                             ? QStringList{"signature"}
                                          : c.pdfa                                  ? QStringList{"pdfa"}
                                                                                    : QStringList();
    EXPECT_EQ(asked, expectedQuestions);
    if (c.expected == ViewerTool::check) {
      // The tool alone does not show that a click would place something, so the armed content is
      // checked too. The ASSERT guards the dereference on the next line.
      ASSERT_TRUE(v.session().armed().has_value());
      EXPECT_TRUE(std::holds_alternative<ArmedMark>(*v.session().armed()));
    }
  }
}

TEST(ViewerTools, APressAgainLeavesTheToolAndItsState) {
  EditingViewer v;
  ASSERT_TRUE(test::waitFor(v.state->_setTool(ViewerTool::check)));
  EXPECT_EQ(v.state->tool(), ViewerTool::check);
  // The second press only disarms; the session listener returns to read.
  ASSERT_TRUE(test::waitFor(v.state->_setTool(ViewerTool::check)));
  EXPECT_FALSE(v.session().isArmed());
  EXPECT_EQ(v.state->tool(), ViewerTool::read);

  // One viewer serves all four tools, so each second press must end on read for the next tool to
  // start from there.
  for (ViewerTool tool : {ViewerTool::text, ViewerTool::redact, ViewerTool::comment, ViewerTool::sign}) {
    ASSERT_TRUE(test::waitFor(v.state->_setTool(tool)));
    EXPECT_EQ(v.state->tool(), tool);
    ASSERT_TRUE(test::waitFor(v.state->_setTool(tool)));
    EXPECT_EQ(v.state->tool(), ViewerTool::read) << toolName(tool).toStdString();
  }
}

TEST(ViewerTools, SignInANarrowWindowOpensTheSheetAndKeepsTheTool) {
  EditingViewer v;
  v.state->setWindowWidth(700);
  // The spy counts only signals sent after it is made, so it has to exist before the tool is
  // switched.
  QSignalSpy sheet(v.state.get(), &ViewerState::signSheetRequested);
  ASSERT_TRUE(test::waitFor(v.state->_setTool(ViewerTool::sign)));
  EXPECT_EQ(sheet.size(), 1);
  EXPECT_EQ(v.state->tool(), ViewerTool::read);
  // The library is filled just before arming, because armSaved(0) takes the first entry by a
  // zero-based index.
  v.signatures = {Signature{"s1", "Jan", {}, 2, Qt::black, 0.02, {}}};
  v.state->armSaved(0);
  v.state->signSheetClosed();
  EXPECT_EQ(v.toasts.last(), "Tik op de pagina om te plaatsen");
}

TEST(ViewerTools, LosingAPermissionReturnsToRead) {
  EditingViewer v;
  ASSERT_TRUE(test::waitFor(v.state->_setTool(ViewerTool::comment)));
  ASSERT_EQ(v.state->tool(), ViewerTool::comment);
  v.permitted = false;
  // Changing the flag tells the viewer nothing; this signal does. The tool is read straight after
  // it without waiting, so the viewer has to react within the emit.
  emit KestrowAuth::instance().changed();
  EXPECT_EQ(v.state->tool(), ViewerTool::read);
}

// Digits count from one: with s1 to s3 saved, 2 arms s2. Two rows that arm nothing differ in
// `created`: an empty library starts one new signature, while 5 with two saved does nothing.
TEST(ViewerTools, ArmSignatureByDigit) {
  struct Case {
    const char* name;
    int saved;
    int n;
    PdfLock lock;
    bool permitted;
    double width;
    QStringList armed;
    int created;
    ViewerTool tool;
  } cases[] = {
      {"second of three, wide", 3, 2, PdfLock::none, true, 1200, {"s2"}, 0, ViewerTool::sign},
      {"narrow keeps the tool", 3, 1, PdfLock::none, true, 700, {"s1"}, 0, ViewerTool::read},
      {"empty library draws a new one", 0, 1, PdfLock::none, true, 1200, {}, 1, ViewerTool::read},
      {"fewer than n: nothing", 2, 5, PdfLock::none, true, 1200, {}, 0, ViewerTool::read},
      {"no permission: nothing", 3, 1, PdfLock::none, false, 1200, {}, 0, ViewerTool::read},
      {"sealed: refused", 3, 1, PdfLock::sealed, true, 1200, {}, 0, ViewerTool::read},
      {"signOnly may sign", 3, 3, PdfLock::signOnly, true, 1200, {"s3"}, 0, ViewerTool::sign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditingViewer v(recipe(c.lock, false, false));
    v.permitted = c.permitted;
    v.state->setWindowWidth(c.width);
    // Counting from one makes each name carry the digit that should arm it.
    for (int i = 1; i <= c.saved; ++i) {
      v.signatures.append(Signature{QString("id%1").arg(i), QString("s%1").arg(i), {}, 2, Qt::black, 0.02, {}});
    }
    ASSERT_TRUE(test::waitFor(v.state->_armSignature(c.n)));
    EXPECT_EQ(v.armedNames, c.armed);
    EXPECT_EQ(v.created, c.created);
    EXPECT_EQ(v.state->tool(), c.tool);
  }
}

TEST(ViewerTools, WordsOfTheTools) {
  struct Case {
    ViewerTool tool;
    const char* tooltip;
    const char* compact;
  } cases[] = {
      {ViewerTool::read, "Lezen (V)", "Lezen"},          {ViewerTool::sign, "Ondertekenen (S)", "Tekenen"},
      {ViewerTool::image, "Afbeelding (I)", "Beeld"},    {ViewerTool::text, "Tekst (T)", "Tekst"},
      {ViewerTool::check, "Aanvinken (K)", "Vinkje"},    {ViewerTool::redact, "Zwart maken (Z)", "Zwart"},
      {ViewerTool::comment, "Opmerking (O)", "Notitie"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolTooltip(c.tool), c.tooltip);
    EXPECT_EQ(toolCompactLabel(c.tool), c.compact);
    // The name must lead back to the same tool, so two tools can't share a name.
    EXPECT_EQ(toolFromName(toolName(c.tool)), c.tool);
  }
  const PermissionCheck all = [](Permission) { return true; };
  const PermissionCheck none = [](Permission) { return false; };
  // The lock narrows the list even when every permission is granted, and read remains when none
  // is.
  EXPECT_EQ(toolsVisibleFor(PdfLock::signOnly, all), (QList<ViewerTool>{ViewerTool::read, ViewerTool::sign}));
  EXPECT_EQ(toolsVisibleFor(PdfLock::signOnly, none), QList<ViewerTool>{ViewerTool::read});
  EXPECT_EQ(toolsVisibleFor(PdfLock::none, none).size(), 5);
  // A leading "Exception: " or "PDF-fout: " is cut off and the rest is kept as it is. In the last
  // case "Exception: " is not at the start, so the text stays whole.
  EXPECT_EQ(plainError("Exception: kapot"), "kapot");
  EXPECT_EQ(plainError("PDF-fout: Bad state: x"), "Bad state: x");
  EXPECT_EQ(plainError("fout: Exception: x"), "fout: Exception: x");
}

}  // namespace
}  // namespace folvane::app
