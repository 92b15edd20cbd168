pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The notice line at the foot of the mail workspace: a new notice replaces
// the one shown; it closes by itself after four seconds.
Popup {
    id: notice

    property string text: ""

    function show(message) {
        notice.close()
        notice.text = message
        notice.open()
        timer.restart()
    }

    objectName: "mailNotice"
    x: (parent ? parent.width - width : 0) / 2
    y: (parent ? parent.height : 0) - height - 24
    padding: 14
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        radius: 4
        color: Theme.dark ? Theme.surfaceBright : Qt.rgba(0.2, 0.2, 0.2, 1)
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: notice.close()
    }

    Text {
        objectName: "mailNoticeText"
        text: notice.text
        textFormat: Text.PlainText
        color: Theme.dark ? Theme.onSurface : "white"
        font.pixelSize: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: notice.text
    }
}
