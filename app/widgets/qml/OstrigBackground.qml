import QtQuick
import Mervanta

// The application's background picture behind the lists of the shell and
// the chat, call, profile and settings pages: the picture centred at its
// own size (scaled down only when larger than the area) under a veil. The
// dark look (dark theme, or `forceDark` as the call screen sets it) shows it
// at 0.4 opacity blurred (sigma 8) under a black veil of alpha 96; the light
// look at 0.28 unblurred under a white veil of alpha 184.
Item {
    id: background

    property bool forceDark: false
    readonly property bool darkLook: forceDark || Theme.dark

    objectName: "ostrigBackground"
    clip: true

    Image {
        id: picture
        anchors.centerIn: parent
        source: Assets.image("splash")
        fillMode: Image.PreserveAspectFit
        width: Math.min(implicitWidth, background.width)
        height: Math.min(implicitHeight, background.height)
        opacity: background.darkLook ? 0.4 : 0.28
        visible: !background.darkLook
    }

    BlurEffect {
        objectName: "ostrigBlur"
        anchors.fill: picture
        source: picture
        visible: background.darkLook
        opacity: 0.4
        deviation: 8
        radius: 16
    }

    Rectangle {
        objectName: "ostrigVeil"
        anchors.fill: parent
        color: background.darkLook ? Qt.rgba(0, 0, 0, 96 / 255) : Qt.rgba(1, 1, 1, 184 / 255)
    }
}
