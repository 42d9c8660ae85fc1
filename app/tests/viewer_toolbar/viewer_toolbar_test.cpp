// The viewer's toolbar, menus and key table, offscreen in a window of the
// program's QML module, bound to fakes of the session, the document commands
// and the viewer (see toolbar_harness.h).
#include <gtest/gtest.h>

#include <memory>

#include <QMetaObject>
#include <QTcpServer>
#include <QTest>

#include "support/qt_app.h"
#include "viewer_toolbar/toolbar_harness.h"

namespace folvane::test {
namespace {

// Opens a fresh window for each test, so properties set in one test do not reach the next. The raw
// pointers are borrowed from the window and stay valid as long as the harness member.
class ViewerToolbar : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use the toolbar and
  // the field without checking them for null.
  void SetUp() override {
    QString error;
    ASSERT_TRUE(harness_.open(error)) << error.toStdString();
    toolbar_ = harness_.item("viewerToolbar");
    ASSERT_NE(toolbar_, nullptr);
    session_ = harness_.object("session");
    commands_ = harness_.object("commands");
    field_ = harness_.item("searchField");
    ASSERT_NE(field_, nullptr);
  }

  // Makes the document row's own width `width`.
  void setRowWidth(double width) {
    // A row of 880 needs a toolbar of 896. The assertion compares with the width the toolbar
    // reports for its row, so changed margins fail here and do not quietly shift the widths under
    // test.
    toolbar_->setWidth(width + 16);  // the row's margins: 6 left, 10 right
    settle();
    ASSERT_DOUBLE_EQ(toolbar_->property("rowWidth").toDouble(), width);
  }
  // isVisible() also takes the ancestors into account. A name that is not found counts as not
  // shown, which covers items that are hidden as well as items that were never created.
  bool shown(const char* name) const {
    QQuickItem* found = harness_.item(QString::fromLatin1(name));
    return found && found->isVisible();
  }
  // Sends press and release to the window, not to an item, so the focus and the shortcuts decide
  // who gets the key.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(harness_.window(), k, mods); }
  // Moves the focus to the toolbar, after which plain keys are no longer typed into the search
  // field.
  void unfocusField() {
    toolbar_->forceActiveFocus();
    settle();
  }
  // Reads the menu object from the anchor's property; null if the anchor is not found. The anchor
  // itself may be hidden.
  QObject* menu(const char* anchor) {
    QQuickItem* item = harness_.item(QString::fromLatin1(anchor));
    return item ? item->property("menu").value<QObject*>() : nullptr;
  }
  // The entries of a toolbar menu by their text: visible and enabled.
  struct Entry {
    // The defaults describe an entry that is not in the menu, so found is what tells a missing
    // entry from a hidden one.
    bool visible = false;
    bool enabled = false;
    bool found = false;
  };
  // The menu is opened to look, and closed again.
  Entry entry(QObject* menu, const QString& text) {
    // Items in a closed menu would read as invisible because their ancestors are, so the menu is
    // opened first. This relies on it being closed on entry, since toggle would otherwise shut it.
    QMetaObject::invokeMethod(menu, "toggle");
    settle();
    // Closes the menu on both ways out of the function, after the returned Entry has been filled
    // in, and so leaves it closed for the next toggle.
    struct Closer {
      QObject* menu;
      ~Closer() {
        QMetaObject::invokeMethod(menu, "close");
        settle();
      }
    } closer{menu};
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
      QQuickItem* item = nullptr;
      // The item stays null if the call fails, which the next condition allows for.
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
      // The whole text has to match, including the ellipsis character where the entry has one. An
      // item without a text property yields an empty string and is passed over.
      if (item && item->property("text").toString() == text)
        return {item->isVisible(), item->isEnabled(), true};
    }
    return {};
  }

  // Holds the window that the pointers below lead into.
  ToolbarHarness harness_;
  QQuickItem* toolbar_ = nullptr;
  QObject* session_ = nullptr;
  QObject* commands_ = nullptr;
  QQuickItem* field_ = nullptr;
};

