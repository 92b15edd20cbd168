import QtQuick
import QtQuick.Controls

// A text button of the exposure and focus rows: the chosen mode bold on a
// faint dark background with rounded ends.
AbstractButton {
    id: button

    property bool chosen: false

    focusPolicy: Qt.NoFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    Accessible.name: text
    background: Rectangle {
        radius: height / 2
        color: button.chosen ? Qt.rgba(0, 0, 0, 0.25) : "transparent"
    }
    contentItem: Label {
        text: button.text
        color: button.enabled ? "white" : "grey"
        font.bold: button.chosen
    }
}
