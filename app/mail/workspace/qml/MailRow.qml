import QtQuick
import Mervanta

// A selectable row of the folder pane or the message list: its content at
// least the kind's minimum height, 4 pixels above and 8 below, start
// aligned and vertically centred, with the click cursor. A tap calls
// `tapped`. With `hasMenu` a long press asks for the menu at the last
// pointer-down point (the row's centre when there was none) and a secondary
// click at the pointer; without it both call `alternate`.
Item {
    id: row

    enum Kind { Folders, Mail }

    property int kind: MailRow.Kind.Mail
    property bool hasMenu: false
    default property alias content: holder.data
    // The global position of the last pointer-down, while there was one.
    property point pressedAt: Qt.point(-1, -1)
    readonly property real minimumHeight: kind === MailRow.Kind.Folders ? 40 : 76
    // The content's own height (its implicit height); the row is at least
    // that plus its padding.
    property real contentHeight: 0

    signal tapped()
    signal alternate()
    // Global position of the menu.
    signal menuRequested(point position)

    function centre(): point {
        return row.mapToGlobal(row.width / 2, row.height / 2)
    }

    implicitHeight: Math.max(minimumHeight, contentHeight + 12)

    Item {
        id: holder

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onPressedChanged: {
            if (pressed)
                row.pressedAt = row.mapToGlobal(point.position.x, point.position.y)
        }
        onTapped: row.tapped()
        onLongPressed: {
            if (!row.hasMenu) {
                row.alternate()
                return
            }
            row.menuRequested(row.pressedAt.x >= 0 ? row.pressedAt : row.centre())
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => {
            if (row.hasMenu)
                row.menuRequested(row.mapToGlobal(eventPoint.position.x, eventPoint.position.y))
            else
                row.alternate()
        }
    }
}
