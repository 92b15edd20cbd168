import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Permissions

// One permission row: icon, title and text, and, when it is given
// permissions, a button that asks for them or opens the system settings and
// shows their state. Without permissions it is a plain line (the warning's
// rows). A failed action is reported through actionFailed(); the page that
// has a place for messages shows it.
Item {
    id: item

    property string icon: ""
    property string title: ""
    property string description: ""
    // The permissions by name ("microphone", "photos", ...); none: no button.
    property alias permissions: rowState.permissions
    property bool dark: true
    readonly property alias rowState: rowState

    readonly property appTheme theme: dark ? AppThemes.darkTheme : AppThemes.lightTheme
    readonly property textStyle textStyle: Theme.h4Medium
    readonly property textStyle buttonStyle: Theme.h5Regular
    readonly property color ink: dark ? "white" : "black"
    // The button's label by action name (a JS object).
    readonly property var labels: ({
        review: Tr.permissionRequestReview,
        retry: Tr.permissionRequestRetry,
        manage: Tr.permissionRequestManage,
        openSettings: Tr.permissionRequestOpenSettings,
        grant: Tr.permissionRequestGrant
    })

    signal actionFailed()

    implicitWidth: 360
    implicitHeight: box.height + 8

    PermissionRequestItemState {
        id: rowState
        onActionFailed: item.actionFailed()
    }

    Rectangle {
        id: box
        y: 8
        width: parent.width
        height: row.implicitHeight + 16
        radius: 12
        color: item.dark ? Qt.rgba(0, 0, 0, 0.65)
                         : Qt.rgba(item.theme.onSecondary.r, item.theme.onSecondary.g, item.theme.onSecondary.b, 0.65)
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, item.dark ? 0.65 : 0.25)

        RowLayout {
            id: row
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 0

            WidgetIcon {
                name: item.icon
                color: item.ink
            }
            Item {
                implicitWidth: 12
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    objectName: "permissionTitle"
                    Layout.fillWidth: true
                    text: item.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    color: item.ink
                    font.family: item.textStyle ? item.textStyle.renderFamily : font.family
                    font.weight: item.textStyle ? item.textStyle.renderWeight : Font.Medium
                    font.pixelSize: 15
                }
                Label {
                    objectName: "permissionDescription"
                    Layout.fillWidth: true
                    text: item.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    color: Qt.rgba(item.ink.r, item.ink.g, item.ink.b, 192 / 255)
                    font.family: item.textStyle ? item.textStyle.renderFamily : font.family
                    font.weight: Font.Normal
                    font.pixelSize: 12
                }
            }
            Item {
                visible: rowState.hasAction
                implicitWidth: 16
            }
            Button {
                id: button
                objectName: "permissionButton"
                visible: rowState.hasAction
                enabled: rowState.buttonEnabled
                implicitWidth: 92
                implicitHeight: Math.max(44, contentItem.implicitHeight + 16)
                padding: 8
                text: item.labels[rowState.label] || ""
                onClicked: rowState.press()
                background: Rectangle {
                    radius: height / 2
                    color: rowState.isGranted
                           ? Qt.rgba(0x1B / 255, 0x5E / 255, 0x20 / 255, (item.dark ? 64 : 224) / 255)
                           : button.enabled ? item.theme.primary
                                            : Qt.rgba(item.ink.r, item.ink.g, item.ink.b, 0.12)
                    border.width: rowState.isGranted ? 1 : 0
                    border.color: item.theme.success
                }
                contentItem: Label {
                    text: button.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    color: rowState.isGranted ? "white"
                                              : button.enabled ? item.theme.onPrimary
                                                               : Qt.rgba(item.ink.r, item.ink.g, item.ink.b, 0.38)
                    font.family: item.buttonStyle ? item.buttonStyle.renderFamily : font.family
                    font.weight: item.buttonStyle ? item.buttonStyle.renderWeight : Font.Normal
                    font.pixelSize: 11
                }
            }
        }
    }
}
