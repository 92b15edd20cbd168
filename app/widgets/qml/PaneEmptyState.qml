import QtQuick
import Mervanta

// A pane with nothing to show: the icon at 34 pixels, the title (17, weight
// 600) and the message (13), centred in the secondary text colour.
Item {
    id: empty

    property string title: ""
    property string message: ""
    // A vector icon of the asset table.
    property string icon: ""
    readonly property paneText titleText: PaneStyle.text(AppThemes.current, 17, undefined, undefined, 600)
    readonly property paneText messageText: PaneStyle.text(AppThemes.current, 13, PaneStyle.secondaryText(AppThemes.current))

    implicitWidth: column.implicitWidth + 60
    implicitHeight: column.implicitHeight + 60

    Column {
        id: column

        anchors.centerIn: parent
        width: Math.min(implicitWidth, empty.width - 60)
        spacing: 0

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: empty.icon !== ""
            name: empty.icon
            iconHeight: 34
            iconWidth: 34
            color: PaneStyle.secondaryText(AppThemes.current)
        }
        Item { width: 1; height: 14 }
        Text {
            objectName: "emptyTitle"
            width: parent.width
            text: empty.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: empty.titleText.color
            font.family: empty.titleText.style.renderFamily
            font.weight: empty.titleText.style.renderWeight
            font.pixelSize: empty.titleText.style.pixelSize
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "emptyMessage"
            width: parent.width
            text: empty.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: empty.messageText.color
            font.family: empty.messageText.style.renderFamily
            font.weight: empty.messageText.style.renderWeight
            font.pixelSize: empty.messageText.style.pixelSize
        }
    }
}
