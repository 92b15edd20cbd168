import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta

// The frame shared by the onboarding pages: always the light theme, the
// start picture filling the page with the logo near the top, an optional
// back arrow and a transient message at the bottom. A focus scope, so that
// when the stack view gives the page the focus, the control the page chose
// keeps the keyboard instead of the page itself taking it.
FocusScope {
    id: frame

    property bool showBack: false
    property bool showLogo: true
    readonly property appTheme theme: AppThemes.lightTheme
    readonly property color accent: theme.accent
    default property alias content: body.data

    // Shows `text` at the bottom for a few seconds.
    function showMessage(text) {
        message.text = text
        message.open()
    }

    Material.theme: Material.Light
    Material.accent: accent
    Material.primary: accent
    Material.foreground: theme.onSurface

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    Image {
        anchors.fill: parent
        source: Assets.image("splash")
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
    }
    SvgIcon {
        visible: frame.showLogo
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 48
        name: "logo"
        iconWidth: 96
        iconHeight: 96
    }

    Item {
        id: body
        anchors.fill: parent
    }

    ToolButton {
        id: backButton
        objectName: "backButton"
        visible: frame.showBack
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8
        icon.source: Assets.icon("left_arrow")
        icon.color: "white"
        Accessible.name: Tr.back
        onClicked: EngineContext.router.pop()

        FocusRing {
            overDark: true
            cornerRadius: 20
            shown: backButton.visualFocus
        }
    }

    Popup {
        id: message

        property alias text: messageLabel.text

        x: (frame.width - width) / 2
        y: frame.height - height - 24
        width: Math.min(frame.width - 32, 560)
        padding: 12
        closePolicy: Popup.CloseOnPressOutside
        background: Rectangle {
            radius: 4
            color: "#323232"
        }
        contentItem: messageContent
        // A property of its own: an id in the deferred contentItem makes it immediate.
        readonly property Item messageContent: Label {
            id: messageLabel
            objectName: "pageMessage"
            color: "white"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        onOpened: messageTimer.restart()

        Timer {
            id: messageTimer
            interval: 4000
            onTriggered: message.close()
        }
    }
}
