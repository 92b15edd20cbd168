import QtQuick
import QtQuick.Layouts
import Mervanta

// A tappable settings row: the optional icon (28 pixels, `iconColour` or
// primary), the title, and at the end the value (one "." per character when
// `masked`) and a chevron. The row's background is the page background.
Rectangle {
    id: entry

    property string title: ""
    property string value: ""
    property bool masked: false
    property color iconColour: "transparent"
    property string icon: ""

    signal tapped()
    readonly property textStyle textStyle: Theme.linkButtonMediumMedium
    readonly property color surfaceContainer: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface

    color: Theme.pageBackground
    implicitWidth: layout.implicitWidth
    implicitHeight: Math.max(layout.implicitHeight, 40)
    Accessible.role: Accessible.Button
    Accessible.name: title
    // A masked value is not read out either.
    Accessible.description: masked ? "" : value
    Accessible.onPressAction: entry.tapped()
    // Tab reaches the row; Enter and Space tap it.
    activeFocusOnTab: true
    Keys.onReturnPressed: entry.tapped()
    Keys.onEnterPressed: entry.tapped()
    Keys.onSpacePressed: entry.tapped()

    FocusRing {
        gap: -2
        cornerRadius: 6
        shown: entry.activeFocus
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        SvgIcon {
            visible: entry.icon !== ""
            name: entry.icon
            iconWidth: 28
            iconHeight: 28
            color: entry.iconColour.a > 0 ? entry.iconColour : Theme.primary
        }
        Item {
            Layout.preferredWidth: 16
            visible: entry.icon !== ""
        }
        Text {
            Layout.fillWidth: true
            text: entry.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: entry.textStyle ? entry.textStyle.renderFamily : font.family
            font.weight: entry.textStyle ? entry.textStyle.renderWeight : font.weight
            font.pixelSize: entry.textStyle ? entry.textStyle.pixelSize : 16
        }
        Text {
            objectName: "entryValue"
            visible: text !== ""
            text: entry.masked ? ".".repeat(entry.value.length) : entry.value
            textFormat: Text.PlainText
            color: entry.surfaceContainer
            font.family: entry.textStyle ? entry.textStyle.renderFamily : font.family
            font.weight: entry.textStyle ? entry.textStyle.renderWeight : font.weight
            font.pixelSize: entry.textStyle ? entry.textStyle.pixelSize : 16
        }
        Item {
            Layout.preferredWidth: 5
        }
        SvgIcon {
            name: "next"
            iconWidth: 24
            iconHeight: 24
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.tapped()
    }
}
