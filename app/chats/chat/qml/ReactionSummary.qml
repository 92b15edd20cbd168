import QtQuick
import QtQuick.Controls
import Mervanta

// The reactions under a message, each emoji with how many chose it; a click
// opens the reaction details. Its height is what a swipe must not start on.
Item {
    id: strip

    property var reactions: []
    property bool outgoing: false
    signal clicked()

    readonly property var counted: {
        const order = []
        const counts = {}
        for (const r of reactions) {
            if (counts[r] === undefined) { order.push(r); counts[r] = 0 }
            counts[r] += 1
        }
        return order.map(r => counts[r] > 1 ? r + " " + counts[r] : r)
    }

    implicitHeight: reactions.length > 0 ? row.implicitHeight : 0
    implicitWidth: row.implicitWidth
    visible: reactions.length > 0

    Row {
        id: row
        anchors.right: strip.outgoing ? parent.right : undefined
        spacing: 4
        Repeater {
            model: strip.counted
            delegate: Label {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                padding: 3
                background: Rectangle { radius: 10; color: Qt.rgba(0.5, 0.5, 0.5, 0.25) }
            }
        }
    }
    MouseArea {
        anchors.fill: row
        cursorShape: Qt.PointingHandCursor
        onClicked: strip.clicked()
    }
}