// Tests one pixel below and exactly at each limit: at 879 the mark and zoom buttons are gone and
// at 880 they are there; at 1179 the command buttons are still in the "Meer" menu and at 1180 they
// are on the row.
TEST_F(ViewerToolbar, TheDocumentRowGivesWayAtItsOwnWidthsOf880And1180) {
  // The save button and the unsaved note depend on unsaved changes, so without this their checks
  // would say nothing about width.
  session_->setProperty("dirty", true);
  struct Case {
    double width;
    bool medium, full;
  };
  for (const Case& c : {Case{879, false, false}, Case{880, true, false}, Case{1179, true, false},
                        Case{1180, true, true}}) {
    SCOPED_TRACE(c.width);
    setRowWidth(c.width);
    EXPECT_EQ(shown("toolbarMark"), c.medium);
    EXPECT_EQ(shown("zoomIn"), c.medium);
    EXPECT_EQ(shown("zoomOut"), c.medium);
    // The zoom chip stays at all four widths, also where the buttons beside it are dropped.
    EXPECT_TRUE(shown("zoomChip"));
    for (const char* name : {"compareButton", "reorderButton", "mergeButton", "printButton", "propertiesButton",
                             "toolsMenuAnchor", "signingMenuAnchor", "settingsButton", "unsavedNote"})
      EXPECT_EQ(shown(name), c.full) << name;
    // The menu anchor is the exact opposite of the full row: it shows only while the command
    // buttons do not.
    EXPECT_EQ(shown("moreMenuAnchor"), !c.full);
    EXPECT_TRUE(shown("saveButton"));
  }
}

// The mark kind is varied only for the check tool, whose four kinds, 0 to 3, each have their own
// hint. The last three tools expect an empty hint.
TEST_F(ViewerToolbar, TheHintFollowsTheToolAndTheMarkKind) {
  struct Case {
    const char* tool;
    int kind;
    const char* hint;
  };
  const Case cases[] = {
      {"read", 0, "Sleep over tekst om te selecteren en te kopiëren (Ctrl+C) · Ctrl+F om te zoeken"},
      {"sign", 0, "Kies een handtekening en klik op de pagina om hem te plaatsen"},
      {"image", 0, "Klik op de pagina om de afbeelding te plaatsen"},
      {"check", 0, "Klik om een vinkje te zetten, nog eens om het weg te halen · Esc om te stoppen"},
      {"check", 1, "Klik om een kruis te zetten, nog eens om het weg te halen · Esc om te stoppen"},
      {"check", 2,
       "Klik om een selectievakje te zetten (invulbaar in elke PDF-lezer), of op een vakje om het aan of uit te "
       "vinken · Esc om te stoppen"},
      {"check", 3,
       "Klik om een invoerveld te zetten (invulbaar in elke PDF-lezer) · sleep het hoekje om de maat te wijzigen · "
       "Esc om te stoppen"},
      {"text", 0, ""},
      {"redact", 0, ""},
      {"comment", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.kind));
    toolbar_->setProperty("tool", QString::fromLatin1(c.tool));
    session_->setProperty("markKind", c.kind);
    settle();
    // The expected texts hold characters outside Latin-1's ASCII part, so they are decoded as
    // UTF-8. The hint item must exist even when its text is empty.
    EXPECT_EQ(harness_.item("toolHint")->property("text").toString(), QString::fromUtf8(c.hint));
  }
}

// Rounds and does not cut off: 0.333 gives 33 and 1.256 gives 126, while 0.105, halfway at 10.5,
// goes up to 11.
TEST_F(ViewerToolbar, TheZoomChipShowsTheNearestWholePercent) {
  for (auto [zoom, text] : {std::pair{0.333, "33%"}, {1.256, "126%"}, {1.0, "100%"}, {0.105, "11%"}, {8.0, "800%"}}) {
    toolbar_->setProperty("zoom", zoom);
    settle();
    EXPECT_EQ(harness_.item("zoomPercent")->property("text").toString(), QString::fromLatin1(text)) << zoom;
  }
}

// Walks one window through three states in order: nothing to save, dirty with pending items, and
// busy while still dirty. Each step builds on the properties set before it.
TEST_F(ViewerToolbar, TheSaveButtonShowsWhileDirtyOrBusyAndCountsPendingItems) {
  EXPECT_FALSE(shown("saveButton"));  // neither dirty nor busy
  session_->setProperty("dirty", true);
  session_->setProperty("pendingCount", 3);
  settle();
  ASSERT_TRUE(shown("saveButton"));
  EXPECT_EQ(harness_.item("pendingCount")->property("text").toString(), "3");
  // Ctrl+Z belongs to the search field while that has the focus, so the focus is moved away before
  // the shortcut is sent.
  unfocusField();
  // The key goes through the shortcuts to the fake, which lowers the count from 3 to 2; the badge
  // has to follow the session by its binding.
  key(Qt::Key_Z, Qt::ControlModifier);  // the fake's undo takes one item away
  EXPECT_EQ(harness_.item("pendingCount")->property("text").toString(), "2");
  EXPECT_EQ(harness_.item("saveLabel")->property("text").toString(), "Opslaan");

  // Saving swaps the count badge for the progress sign, adds an ellipsis to the label and disables
  // both the button and its arrow, so no second save can be started from them.
  session_->setProperty("busy", true);
  settle();
  EXPECT_EQ(harness_.item("saveLabel")->property("text").toString(), "Opslaan…");
  EXPECT_TRUE(shown("saveProgress"));
  EXPECT_FALSE(shown("pendingBadge"));
  EXPECT_FALSE(harness_.item("saveButton")->isEnabled());
  EXPECT_FALSE(harness_.item("saveAsArrow")->isEnabled());
}

