pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The notice line at the foot of the mail workspace: it shows the
// workspace's notice, with "Undo" when the notice offers it. A new notice
// replaces the one shown; it closes by itself after four seconds, and the
// workspace hears how it closed (a pending deletion commits unless Undo was
// used).
Popup {
    id: notice

    required property MailWorkspaceState workspaceState
    property string text: ""
    property bool undoable: false
    // The serial of the workspace's notice shown here.
    property int serial: 0

    // Shows a notice without undo.
    function show(message) {
        notice.workspaceState.showNotice(message)
    }
    function follow() {
        const serial = notice.workspaceState.noticeSerial
        if (serial === 0) {
            notice.serial = 0
            timer.stop()
            notice.close()
            return
        }
        if (serial === notice.serial)
            return
        notice.serial = serial
        notice.text = notice.workspaceState.noticeText
        notice.undoable = notice.workspaceState.noticeUndoable
        notice.open()
        timer.restart()
    }

    objectName: "mailNotice"
    x: (parent ? parent.width - width : 0) / 2
    y: (parent ? parent.height : 0) - height - 24
    padding: 14
    topPadding: notice.undoable ? 4 : 14
    bottomPadding: notice.undoable ? 4 : 14
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        radius: 4
        color: Theme.dark ? Theme.surfaceBright : Qt.rgba(0.2, 0.2, 0.2, 1)
    }

    Connections {
        target: notice.workspaceState
        function onNoticeChanged() {
            notice.follow()
        }
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: notice.workspaceState.noticeClosed(notice.serial)
    }

    Row {
        spacing: 16
        Text {
            objectName: "mailNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            text: notice.text
            textFormat: Text.PlainText
            color: Theme.dark ? Theme.onSurface : "white"
            font.pixelSize: 14
            Accessible.role: Accessible.AlertMessage
            Accessible.name: notice.text
        }
        Button {
            objectName: "mailNoticeUndo"
            visible: notice.undoable
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: Tr.mailUndo
            contentItem: Text {
                text: Tr.mailUndo
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            onClicked: notice.workspaceState.noticeUndo(notice.serial)
        }
    }
}
