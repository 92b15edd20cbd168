import QtQuick
import QtQuick.Controls
import Mervanta

// The primary button of an onboarding step: 450 × 40 in the accent colour,
// its label in capitals; while `busy` it is disabled and shows a white
// progress ring after the label.
Button {
    id: button

    property bool busy: false
    property string label: ""
    readonly property color accent: AppThemes.lightTheme.accent

    implicitWidth: 450
    implicitHeight: 40
    enabled: !busy
    focusPolicy: Qt.StrongFocus
    Accessible.name: button.label

    background: Rectangle {
        radius: 4
        color: button.busy ? Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 160 / 255) : button.accent
        border.width: button.visualFocus ? 2 : 0
        border.color: "white"
    }
    contentItem: buttonContent
    // A property of its own: an id in the deferred contentItem makes it immediate.
    readonly property Item buttonContent: Row {
        spacing: 8
        Item {
            width: Math.max(0, (button.availableWidth - label.implicitWidth - (ring.visible ? ring.width + 8 : 0)) / 2)
            height: 1
        }
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.label.toUpperCase()
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        BusyIndicator {
            id: ring
            anchors.verticalCenter: parent.verticalCenter
            visible: button.busy
            running: button.busy
            width: 16
            height: 16
            padding: 0
        }
    }
}