// A title is text from the file: markup in it is shown as written and never
// loads anything.
TEST_F(ViewerToolbar, ATitleWithMarkupShowsLiterallyAndLoadsNothing) {
  // Stands in for the host named in the title's image tag. If the title were rendered as rich
  // text, loading the image would connect here and be counted.
  QTcpServer listener;
  // Port 0 lets the system pick a free port, which is then written into the title.
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  int connections = 0;
  // Counts every connection and drops it at once; no reply is needed, as the attempt alone decides
  // the test.
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    ++connections;
    delete listener.nextPendingConnection();
  });
  const QString title = QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\"> <b>Offerte</b>").arg(listener.serverPort());
  toolbar_->setProperty("title", title);
  toolbar_->setProperty("fileName", QStringLiteral("offerte.pdf"));
  settle();
  QQuickItem* label = harness_.item("documentTitle");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("text").toString(), title);
  EXPECT_EQ(label->property("textFormat").toInt(), 0);  // Text.PlainText
  // Hovering shows the tooltip: title and file name, also as written.
  QTest::mouseMove(harness_.window(), label->mapToScene(QPointF(4, label->height() / 2)).toPoint());
  // The tooltip appears some time after the hover, so the test waits for its text with a limit of
  // 3000 ms.
  ASSERT_TRUE(spinUntil([&] { return shown("plainToolTipText"); }, 3000));
  EXPECT_EQ(harness_.item("plainToolTipText")->property("text").toString(), title + "\nofferte.pdf");
  EXPECT_EQ(harness_.item("plainToolTipText")->property("textFormat").toInt(), 0);
  // The condition is never true, so this just lets events run for 300 ms. A load started late by
  // the label or the tooltip then still reaches the listener before the count is checked.
  spinUntil([] { return false; }, 300);
  EXPECT_EQ(connections, 0);
}

