import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Permissions

// The box above the permission pages and the permission list that says why
// the permissions are wanted.
Rectangle {
    id: reason

    property bool dark: true
    readonly property appTheme theme: dark ? AppThemes.darkTheme : AppThemes.lightTheme
    readonly property textStyle textStyle: Theme.h4Medium
    readonly property color ink: dark ? "white" : "black"

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: dark ? Qt.rgba(0, 0, 0, 0.65)
                : Qt.rgba(theme.onSecondary.r, theme.onSecondary.g, theme.onSecondary.b, 0.65)
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, dark ? 0.65 : 0.25)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 4

        Label {
            objectName: "reasonTitle"
            Layout.fillWidth: true
            text: Tr.permissionRequestReasonTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: reason.ink
            font.family: reason.textStyle ? reason.textStyle.renderFamily : font.family
            font.weight: reason.textStyle ? reason.textStyle.renderWeight : Font.Medium
            font.pixelSize: 15
        }
        Label {
            Layout.fillWidth: true
            text: Tr.permissionRequestReasonDescription
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(reason.ink.r, reason.ink.g, reason.ink.b, 192 / 255)
            font.family: reason.textStyle ? reason.textStyle.renderFamily : font.family
            font.weight: Font.Normal
            font.pixelSize: 12
        }
    }
}
