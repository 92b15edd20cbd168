import QtQuick
import Qt5Compat.GraphicalEffects

// One of the contact screens' own line icons ("star", "star_outline",
// "chat", "shield", "mail", "contacts", "qr_code"), `size` pixels square,
// tinted with `color`.
Item {
    id: icon

    required property string name
    property real size: 24
    property color color: "black"

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        source: "qrc:/contacts/icons/" + icon.name + ".svg"
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        smooth: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: image
        source: image
        color: icon.color
    }
}