// Sends each combination with the focus outside the field and expects exactly one recorded call,
// or none for the rows with nullptr.
TEST_F(ViewerToolbar, EveryKeyRowFiresItsAction) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* call;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
  // Page numbers here count from 0, so End on 12 pages goes to 11. Right and Left start from the
  // fake's page 4 and so ask for 5 and 3.
  const Case cases[] = {
      {Qt::Key_Equal, ctrl, "zoomIn"},
      {Qt::Key_Plus, ctrl, "zoomIn"},
      {Qt::Key_Minus, ctrl, "zoomOut"},
      {Qt::Key_0, ctrl, "fitWidth"},
      {Qt::Key_1, ctrl, "setZoom 1"},
      {Qt::Key_W, ctrl, "leave"},
      {Qt::Key_Escape, none, "escape"},
      {Qt::Key_S, ctrl, "save"},
      {Qt::Key_S, ctrl | shift, "saveAs"},
      {Qt::Key_Z, ctrl, "undo"},
      {Qt::Key_Delete, none, "removeSelected"},
      {Qt::Key_Backspace, none, "removeSelected"},
      {Qt::Key_D, ctrl, "duplicate"},
      {Qt::Key_S, none, "setTool sign"},
      {Qt::Key_I, none, "setTool image"},
      {Qt::Key_V, none, "setTool read"},
      {Qt::Key_T, none, "setTool text"},
      {Qt::Key_K, none, "setTool check"},
      {Qt::Key_Z, none, "setTool redact"},
      {Qt::Key_O, none, "setTool comment"},
      {Qt::Key_P, ctrl, "print"},
      {Qt::Key_M, ctrl, "merge"},
      {Qt::Key_R, ctrl, "reorderPages"},
      {Qt::Key_Return, Qt::AltModifier, "properties"},
      {Qt::Key_E, ctrl | shift, "requestSignatures"},
      {Qt::Key_1, none, "armSignature 1"},
      {Qt::Key_4, none, "armSignature 4"},
      {Qt::Key_9, none, "armSignature 9"},
      {Qt::Key_Home, none, "goToPage 0"},
      {Qt::Key_End, none, "goToPage 11"},
      {Qt::Key_PageDown, none, "scrollByPage 1"},
      {Qt::Key_Space, none, "scrollByPage 1"},
      {Qt::Key_PageUp, none, "scrollByPage -1"},
      {Qt::Key_Space, shift, "scrollByPage -1"},
      {Qt::Key_Down, none, "scrollBy 80"},
      {Qt::Key_Up, none, "scrollBy -80"},
      {Qt::Key_Right, none, "goToPage 5"},
      {Qt::Key_Left, none, "goToPage 3"},
      {Qt::Key_B, ctrl, "toggleThumbs"},
      {Qt::Key_F, ctrl, "openSearch"},
      {Qt::Key_F3, none, "findNext false"},
      {Qt::Key_F3, shift, "findNext true"},
      {Qt::Key_G, ctrl, "findNext false"},
      {Qt::Key_G, ctrl | shift, "findNext true"},
      {Qt::Key_C, ctrl, "copy false"},
      {Qt::Key_Insert, ctrl, "copy false"},
      {Qt::Key_X, ctrl, "copy true"},
      {Qt::Key_V, ctrl, "paste"},
      {Qt::Key_Insert, shift, "paste"},
      {Qt::Key_A, ctrl, "selectAll"},
      // Held Alt, Meta or a second modifier is another combination.
      {Qt::Key_B, ctrl | shift, nullptr},
      {Qt::Key_P, ctrl | Qt::AltModifier, nullptr},
      {Qt::Key_S, Qt::AltModifier, nullptr},
      {Qt::Key_Z, ctrl | Qt::MetaModifier, nullptr},
  };
  // Without this the single-letter rows would be typed into the search field and fire nothing.
  unfocusField();
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    // Clearing per row lets the whole list be compared, so a key that fires twice or also triggers
    // a second action fails too.
    harness_.clearCalls();
    key(c.key, c.mods);
    if (c.call)
      EXPECT_EQ(harness_.calls(), QStringList{QString::fromLatin1(c.call)});
    else
      EXPECT_TRUE(harness_.calls().isEmpty()) << harness_.calls().join(", ").toStdString();
  }
}

