import QtQuick
import QtQuick.Layouts
import Mervanta

// Three short dashes between two tiles.
Column {
    id: connector

    readonly property bool dark: Theme.dark

    objectName: "cryptoConnector"
    Layout.alignment: Qt.AlignHCenter
    spacing: 1.5

    Rectangle {
        width: 2
        height: 5
        color: connector.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.2)
    }
    Rectangle {
        width: 2
        height: 5
        color: connector.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.2)
    }
    Rectangle {
        width: 2
        height: 5
        color: connector.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.2)
    }
}
