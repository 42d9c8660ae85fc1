/*
 * Builds one QML window from an embedded source string and lets C++ tests drive and inspect it by
 * object name and by property. Key and mouse input goes to the real toolbar and shortcuts, which
 * call the fake objects; these append a name, with its argument if there is one, to a single list
 * on the window. The harness reads that list back, so a test clears it, sends input and compares.
 * The accessors use the window pointer unchecked, so open() has to succeed first.
 */
#pragma once
// The viewer's toolbar and key table from the program's QML module, in a
// window of the test, bound to fakes: a session (dirty, busy, pending count,
// mark kind), the document commands (each with its offered and stand-in
// flags; a call is written to `calls`) and the viewer's actions (likewise).
// A search field stands where the viewer's search panel would.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace folvane::test {

// The aliases on the root window make the fakes readable as properties from C++, where QML ids
// cannot be seen. The fakes only record, except undo, which also lowers pendingCount and stops at
// 0. The actions start at page 4 of 12, which fixes the page numbers the key tests expect. The
// field's handler notes the number of each key that is not a bare modifier, then leaves the event
// unaccepted so that the field still edits its text.
inline const char* toolbarHarnessQml() {
  // This text is parsed at run time, so a mistake in it appears as an error string from open() and
  // not while compiling.
  return R"(
import QtQuick
import QtQuick.Controls
import Folvane
Window {
    id: win
    width: 1400; height: 700; visible: true
    property var calls: []
    property string fieldKeys: ""
    function record(name) { calls = calls.concat([name]) }
    property alias toolbar: toolbar
    property alias field: field
    property alias session: session
    property alias commands: commands
    property alias actions: actions

    QtObject {
        id: session
        property bool dirty: false
        property bool busy: false
        property int pendingCount: 0
        property int markKind: 0
    }
    QtObject {
        id: commands
        property bool saveOffered: true
        property bool saveAsOffered: true
        property bool compareOffered: true
        property bool reorderPagesOffered: true
        property bool mergeOffered: true
        property bool printDocumentOffered: true
        property bool propertiesOffered: true
        property bool requestSignaturesOffered: true
        property bool signingStatusOffered: true
        property bool recognizeTextOffered: true
        property bool compressOffered: true
        property bool signWithCertificateOffered: true
        property bool showSettingsOffered: true
        function save() { win.record("save") }
        function saveAs() { win.record("saveAs") }
        function compare() { win.record("compare") }
        function reorderPages() { win.record("reorderPages") }
        function merge() { win.record("merge") }
        function printDocument() { win.record("print") }
        function properties() { win.record("properties") }
        function requestSignatures() { win.record("requestSignatures") }
        function signingStatus() { win.record("signingStatus") }
        function recognizeText() { win.record("recognizeText") }
        function compress() { win.record("compress") }
        function signWithCertificate() { win.record("signWithCertificate") }
        function showSettings() { win.record("showSettings") }
    }
    QtObject {
        id: actions
        property int currentPage: 4
        property int pageCount: 12
        function zoomIn() { win.record("zoomIn") }
        function zoomOut() { win.record("zoomOut") }
        function fitWidth() { win.record("fitWidth") }
        function setZoom(z) { win.record("setZoom " + z) }
        function leave() { win.record("leave") }
        function escapeStep() { win.record("escape") }
        function undo() { win.record("undo"); session.pendingCount = Math.max(0, session.pendingCount - 1) }
        function removeSelected() { win.record("removeSelected") }
        function duplicate() { win.record("duplicate") }
        function setTool(name) { win.record("setTool " + name) }
        function armSignature(n) { win.record("armSignature " + n) }
        function goToPage(p) { win.record("goToPage " + p) }
        function scrollByPage(d) { win.record("scrollByPage " + d) }
        function scrollBy(px) { win.record("scrollBy " + px) }
        function toggleThumbs() { win.record("toggleThumbs") }
        function openSearch() { win.record("openSearch") }
        function findNext(back) { win.record("findNext " + back) }
        function copy(cut) { win.record("copy " + cut) }
        function paste() { win.record("paste") }
        function selectAll() { win.record("selectAll") }
    }

    GuardedShortcuts {
        anchors.fill: parent
        ViewerShortcuts { actions: actions; commands: commands }
        Column {
            width: parent.width
            ViewerToolbar {
                id: toolbar
                width: parent.width
                title: "Offerte"
                fileName: "offerte.pdf"
                compact: false
                currentPage: 4
                pageCount: 12
                zoom: 1.0
                thumbsShown: true
                thumbsAvailable: true
                session: session
                commands: commands
            }
            TextField {
                id: field
                objectName: "searchField"
                width: 300
                Keys.onPressed: event => {
                    if (event.key !== Qt.Key_Control && event.key !== Qt.Key_Shift && event.key !== Qt.Key_Alt
                            && event.key !== Qt.Key_Meta)
                        win.fieldKeys += event.key + ","
                    event.accepted = false
                }
            }
        }
    }
}
)";
}

// Searches depth first, the item itself before its children, and returns the first match or null.
// It follows visual children, so it also finds hidden items, but popup content only once that
// hangs in the window's scene. The starting item must not be null.
inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// Whether `item` and every item above it are visible.
inline bool shownOnScreen(QQuickItem* item) { return item && item->isVisible(); }

// Owns both the engine and the window made from it; the items and objects it hands out belong to
// the window and die with it.
class ToolbarHarness {
 public:
  // Returns false with the reason in error when loading, creating or activating fails.
  bool open(QString& error) {
    // The style has to be chosen before the first Qt Quick Controls import is loaded. The static
    // initialiser runs it once per process, however many harnesses are opened.
    static const bool styled = [] {
      QQuickStyle::setStyle(QStringLiteral("Material"));
      return true;
    }();
    (void)styled;
    // The QML source imports Folvane, which the engine looks up below this directory.
    engine_.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine_);
    component.setData(toolbarHarnessQml(), QUrl());
    if (!component.isReady()) {
      error = component.errorString();
      return false;
    }
    // create() hands the new object to the caller, and the cast gives null if the root is not a
    // window.
    window_ = qobject_cast<QQuickWindow*>(component.create());
    if (!window_) {
      error = component.errorString();
      return false;
    }
    // Items get active focus, and with it key events, only in an active window, so the tests must
    // not start before this.
    window_->requestActivate();
    if (!QTest::qWaitForWindowActive(window_)) {
      error = QStringLiteral("the window did not become active");
      return false;
    }
    return true;
  }
  // The body runs before the members are destroyed, so the window goes while its engine still
  // exists. Deleting null is harmless if open() failed early.
  ~ToolbarHarness() { delete window_; }

  QQuickWindow* window() const { return window_; }
  QQuickItem* item(const QString& name) const { return findItem(window_->contentItem(), name); }
  // Gives null when the window has no such property or it holds no object.
  QObject* object(const char* name) const { return window_->property(name).value<QObject*>(); }
  // Oldest call first, since each one is appended.
  QStringList calls() const { return window_->property("calls").toStringList(); }
  // Resets the recorded calls and the field's keys together, so that a later comparison sees one
  // step's input only.
  void clearCalls() {
    window_->setProperty("calls", QVariantList());
    window_->setProperty("fieldKeys", QString());
  }
  QString fieldKeys() const { return window_->property("fieldKeys").toString(); }

 private:
  QQmlEngine engine_;
  QQuickWindow* window_ = nullptr;
};

}  // namespace folvane::test
