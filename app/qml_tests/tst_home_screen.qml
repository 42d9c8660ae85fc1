// The home screen's breakpoint and drop zone, shown in a plain stack.
import QtQuick
import QtQuick.Controls
import QtTest
import Folvane

Item {
    id: window
    width: 900
    height: 800

    NoticeQueue {
        id: noticeQueue
    }

    StackView {
        id: routeStack
        anchors.fill: parent
    }

    Component {
        id: homeComponent
        HomeScreen {
            startError: ""
            initialPath: ""
            routes: routeStack
            notices: noticeQueue
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    Component {
        id: tileComponent
        RecentTile {
            width: 500
            name: "a.pdf"
            folder: "/d"
            when: "zojuist"
            pages: "1 pagina"
        }
    }

    TestCase {
        name: "HomeScreen"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_wideFrom720() {
            const home = createTemporaryObject(homeComponent, window, { width: 720, height: 800 })
            verify(home.wide, "720 is wide")
            home.width = 719
            verify(!home.wide, "719 is narrow")
        }

        function test_removeButtonOfARowNotHoveredCannotBeClicked() {
            const tile = createTemporaryObject(tileComponent, window)
            const remove = findChild(tile, "removeButton")
            verify(remove)
            verify(!tile.hovered)
            verify(!remove.enabled)
            compare(remove.opacity, 0)
            const removed = signalSpy.createObject(tile, { target: tile, signalName: "remove" })
            mouseClick(remove)
            compare(removed.count, 0)
        }

        function test_dropZoneSaysLetGoWhileDragging() {
            const home = createTemporaryObject(homeComponent, window, { width: 800, height: 800 })
            const zone = findChild(home, "dropZone")
            verify(zone)
            const heading = findNamed(zone, "dropHeading")
            compare(heading.text, "Sleep een PDF hierheen")
            home.dragging = true
            compare(heading.text, "Laat los om te openen")
        }
    }
}
