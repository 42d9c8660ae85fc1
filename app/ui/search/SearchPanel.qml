// The floating search panel: the query field with its status, stepping,
// whole words and close; a summary of the hits and the list of hits with
// their context. The viewer calls setQuery and focusField; `close` is its
// close callback. Text from the document is shown as plain text only.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Rectangle {
    id: panel

    property DocumentSearch search
    property bool compact: false
    signal close()

    property bool _showList: true
    property int _lastCurrent: -1

    // Focus the field and select all of its text.
    function focusField() {
        field.forceActiveFocus()
        field.selectAll()
    }
    // Put `query` into the field, all of it selected, and search it at once.
    function setQuery(query) {
        field.text = query
        field.selectAll()
        if (panel.search)
            panel.search.setQuery(query, true)
    }

    objectName: "searchPanel"
    // A closed panel gives up the keys: its hidden field would keep them.
    onVisibleChanged: if (!visible && field.activeFocus) field.focus = false
    width: compact ? (parent ? parent.width : 380) : 380
    implicitHeight: column.implicitHeight + 12
    radius: 12
    color: Theme.surfaces.panel
    border.color: Theme.surfaces.border

    // The current hit's row while it still has to be brought into view. The
    // list is laid out after the hits arrive and grows while the search runs,
    // so the row is tried again as the list changes until it is in view.
    property int _pendingRow: -1

    Connections {
        target: panel.search
        function onChanged() {
            const current = panel.search.current
            if (current >= 0 && current !== panel._lastCurrent) {
                panel._pendingRow = current
                Qt.callLater(panel._showPendingRow)
            }
            panel._lastCurrent = current
        }
    }

    function _showPendingRow() {
        const index = panel._pendingRow
        if (index < 0 || !panel._showList || !list.visible || index >= list.count || list.height <= 0)
            return
        list.forceLayout()
        const top = index * 52
        if (top < list.contentY || top + 52 > list.contentY + list.height) {
            const most = Math.max(0, list.count * 52 - list.height)
            list.contentY = Math.max(0, Math.min(most, top - list.height / 2 + 26))
        }
        if (top >= list.contentY && top + 52 <= list.contentY + list.height)
            panel._pendingRow = -1
    }

    component IconBtn: ToolButton {
        id: btn
        property string tooltip
        property string symbol
        property bool active: false
        implicitWidth: 30
        implicitHeight: 30
        padding: 5
        focusPolicy: Qt.NoFocus
        PlainToolTip {
            visible: btn.hovered
            text: btn.tooltip
        }
        background: Rectangle {
            radius: 6
            color: btn.active ? "#476BE4BF" : btn.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent"
        }
        contentItem: Symbol {
            name: btn.symbol
            size: 18
            color: Theme.surfaces.muted
            opacity: btn.enabled ? 1 : 0.35
        }
    }

    component ResultRow: Rectangle {
        id: row
        required property int index
        property var match: ({})
        property bool selected: false
        signal tap()
        width: ListView.view ? ListView.view.width : 0
        height: 52
        color: selected ? "#2E6BE4BF" : "transparent"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 8
            Label {
                Layout.preferredWidth: 40
                text: "p. " + ((row.match.page || 0) + 1)
                textFormat: Text.PlainText
                color: Theme.surfaces.muted
                font.pixelSize: 12
            }
            // The hit's context as three plain runs: before, the match in
            // bold on amber, after.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                Label {
                    id: before
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, (parent.width - hit.implicitWidth) / 2))
                    text: row.match.before || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                    font.pixelSize: 13
                }
                Rectangle {
                    anchors.fill: hit
                    anchors.margins: -1
                    radius: 2
                    color: row.selected ? "#E6FFD54F" : "#8CFFD54F"
                }
                Label {
                    id: hit
                    anchors.verticalCenter: parent.verticalCenter
                    x: before.width
                    width: Math.min(implicitWidth, parent.width - before.width)
                    text: row.match.match || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    font.pixelSize: 13
                    color: "black"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    x: hit.x + hit.width
                    width: Math.max(0, parent.width - x)
                    text: row.match.after || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.tap()
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            Symbol {
                name: "search"
                size: 18
                color: Theme.surfaces.muted
                Layout.leftMargin: 6
            }
            TextField {
                id: field
                objectName: "search-field"
                Layout.fillWidth: true
                placeholderText: "Zoeken in document"
                text: panel.search ? panel.search.query : ""
                // No standing focus: the closed panel's field would take the
                // keys whenever the viewer gets the focus back (focusField
                // gives it the focus when the panel opens).
                selectByMouse: true
                background: null
                onTextEdited: if (panel.search) panel.search.setQuery(text)
                Keys.onPressed: event => {
                    if (!panel.search)
                        return
                    switch (SearchFieldKeys.actionFor(event.key, event.modifiers)) {
                    case SearchFieldKeys.Next:
                        panel.search.next()
                        event.accepted = true
                        break
                    case SearchFieldKeys.Previous:
                        panel.search.previous()
                        event.accepted = true
                        break
                    case SearchFieldKeys.Close:
                        panel.close()
                        event.accepted = true
                        break
                    default:
                        break
                    }
                }
            }
            Label {
                objectName: "search-status"
                text: panel.search ? panel.search.status : ""
                textFormat: Text.PlainText
                color: panel.search && panel.search.noResults ? "#D03A3A" : Theme.surfaces.muted
                font.pixelSize: 12
                visible: text !== ""
            }
            IconBtn {
                symbol: "arrow_up"
                tooltip: "Vorige (Shift+Enter)"
                enabled: panel.search && panel.search.count > 0
                onClicked: panel.search.previous()
            }
            IconBtn {
                symbol: "arrow_down"
                tooltip: "Volgende (Enter)"
                enabled: panel.search && panel.search.count > 0
                onClicked: panel.search.next()
            }
            IconBtn {
                symbol: "whole_word"
                active: panel.search && panel.search.wholeWord
                tooltip: active ? "Hele woorden: aan" : "Alleen hele woorden"
                onClicked: panel.search.setWholeWord(!panel.search.wholeWord)
            }
            IconBtn {
                symbol: "close"
                tooltip: "Sluiten (Esc)"
                onClicked: panel.close()
            }
        }

        ProgressBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            indeterminate: true
            visible: panel.search && panel.search.searching && panel.search.count === 0
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.surfaces.border
            visible: panel.search && panel.search.count > 0
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            visible: panel.search && panel.search.count > 0
            Label {
                objectName: "search-summary"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: listToggle.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: panel.search ? panel.search.summary : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.surfaces.muted
                font.pixelSize: 12
            }
            Row {
                id: listToggle
                objectName: "search-list-toggle"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    text: panel._showList ? "Lijst verbergen" : "Toon lijst"
                    textFormat: Text.PlainText
                    color: Theme.surfaces.muted
                    font.pixelSize: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
                Symbol {
                    name: panel._showList ? "expand_less" : "expand_more"
                    size: 16
                    color: Theme.surfaces.muted
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel._showList = !panel._showList
            }
        }

        ListView {
            id: list
            objectName: "search-results"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(count * 52, panel.compact ? 220 : 340)
            visible: panel._showList && count > 0
            clip: true
            model: panel.search ? panel.search.count : 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // A new count builds the list anew from its top: the current
            // hit's row is brought back.
            onCountChanged: {
                if (panel.search && panel.search.current >= 0)
                    panel._pendingRow = panel.search.current
                if (panel._pendingRow >= 0)
                    Qt.callLater(panel._showPendingRow)
            }
            onHeightChanged: if (panel._pendingRow >= 0) Qt.callLater(panel._showPendingRow)
            onVisibleChanged: if (panel._pendingRow >= 0) Qt.callLater(panel._showPendingRow)
            onContentHeightChanged: if (panel._pendingRow >= 0) Qt.callLater(panel._showPendingRow)
            delegate: ResultRow {
                match: panel.search.revision >= 0 ? panel.search.matchAt(index) : ({})
                selected: panel.search.current === index
                onTap: panel.search.select(index)
            }
        }
    }
}