// With the focus in the search field, the combinations that keep working
// there fire; plain keys and text-editing combinations reach the field.
TEST_F(ViewerToolbar, InTheSearchFieldOnlyCombinationsThatEditNoTextFire) {
  // A row either names the one call expected or says that the field must receive the key and
  // nothing may be recorded.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* call;  // nullptr: the field has the key
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
  const Case cases[] = {
      {Qt::Key_S, ctrl, "save"},
      {Qt::Key_S, ctrl | shift, "saveAs"},
      {Qt::Key_F, ctrl, "openSearch"},
      {Qt::Key_B, ctrl, "toggleThumbs"},
      {Qt::Key_P, ctrl, "print"},
      {Qt::Key_Return, Qt::AltModifier, "properties"},
      {Qt::Key_Equal, ctrl, "zoomIn"},
      {Qt::Key_C, ctrl, nullptr},
      {Qt::Key_V, ctrl, nullptr},
      {Qt::Key_A, ctrl, nullptr},
      {Qt::Key_Z, ctrl, nullptr},
      {Qt::Key_X, ctrl, nullptr},
      {Qt::Key_Escape, none, nullptr},
      {Qt::Key_Delete, none, nullptr},
      {Qt::Key_Backspace, none, nullptr},
      {Qt::Key_Left, none, nullptr},
      {Qt::Key_Right, none, nullptr},
      {Qt::Key_Up, none, nullptr},
      {Qt::Key_Down, none, nullptr},
      {Qt::Key_Home, none, nullptr},
      {Qt::Key_V, none, nullptr},
      {Qt::Key_K, none, nullptr},
      {Qt::Key_Z, none, nullptr},
      {Qt::Key_1, none, nullptr},
      {Qt::Key_Space, none, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    // Focus is set again for each row, because the key of the row before may have moved it.
    field_->forceActiveFocus();
    settle();
    harness_.clearCalls();
    key(c.key, c.mods);
    if (c.call) {
      EXPECT_EQ(harness_.calls(), QStringList{QString::fromLatin1(c.call)});
    } else {
      EXPECT_TRUE(harness_.calls().isEmpty()) << harness_.calls().join(", ").toStdString();
      // Exactly one entry is expected: Ctrl+V must give "86,", the number of Key_V. The field's
      // handler leaves out the Ctrl press that comes along with it, which would otherwise add an
      // entry.
      EXPECT_EQ(harness_.fieldKeys(), QString::number(c.key) + ",");
    }
  }
  // Typed letters land in the field.
  field_->setProperty("text", QString());
  // Checks the text itself, since the rows above only prove that the key events arrived. These
  // three letters choose a tool when the focus is elsewhere.
  field_->forceActiveFocus();
  for (Qt::Key k : {Qt::Key_V, Qt::Key_K, Qt::Key_Z}) key(k);
  // Without Shift the simulated keys type lower-case letters.
  EXPECT_EQ(field_->property("text").toString(), "vkz");
  EXPECT_TRUE(harness_.calls().isEmpty());
}

// A command the viewer does not offer: its button on the full row is shown
// inert, or left out (printing); its "Meer" entry is disabled, or left out
// where the entry appears only when present; its key does nothing (a text
// field gets it).
TEST_F(ViewerToolbar, AnAbsentCommandIsInertOrLeftOutAndItsKeyReachesTheField) {
  // A null button or entry skips that check for the row, and Key_unknown marks a command for which
  // no key is tested.
  struct Case {
    const char* command;
    const char* button;      // on the full-width row, or nullptr
    bool buttonLeftOut;
    const char* moreEntry;   // in the "Meer" menu
    bool entryLeftOut;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Case cases[] = {
      {"compare", "compareButton", false, "PDF’s vergelijken…", false, Qt::Key_unknown, {}},
      {"reorderPages", "reorderButton", false, "Pagina's ordenen", false, Qt::Key_R, Qt::ControlModifier},
      {"merge", "mergeButton", false, "PDF's samenvoegen", false, Qt::Key_M, Qt::ControlModifier},
      {"printDocument", "printButton", true, "Printen", true, Qt::Key_P, Qt::ControlModifier},
      {"properties", "propertiesButton", false, "Documenteigenschappen", false, Qt::Key_Return, Qt::AltModifier},
      {"requestSignatures", nullptr, false, "Laten ondertekenen", true, Qt::Key_E,
       Qt::ControlModifier | Qt::ShiftModifier},
      {"signingStatus", nullptr, false, "Ondertekenverzoeken", true, Qt::Key_unknown, {}},
      {"recognizeText", nullptr, false, "Tekst herkennen (OCR)…", true, Qt::Key_unknown, {}},
      {"compress", nullptr, false, "PDF verkleinen…", true, Qt::Key_unknown, {}},
      {"signWithCertificate", nullptr, false, "Ondertekenen met certificaat…", true, Qt::Key_unknown, {}},
      {"save", nullptr, false, nullptr, false, Qt::Key_S, Qt::ControlModifier},
      {"saveAs", nullptr, false, nullptr, false, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
  };
  // At this width the full row shows the command buttons. The "Meer" anchor is hidden here, but
  // its menu object can still be fetched and opened, so one width serves both checks.
  setRowWidth(1180);
  QObject* more = menu("moreMenuAnchor");
  ASSERT_NE(more, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const QByteArray name(c.command);
    // The flag's name is built from the command, so "merge" switches off mergeOffered.
    commands_->setProperty(name + "Offered", false);
    settle();
    if (c.button) {
      if (c.buttonLeftOut) {
        EXPECT_FALSE(shown(c.button));
      } else {
        ASSERT_TRUE(shown(c.button));
        // An inert button stays visible and is recognised by its own offered property.
        EXPECT_FALSE(harness_.item(QString::fromLatin1(c.button))->property("offered").toBool());
      }
    }
    if (c.moreEntry) {
      const Entry e = entry(more, QString::fromUtf8(c.moreEntry));
      ASSERT_TRUE(e.found);
      // The entry must exist in the menu in either case; leaving it out means hiding it, not
      // removing it.
      EXPECT_EQ(e.visible, !c.entryLeftOut);
      EXPECT_FALSE(e.enabled);
    }
    if (c.key != Qt::Key_unknown) {
      // The key is tried twice. With the focus in the field it must arrive there as an ordinary
      // key, and with the focus on the toolbar it must simply do nothing.
      field_->forceActiveFocus();
      settle();
      harness_.clearCalls();
      key(c.key, c.mods);
      EXPECT_TRUE(harness_.calls().isEmpty());
      EXPECT_EQ(harness_.fieldKeys(), QString::number(c.key) + ",");
      unfocusField();
      harness_.clearCalls();
      key(c.key, c.mods);
      EXPECT_TRUE(harness_.calls().isEmpty());
    }
    // Restores the command, so that each row runs with a single one absent.
    commands_->setProperty(name + "Offered", true);
  }
  // Without save the save button stays, disabled.
  session_->setProperty("dirty", true);
  // Dirty is set just before, as the save button would otherwise be hidden for that reason and its
  // disabled state could not be seen.
  commands_->setProperty("saveOffered", false);
  settle();
  EXPECT_TRUE(shown("saveButton"));
  EXPECT_FALSE(harness_.item("saveButton")->isEnabled());
}

// Without printing the print button and entry are left out and Ctrl+P is the
// text field's.
TEST_F(ViewerToolbar, WithoutPrintingThereIsNoPrintCommandAndCtrlPReachesTheField) {
  // At 1180 the print button would be on the row, so its absence comes from the flag and not from
  // the width.
  setRowWidth(1180);
  commands_->setProperty("printDocumentOffered", false);
  settle();
  EXPECT_FALSE(shown("printButton"));
  const Entry e = entry(menu("moreMenuAnchor"), QStringLiteral("Printen"));
  ASSERT_TRUE(e.found);
  EXPECT_FALSE(e.visible);
  field_->forceActiveFocus();
  harness_.clearCalls();
  key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(harness_.calls().isEmpty());
  EXPECT_EQ(harness_.fieldKeys(), QString::number(Qt::Key_P) + ",");
}

// The tools menu is tied to its three commands: with none of them offered, the anchor disappears
// although the row is wide enough.
TEST_F(ViewerToolbar, WithoutToolEntriesTheToolsMenuTakesNoRoom) {
  // 1300 is above the limit of 1180, and the next check confirms that the anchor is there before
  // the commands are taken away.
  setRowWidth(1300);
  ASSERT_TRUE(shown("toolsMenuAnchor"));
  for (const char* name : {"recognizeText", "compress", "signWithCertificate"})
    commands_->setProperty(QByteArray(name) + "Offered", false);
  settle();
  EXPECT_FALSE(shown("toolsMenuAnchor"));
  // Besides being hidden, the anchor must ask for no width, so that it leaves no gap in the row.
  EXPECT_EQ(harness_.item("toolsMenuAnchor")->implicitWidth(), 0);
  for (const char* text : {"Tekst herkennen (OCR)…", "PDF verkleinen…", "Ondertekenen met certificaat…"})
    EXPECT_FALSE(entry(menu("moreMenuAnchor"), QString::fromUtf8(text)).visible) << text;
}

// The numeric pad: Ctrl with its plus and minus zooms (Qt finds them as the
// main keys); its digits arm no signature.
TEST_F(ViewerToolbar, KeypadPlusAndMinusZoomAndKeypadDigitsArmNothing) {
  // Digits are plain keys and would otherwise go into the field.
  unfocusField();
  harness_.clearCalls();
  key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(harness_.calls(), (QStringList{"zoomIn", "zoomOut"}));
  harness_.clearCalls();
  // The keypad modifier is all that sets these digits apart from the main row's.
  for (Qt::Key digit : {Qt::Key_1, Qt::Key_5, Qt::Key_9}) key(digit, Qt::KeypadModifier);
  EXPECT_TRUE(harness_.calls().isEmpty()) << harness_.calls().join(", ").toStdString();
  // The counter-check: the same digit without the keypad modifier does arm, so the empty list
  // above is due to the modifier.
  key(Qt::Key_1);
  EXPECT_EQ(harness_.calls(), QStringList{"armSignature 1"});
}

// A held key sends repeats, and each fires again.
TEST_F(ViewerToolbar, HeldKeysRepeat) {
  unfocusField();
  harness_.clearCalls();
  // Events are sent through Qt's lower-level call because keyClick cannot mark a press as a
  // repeat; the sixth argument does that here.
  qt_handleKeyEvent(harness_.window(), QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, false, 1);
  for (int i = 0; i < 4; ++i)
    qt_handleKeyEvent(harness_.window(), QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, true, 1);
  qt_handleKeyEvent(harness_.window(), QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, {}, false, 1);
  settle();
  // One first press and four repeats make five calls; the release adds none.
  EXPECT_EQ(harness_.calls(), QStringList(5, QStringLiteral("scrollBy 80")));
}

}  // namespace
}  // namespace folvane::test
