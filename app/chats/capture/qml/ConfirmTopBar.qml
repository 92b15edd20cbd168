import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Chats

// The confirmation pages' top row: Back at the left; HD and Send at the
// right, 10 apart.
Item {
    id: bar

    required property ConfirmMediaState confirm
    readonly property textStyle textStyle: Theme.h4Medium

    implicitHeight: Math.max(back.implicitHeight, send.implicitHeight, hd.implicitHeight)

    ChatTexts {
        id: texts
    }

    MediaViewerButton {
        id: back
        objectName: "confirmBack"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        label: texts.back
        iconName: "arrow_back"
        onClicked: bar.confirm.back()
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        ToolButton {
            id: hd
            objectName: "confirmHd"
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            Accessible.name: texts.hd
            ToolTip.text: texts.hd
            ToolTip.visible: hovered
            ToolTip.delay: 500
            contentItem: ChatIcon {
                objectName: "confirmHdIcon"
                name: "hd"
                size: 40
                color: bar.confirm.hdIconColor
            }
            onClicked: bar.confirm.toggleHd()
        }

        AbstractButton {
            id: send
            objectName: "confirmSend"
            anchors.verticalCenter: parent.verticalCenter
            enabled: bar.confirm.canSend
            opacity: enabled ? 1 : 0.5
            focusPolicy: Qt.NoFocus
            leftPadding: 20
            rightPadding: 20
            topPadding: 10
            bottomPadding: 10
            Accessible.name: texts.send
            ToolTip.text: texts.send
            ToolTip.visible: hovered
            ToolTip.delay: 500
            background: Rectangle {
                radius: height / 2
                color: Theme.accent
            }
            contentItem: Row {
                spacing: 10
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: texts.send
                    color: bar.confirm.sending ? Qt.rgba(1, 1, 1, 0.7) : "white"
                    font.family: bar.textStyle ? bar.textStyle.renderFamily : font.family
                    font.bold: true
                    font.pixelSize: 16
                }
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 25
                    height: 25
                    ChatIcon {
                        anchors.fill: parent
                        name: "send"
                        size: 25
                        color: "white"
                        opacity: bar.confirm.sending ? 0 : 1
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                    }
                    BusyIndicator {
                        objectName: "confirmSending"
                        anchors.fill: parent
                        padding: 0
                        running: bar.confirm.sending
                        opacity: bar.confirm.sending ? 1 : 0
                        Material.accent: "white"
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                    }
                }
            }
            onClicked: bar.confirm.send()
        }
    }
}
