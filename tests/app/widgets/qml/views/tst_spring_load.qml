import QtQuick
import QtTest
import Mervanta
import "../../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 400
    height: 300

    readonly property string uidA: "0f8fad5b-d9cb-469f-a165-70867728950e"
    readonly property string uidB: "7c9e6679-7425-40de-944b-e07fc1f90ae7"

    Component {
        id: rowComponent
        SpringLoadArea {
            width: 300
            height: 60
            contactName: "Bob"
            Rectangle { width: 300; height: 60; color: "transparent" }
        }
    }

    // Files dragged inside the application, as the window's file drags are.
    Rectangle {
        id: dragged
        width: 10
        height: 10
        x: 350
        y: 250
        Drag.keys: ["text/uri-list"]
        Drag.mimeData: { "text/uri-list": "file:///tmp/a.txt" }
        Drag.dragType: Drag.Internal
        Drag.supportedActions: Qt.CopyAction
    }

    TestCase {
        name: "SpringLoad"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            EngineContext.router.go("/conversations/" + root.uidA)
            dragged.x = 350
            dragged.y = 250
        }

        function cleanup() {
            dragged.Drag.active = false
        }

        function hoverOver(row) {
            dragged.x = row.x + 20
            dragged.y = row.y + 20
            dragged.Drag.active = true
        }

        function test_heldOverAnotherRowOpensItsConversationOnce() {
            const row = createTemporaryObject(rowComponent, root, { contactUid: root.uidB })
            let flashes = 0
            row.springState.flashRequested.connect(() => { flashes += 1 })
            hoverOver(row)
            tryVerify(() => row.springState.springTimerRecorded, 1000)
            tryCompare(EngineContext.router, "location", "/conversations/" + root.uidB, 3000)
            compare(flashes, 1)
            // Still held there: nothing more.
            EngineContext.router.go("/contacts")
            dragged.x += 5
            wait(700)
            compare(EngineContext.router.location, "/contacts")
            compare(flashes, 1)
        }

        function test_overTheOpenConversationsRowNothingHappens() {
            const row = createTemporaryObject(rowComponent, root, { contactUid: root.uidA })
            let flashes = 0
            row.springState.flashRequested.connect(() => { flashes += 1 })
            hoverOver(row)
            wait(700)
            compare(EngineContext.router.location, "/conversations/" + root.uidA)
            compare(flashes, 0)
        }

        function test_leavingBefore500msDoesNothing() {
            const row = createTemporaryObject(rowComponent, root, { contactUid: root.uidB })
            hoverOver(row)
            tryVerify(() => row.springState.springTimerRecorded, 1000)
            dragged.x = 350
            dragged.y = 250
            tryCompare(row.springState, "springTimerRecorded", false, 1000)
            wait(700)
            compare(EngineContext.router.location, "/conversations/" + root.uidA)
        }
    }
}
