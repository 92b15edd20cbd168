import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta

// The frame of the security pages, drawn over the whole window: the surface,
// the background picture, the back control, the logo and, 30 pixels below
// it, the page's column scrolling on a panel of the surface at alpha 64.
Rectangle {
    id: frame

    default property alias content: column.data
    readonly property bool dark: Theme.dark
    // Layer accents: TLS blue, classical encryption the primary colour,
    // post-quantum green.
    readonly property color blue: "#0071CE"
    readonly property color green: "#34C759"
    readonly property color textColour: Theme.onSurface

    color: Theme.surface

    OstrigBackground {
        anchors.fill: parent
    }

    AbstractButton {
        id: back

        objectName: "cryptoBack"
        x: 12
        y: 12
        z: 2
        implicitWidth: implicitContentWidth + 8
        implicitHeight: implicitContentHeight + 8
        Accessible.role: Accessible.Button
        Accessible.name: Tr.back
        onClicked: EngineContext.router.maybePop()
        contentItem: Column {
            WidgetIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "arrow_back"
                color: Theme.primary
            }
            Text {
                text: Tr.back
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: 12
            }
        }
    }

    SvgIcon {
        id: logo

        anchors.horizontalCenter: parent.horizontalCenter
        y: 16
        name: frame.dark ? "logo" : "logo_grey"
        iconWidth: 60
        iconHeight: 60
    }

    Rectangle {
        anchors.top: logo.bottom
        anchors.topMargin: 30
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 720)
        radius: 12
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 64 / 255)

        Flickable {
            objectName: "cryptoScroll"
            anchors.fill: parent
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column

                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
            }
        }
    }
}
